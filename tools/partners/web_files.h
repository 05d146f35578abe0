#pragma once
// How the web app's files are sent: a copy compressed at build time beside each file (NAME.br,
// brotli; NAME.gz, gzip) to a browser that accepts that coding, the file itself otherwise.

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace partners {

// A coding the build writes copies in: its Accept-Encoding name and its copies' suffix.
struct Coding {
  std::string_view name;
  std::string_view suffix;
};
// In the order they are offered: brotli's copies are the smaller (the .wasm's by 14 %).
inline constexpr std::array<Coding, 2> kCopyCodings{{{"br", ".br"}, {"gzip", ".gz"}}};

// Whether an Accept-Encoding header's value lets the answer be encoded with `coding` (named, or
// "*", with a weight above 0; "x-gzip" stands for gzip).
bool accepts_coding(std::string_view accept_encoding, std::string_view coding);

// The copy of `file` under `root` for `request_path` with `suffix`, when there is one at least as
// new as the file: a copy older than its file (the file was written again since) is never sent.
std::optional<std::filesystem::path> encoded_copy(const std::filesystem::path& root, std::string_view request_path,
                                                  const std::filesystem::path& file, std::string_view suffix);

}  // namespace partners
