#pragma once

// Holder of a lazily created process-wide object. Instance() does not lock: the object is
// created on the GUI thread before any other thread starts, and released after they stopped.
template <typename T>
class CSingleton {
public:
    static T& Instance() {
        if (instance_ == nullptr) instance_ = new T;
        return *instance_;
    }

    // Deletes the object; a later Instance() creates a fresh one.
    static void Release() {
        delete instance_;
        instance_ = nullptr;
    }

    virtual ~CSingleton() = default;

protected:
    CSingleton() = default;

private:
    static inline T* instance_ = nullptr;
};
