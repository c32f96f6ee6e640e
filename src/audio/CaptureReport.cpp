/*
 * Maps each capture state to the lowercase name a page shows. Stopped, and any value outside the
 * enum, falls through to "stopped".
 */
#include "audio/CaptureReport.h"

const char* CaptureStateName(CaptureState state) {
    switch (state) {
        case CaptureState::Starting:
            return "starting";
        case CaptureState::Capturing:
            return "capturing";
        case CaptureState::WaitingForServer:
            return "waiting for the server";
        case CaptureState::WaitingForDevice:
            return "waiting for the device";
        case CaptureState::Stopped:
            break;
    }
    return "stopped";
}
