#include "app/TerminationSignals.h"

#include <windows.h>

namespace {

constexpr char kWindowClass[] = "PixtrelSessionEndWatcher";

// A plain QObject stands for the hidden window, so that the watcher owns it like any hook.
class SessionEndWindow : public QObject {
public:
    SessionEndWindow(TerminationSignalWatcher& watcher, HWND window)
        : QObject(&watcher), window_(window) {}
    ~SessionEndWindow() override { DestroyWindow(window_); }

private:
    HWND window_;
};

LRESULT CALLBACK SessionEndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* watcher =
        reinterpret_cast<TerminationSignalWatcher*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
        case WM_QUERYENDSESSION:
            // The session may still be cancelled by another program: nothing is closed yet.
            return TRUE;
        case WM_ENDSESSION:
            // Windows sends the message to every top-level window; after the first one the
            // close sequence has begun and the watcher ignores the rest.
            if (wParam != FALSE && watcher != nullptr && !watcher->IsIgnoring()) {
                emit watcher->terminationRequested(0);
            }
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// A window of its own, not one of Qt's: a program that starts hidden in the tray has no other
// top-level window, and hidden top-level windows are told about the end of the session too.
TerminationSignalWatcher::TerminationSignalWatcher(QObject* parent) : QObject(parent) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &SessionEndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    HWND window = CreateWindowExA(0, kWindowClass, "Pixtrel session end", WS_OVERLAPPED, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    hook = new SessionEndWindow(*this, window);
    installed = true;
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
    delete hook;
}

void TerminationSignalWatcher::IgnoreFromNowOn() {
    ignoring = true;
}
