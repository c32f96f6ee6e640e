#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>

#include "Eventually.h"

// Runs Qt's event loop until `done` holds or `timeoutMs` has passed; true when it holds. Tests
// wait for what a real timer brings about this way.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    return Eventually(
        [&] {
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return false;
        },
        std::chrono::milliseconds(timeoutMs));
}
