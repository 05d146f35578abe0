#pragma once
// Where qzt-miner finds its files when no setting says.

#include <string>

namespace shell {

// The installed screen: <prefix>/share/qzt-miner/screen.json beside <prefix>/bin/qzt-miner. A
// build tree has the same layout (its share/qzt-miner is a link to assets/), so no path of the
// source tree is compiled in.
std::string default_screen_path();

// $XDG_DATA_HOME/qzt-miner/prefs.sqlite, or ~/.local/share/qzt-miner/prefs.sqlite when that
// is unset, empty or relative (such a value is to be ignored). Empty when no home folder is
// known either.
std::string default_store_path();

// $XDG_STATE_HOME/qzt-miner, or ~/.local/state/qzt-miner when that is unset, empty or relative.
// Empty when no home folder is known either.
std::string default_state_folder();

// The folder of the running program, empty when it cannot be told.
std::string program_folder();

// The running program's own path (/proc/self/exe), empty with errno set when it cannot be read.
std::string own_program();

}  // namespace shell
