/*
 * Declares a Qt form deriving from FormWS2812 that overrides SetLedCount and keeps raw pointers to
 * its labels, three sliders, two checkboxes, write button, bottom panel and write timer. Its
 * private slots react to the button, the sliders and the timer.
 */
#pragma once

#include <cstdint>

#include "shell/FormWS2812.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

// Shows one colour, chosen with three sliders, on every LED of the strip.
class TfrmWS2812OneForAll : public FormWS2812 {
    Q_OBJECT
public:
    explicit TfrmWS2812OneForAll(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

private slots:
    void btnWriteClick();
    void trbarChange();
    void tmrWriteTimer();

private:
    void WriteFrame();

    QLabel* lblDescription;
    QLabel* lblRed;
    QLabel* lblGreen;
    QLabel* lblBlue;
    QSlider* trbarRed;
    QSlider* trbarGreen;
    QSlider* trbarBlue;
    QWidget* pnlBottom;
    QPushButton* btnWrite;
    QCheckBox* chbApplyImmediately;
    QCheckBox* chbWritePeriodically;
    QTimer* tmrWrite;
};
