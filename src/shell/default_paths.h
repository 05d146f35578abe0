#pragma once
// Where qzt-miner finds its files when no setting says.

#include <string>

namespace shell {

// The installed screen (<prefix>/share/qzt-miner/screen.json beside <prefix>/bin/qzt-miner),
// else the source tree's assets/screen.json.
std::string default_screen_path();

// $XDG_DATA_HOME/qzt-miner/prefs.sqlite, or ~/.local/share/qzt-miner/prefs.sqlite when that
// is unset, empty or relative (such a value is to be ignored). Empty when no home folder is
// known either.
std::string default_store_path();

}  // namespace shell
