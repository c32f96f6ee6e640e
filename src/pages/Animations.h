#pragma once

#include <cstdint>

#include "common/Ws2812Color.h"
#include "shell/FormWS2812.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// Runs a simple moving pattern on the strip until the user stops it.
class TfrmWS2812Animations : public FormWS2812 {
    Q_OBJECT
public:
    explicit TfrmWS2812Animations(PageHost& host);

    void SetLedCount(std::uint32_t count) override;

private slots:
    void btnStartClick();
    void btnStopClick();
    void tmrWriteTimer();

private:
    // Fills `frame` with the selected animation's next step and proposes the next period.
    void StepSelectedAnimation(Ws2812Frame& frame, int& periodMs);

    QLabel* lblType;
    QComboBox* cbType;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QTimer* tmrWrite;
};
