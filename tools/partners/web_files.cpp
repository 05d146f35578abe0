/*
 * Answers two separate questions about a compressed copy: accepts_coding() reads the browser's
 * header for one coding, and encoded_copy() looks on disk for a copy that is not out of date. The
 * header is cut into views of the caller's text, entry by entry, without changing it.
 */
#include "web_files.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "content_folder.h"

namespace partners {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The weight of one coding's entry ("gzip;q=0.5"): 1 without a q parameter.
double weight_of(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t end = parameters.find(';');
    std::string_view parameter = trim(parameters.substr(0, end));
    parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
    // strtod() needs a terminated string, hence the copy. Text that is no number gives 0, which
    // refuses the coding.
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
      return std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
  }
  return 1;
}

}  // namespace

bool accepts_coding(std::string_view accept_encoding, std::string_view wanted) {
  // Stays false unless a "*" entry changes it, so an empty header accepts nothing.
  bool accepted = false;
  while (!accept_encoding.empty()) {
    const std::size_t end = accept_encoding.find(',');
    const std::string_view entry = accept_encoding.substr(0, end);
    accept_encoding = end == std::string_view::npos ? std::string_view() : accept_encoding.substr(end + 1);
    const std::size_t semicolon = entry.find(';');
    const std::string_view coding = trim(entry.substr(0, semicolon));
    const double weight = semicolon == std::string_view::npos ? 1 : weight_of(entry.substr(semicolon + 1));
    // A named entry decides over "*".
    if (same_letters(coding, wanted) || (wanted == "gzip" && same_letters(coding, "x-gzip"))) return weight > 0;
    // Only remembered, since a named entry may still follow: "*, gzip;q=0" refuses gzip but
    // accepts br.
    if (coding == "*") accepted = weight > 0;
  }
  return accepted;
}

std::optional<std::filesystem::path> encoded_copy(const std::filesystem::path& root, std::string_view request_path,
                                                  const std::filesystem::path& file, std::string_view suffix) {
  // The copy's path is resolved under root in its own right, not derived from `file`, so a copy
  // that links out of the folder is not returned.
  auto copy = resolve_content_path(root, std::string(request_path).append(suffix));
  if (!copy) return std::nullopt;
  std::error_code error;
  // The error_code form reports a file that vanished in the meantime as an error instead of
  // throwing; there is then no copy to send.
  const auto copy_time = std::filesystem::last_write_time(*copy, error);
  if (error) return std::nullopt;
  const auto file_time = std::filesystem::last_write_time(file, error);
  // Equal times count as up to date.
  if (error || copy_time < file_time) return std::nullopt;
  return copy;
}

}  // namespace partners
