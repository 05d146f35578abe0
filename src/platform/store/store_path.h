#pragma once
// The folders a store file needs.

#include <string>

namespace platform::store {

// Creates every missing folder above `file_path`, each 0700: the store holds the user's
// profile. Folders that exist keep their mode. False with `error` set when one cannot be made.
bool make_parent_folders(const std::string& file_path, std::string& error);

// The folder that holds `file_path` ("." for a bare file name).
std::string parent_folder(const std::string& file_path);

}  // namespace platform::store
