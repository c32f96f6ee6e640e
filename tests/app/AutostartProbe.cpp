// Stands in for the program while an upgrade replaces its file: started from a copy, it waits
// for one command on stdin, so that the test can replace or delete the copy first, then answers
// with the login entry it uses for itself and the outcome:
//   register | unregister | check
// Output lines: the entry's name, its data, the settings file's base name, "true" or "false".

#include <iostream>
#include <string>

#include "app/Autostart.h"
#include "settings/Paths.h"

int main() {
    std::string command;
    if (!std::getline(std::cin, command)) return 2;
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    bool outcome = false;
    if (command == "register") {
        outcome = RegisterAutostart(name, data);
    } else if (command == "unregister") {
        outcome = UnregisterAutostart(name);
    } else if (command == "check") {
        outcome = IsAutostartRegistered(name, data);
    } else {
        return 2;
    }
    std::cout << name << '\n'
              << data << '\n'
              << ExecutableBaseName() << '\n'
              << (outcome ? "true" : "false") << '\n';
    return 0;
}
