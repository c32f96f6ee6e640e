#pragma once

#include <QIcon>

// How the desktop knows the program: its names, the desktop entry it was started from (the
// Wayland application id) and its icon, which every window and the notification area show.
// Call once the QApplication exists.
void ApplyProgramIdentity();

// The program's icon in every size it is drawn in.
QIcon ProgramIcon();
