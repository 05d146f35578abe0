#pragma once
// How the web app's files are sent: a gzip copy made at build time (NAME.gz beside NAME) to a
// browser that accepts gzip, the file itself otherwise.

#include <filesystem>
#include <optional>
#include <string_view>

namespace partners {

// Whether an Accept-Encoding header's value lets the answer be gzip-encoded ("gzip", "x-gzip" or
// "*" with a weight above 0).
bool accepts_gzip(std::string_view accept_encoding);

// The gzip copy of `file` under `root` for `request_path`, when there is one at least as new as
// the file: a copy older than its file (the file was written again since) is never sent.
std::optional<std::filesystem::path> gzip_copy(const std::filesystem::path& root, std::string_view request_path,
                                               const std::filesystem::path& file);

}  // namespace partners
