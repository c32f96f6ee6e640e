#pragma once

#include <string>

// The running executable's file name without its extension ("pixtrel"); the settings and log
// files are named after it.
std::string ExecutableBaseName();
// "$XDG_CONFIG_HOME/pixtrel/<baseName>.json" ($XDG_CONFIG_HOME defaults to ~/.config).
std::string SettingsFilePath(const std::string& baseName);
// "$XDG_STATE_HOME/pixtrel/<baseName>.log" ($XDG_STATE_HOME defaults to ~/.local/state).
std::string LogFilePath(const std::string& baseName);
// Creates the folder of a file path (with its parents) when it is missing. True when it exists;
// otherwise errno tells why not.
bool EnsureParentFolder(const std::string& path);
