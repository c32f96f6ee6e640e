/*
 * Hands the command line to the application's run function and exits with its result.
 */
#include "app/AppEntry.h"

int main(int argc, char** argv) {
    return RunPixtrel(argc, argv);
}
