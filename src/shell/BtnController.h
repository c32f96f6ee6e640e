#pragma once

#include <QAbstractButton>

// Disables a button for the lifetime of a scope (a frame write), so that a slow write cannot be
// started a second time from the same button.
class BtnController {
public:
    explicit BtnController(QAbstractButton* button) : button_(button) {
        button_->setEnabled(false);
    }
    ~BtnController() { button_->setEnabled(true); }
    BtnController(const BtnController&) = delete;
    BtnController& operator=(const BtnController&) = delete;

private:
    QAbstractButton* button_;
};
