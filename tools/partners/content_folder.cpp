/*
 * Turns a request path into a real file under a root folder in two stages. The text is first
 * checked segment by segment, then the joined path is resolved on disk and compared with the
 * resolved root. Any failure gives nothing, without telling which check refused.
 */
#include "content_folder.h"

#include <algorithm>
#include <system_error>

namespace partners {
namespace {

bool acceptable_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  return segment.find('\\') == std::string_view::npos && segment.find('\0') == std::string_view::npos;
}

// Compares whole components, so /srv/content2 is not inside /srv/content. The root itself does not
// count as inside.
bool is_inside(const std::filesystem::path& root, const std::filesystem::path& candidate) {
  auto [root_end, candidate_end] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  return root_end == root.end() && candidate_end != candidate.end();
}

}  // namespace

std::optional<std::filesystem::path> resolve_content_path(const std::filesystem::path& root,
                                                          std::string_view request_path) {
  if (!request_path.starts_with('/')) return std::nullopt;
  std::filesystem::path relative;
  std::string_view rest = request_path.substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (!acceptable_segment(segment)) return std::nullopt;
    // The segment holds no "/", so it cannot be an absolute path, which /= would put in place of
    // what was gathered.
    relative /= std::filesystem::path(segment);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  // Symlinks are followed and the result checked, so a link pointing out of the folder fails.
  std::error_code ec;
  const std::filesystem::path real_root = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  // canonical needs the path to exist, so a missing file ends here with an error.
  const std::filesystem::path real = std::filesystem::canonical(real_root / relative, ec);
  if (ec || !is_inside(real_root, real)) return std::nullopt;
  if (!std::filesystem::is_regular_file(real, ec) || ec) return std::nullopt;
  return real;
}

}  // namespace partners
