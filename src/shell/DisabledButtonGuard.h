#pragma once

#include <QAbstractButton>

// Disables a button for the lifetime of a scope (a frame write), so that a slow write cannot be
// started a second time from the same button.
class DisabledButtonGuard {
public:
    explicit DisabledButtonGuard(QAbstractButton* button) : button_(button) {
        button_->setEnabled(false);
    }
    ~DisabledButtonGuard() { button_->setEnabled(true); }
    DisabledButtonGuard(const DisabledButtonGuard&) = delete;
    DisabledButtonGuard& operator=(const DisabledButtonGuard&) = delete;

private:
    QAbstractButton* button_;
};
