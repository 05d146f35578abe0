/*
 * Converts failure kinds to names and back through one table, and implements a client that opens
 * no connection. Its get and post_form only queue a shared request; poll later completes the whole
 * queue as failed, so a caller sees a request first unfinished and then done.
 */
#include "platform/http.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// The size must equal the number of rows: a spare element would be value-initialised to None with
// an empty name, and looking up "" would then return None instead of Failed.
constexpr std::array<std::pair<HttpFailure, std::string_view>, 11> kFailureNames{{
    {HttpFailure::None, "none"},
    {HttpFailure::Status, "status"},
    {HttpFailure::Unreachable, "unreachable"},
    {HttpFailure::Untrusted, "untrusted"},
    {HttpFailure::TimedOut, "timed-out"},
    {HttpFailure::Dropped, "dropped"},
    {HttpFailure::TooLarge, "too-large"},
    {HttpFailure::RedirectRefused, "redirect-refused"},
    {HttpFailure::Cancelled, "cancelled"},
    {HttpFailure::Invalid, "invalid"},
    {HttpFailure::Failed, "failed"},
}};

}  // namespace

std::string_view http_failure_name(HttpFailure failure) {
  for (const auto& [kind, name] : kFailureNames)
    if (kind == failure) return name;
  return "failed";
}

HttpFailure http_failure_named(std::string_view name) {
  for (const auto& [kind, known] : kFailureNames)
    if (known == name) return kind;
  return HttpFailure::Failed;
}

std::shared_ptr<HttpRequest> OfflineHttpClient::get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>();
  request->method = "GET";
  request->url = url;
  pending_.push_back(request);
  return request;
}

std::shared_ptr<HttpRequest> OfflineHttpClient::post_form(const std::string& url, const std::vector<FormField>&) {
  auto request = std::make_shared<HttpRequest>();
  request->method = "POST";
  request->url = url;
  pending_.push_back(request);
  return request;
}

void OfflineHttpClient::poll() {
  for (auto& request : pending_) {
    request->done = true;
    request->failure = HttpFailure::Failed;
    request->error = "No network partner configured";
  }
  // Makes busy() false; the callers' own shared pointers keep the finished requests alive.
  pending_.clear();
}

}  // namespace platform
