#pragma once

// The program: reads the command line, creates the application and its forms, shows the main
// window and runs the event loop until the main window closes. Returns the process exit
// status: 0; 1 when the settings could not be saved at the close; 2 for a command line it
// cannot follow.
int RunPixtrel(int argc, char** argv);
