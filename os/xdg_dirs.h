// Where the game keeps what it keeps for a player, by the desktop's rules
// (the XDG base directories): the game in progress under the state folder,
// the settings under the config folder, the scores under the data folder.
// Nothing kept is ever looked for in the working folder.
#pragma once

#include <string>

namespace mordavel {

// The folder named by the environment variable, when it holds an absolute
// path; otherwise fallback under the home folder ($HOME, or the password
// database's when $HOME is unset or relative). Empty when neither gives an
// absolute path.
std::string xdgBaseFolder(const char* variable, const char* fallbackUnderHome);

// The game's own folders: $XDG_STATE_HOME/mordavel (~/.local/state/mordavel),
// $XDG_CONFIG_HOME/mordavel (~/.config/mordavel) and $XDG_DATA_HOME/mordavel
// (~/.local/share/mordavel). Empty when no home can be found.
std::string stateFolder();
std::string configFolder();
std::string dataFolder();

// Makes folder and the folders above it that are missing, new ones readable
// by their owner only. False with the reason in error when folder is not a
// folder we can use.
bool makeFolder(const std::string& folder, std::string& error);

}  // namespace mordavel
