#pragma once

// The program: creates the application and its forms, shows the main window and runs the
// event loop until the main window closes. Returns the process exit code (always 0).
int RunPixtrel(int argc, char** argv);
