#pragma once
// The folders a file needs.

#include <string>

#include "platform/error_or.h"

namespace platform {

// Creates every missing folder above `file_path`, each 0700: what goes there (the store, the
// log) is the user's own. Folders that exist keep their mode. The error names the folder that
// could not be made.
ErrorOr<void> make_parent_folders(const std::string& file_path);

// The folder that holds `file_path` ("." for a bare file name).
std::string parent_folder(const std::string& file_path);

}  // namespace platform
