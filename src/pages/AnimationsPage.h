#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"
#include "modes/AnimationSteps.h"
#include "shell/LedPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// Runs a simple moving pattern on the strip until the user stops it.
class AnimationsPage : public LedPage {
    Q_OBJECT
public:
    explicit AnimationsPage(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

private slots:
    void onStartClicked();
    void onStopClicked();
    void writeTick();

private:
    // Fills `frame` with the selected animation's next step and proposes the next period.
    void StepSelectedAnimation(Ws2812Frame& frame, int& periodMs);

    AnimationState animationState;
    QLabel* typeLabel;
    QComboBox* typeComboBox;
    QPushButton* startButton;
    QPushButton* stopButton;
    QTimer* writeTimer;
};
