/*
 * Declares the page whose constructor builds three channel sliders, a Write button and two
 * checkboxes. Button clicks, slider changes and a one-second timer each reach the private
 * WriteFrame, which sends the current colour to every LED using the stored LED count.
 */
#pragma once

#include <cstdint>

#include "shell/LedPage.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

// Shows one colour, chosen with three sliders, on every LED of the strip.
class OneForAllPage : public LedPage {
    Q_OBJECT
public:
    explicit OneForAllPage(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

private slots:
    void onWriteClicked();
    void onSliderChanged();
    void writeTick();

private:
    void WriteFrame();

    QLabel* descriptionLabel;
    QLabel* redLabel;
    QLabel* greenLabel;
    QLabel* blueLabel;
    QSlider* redSlider;
    QSlider* greenSlider;
    QSlider* blueSlider;
    QWidget* bottomPanel;
    QPushButton* writeButton;
    QCheckBox* applyImmediatelyCheckBox;
    QCheckBox* writePeriodicallyCheckBox;
    QTimer* writeTimer;
};
