#pragma once
// Where the store lives, and the folders it needs.

#include <string>

namespace platform::store {

// $XDG_DATA_HOME/qzt-miner/prefs.sqlite, or ~/.local/share/qzt-miner/prefs.sqlite when that
// is unset, empty or relative (such a value is to be ignored). Empty when no home folder is
// known either.
std::string default_store_path();

// Creates every missing folder above `file_path`, each 0700: the store holds the user's
// profile. Folders that exist keep their mode. False with `error` set when one cannot be made.
bool make_parent_folders(const std::string& file_path, std::string& error);

// The folder that holds `file_path` ("." for a bare file name).
std::string parent_folder(const std::string& file_path);

}  // namespace platform::store
