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
    QLabel* deviceLabel = nullptr;
    QComboBox* sourceComboBox = nullptr;
    QComboBox* audioDeviceComboBox = nullptr;
    QPushButton* refreshDevicesButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* captureStateLabel = nullptr;  // what the capture is doing, and why it waits
    QLabel* gainLabel = nullptr;
    QLabel* gainValueLabel = nullptr;
    QSlider* gainSlider = nullptr;
    PreviewImage* image = nullptr;
    QTimer* writeTimer = nullptr;  // the ticks while no capture packet comes
    QTimer* startupTimer = nullptr;
};

// Creates the controls on `page` with their captions and lays them out; `startupTimer` is
// started (100 ms, once), `writeTimer` is not. No signal is connected yet, so setting the
// controls up fires no handler.
AudioPageControls CreateAudioPageControls(QWidget* page, const QString& startCaption,
                                          const QString& stopCaption);

// Slider position for a gain: gain * 10, rounded half up.
int GainToSliderPosition(float gain);
// The gain a slider position stands for, and its "%.1fx" text.
float SliderPositionToGain(int position);
QString GainText(int position);
