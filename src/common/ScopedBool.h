#pragma once

// Raises a flag for the lifetime of a scope, for example while controls are filled from the
// settings so that their change handlers can tell the change did not come from the user.
class ScopedBool {
public:
    explicit ScopedBool(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedBool() { flag_ = false; }
    ScopedBool(const ScopedBool&) = delete;
    ScopedBool& operator=(const ScopedBool&) = delete;

private:
    bool& flag_;
};
