#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;
class PreviewImage;

// The controls the two audio pages share: audio source and device, start and stop, the gain
// slider, the preview and the two timers. Built the same way on both pages; the pages connect
// their own handlers.
struct AudioPageControls {
    QLabel* lblDevice = nullptr;
    QComboBox* cbSource = nullptr;
    QComboBox* cbAudioDevice = nullptr;
    QPushButton* btnRefreshDevices = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QLabel* lblCaptureState = nullptr;  // what the capture is doing, and why it waits
    QLabel* lblGain = nullptr;
    QLabel* lblGainValue = nullptr;
    QSlider* trbarGain = nullptr;
    PreviewImage* image = nullptr;
    QTimer* tmrWrite = nullptr;  // the ticks while no capture packet comes
    QTimer* tmrStartup = nullptr;
};

// Creates the controls on `page` with their captions and lays them out; `tmrStartup` is
// started (100 ms, once), `tmrWrite` is not. No signal is connected yet, so setting the
// controls up fires no handler.
AudioPageControls CreateAudioPageControls(QWidget* page, const QString& startCaption,
                                          const QString& stopCaption);

// Slider position for a gain: gain * 10, rounded half up.
int GainToSliderPosition(float gain);
// The gain a slider position stands for, and its "%.1fx" text.
float SliderPositionToGain(int position);
QString GainText(int position);
