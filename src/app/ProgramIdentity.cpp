#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QString>

namespace {

// The reverse-DNS id of the desktop entry, the icon and the AppStream file.
constexpr const char* kAppId = "io.github.pixtrel.Pixtrel";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(QString(":/icons/%1/%2.png").arg(size).arg(kAppId), QSize(size, size));
    }
    return icon;
}

void ApplyProgramIdentity() {
    // The X11 window class is the application name; the desktop entry's StartupWMClass
    // matches it, so the window groups under the menu entry's icon.
    QApplication::setApplicationName("pixtrel");
    QApplication::setApplicationDisplayName("Pixtrel");
    QGuiApplication::setDesktopFileName(kAppId);
    QApplication::setWindowIcon(ProgramIcon());
}
