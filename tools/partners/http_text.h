#pragma once
// The partner's small texts of HTTP: status lines, error pages, content types, and what the log
// shows of a path.

#include <filesystem>
#include <string>
#include <string_view>

namespace partners {

inline constexpr const char* kText = "text/plain; charset=utf-8";

const char* reason_phrase(int status);
// "404 Not Found\n"
std::string error_page(int status);
// By the file's extension; application/octet-stream for what the partner does not know.
std::string content_type_for(const std::filesystem::path& file);
// A Content-Type naming an HTML form body, with or without parameters ("; charset=UTF-8").
bool is_form_type(std::string_view content_type);
// A path as the log shows it: no more than its first 256 bytes.
std::string logged_path(std::string_view path);

}  // namespace partners
