/*
 * Turns GETs that fail without an answer into at most one notice. get() remembers each request it
 * hands out, poll() advances the inner client and then sifts the finished ones, and take_notice()
 * gives up the result. Once noticed_ is set it stays set, so later failures raise nothing.
 */
#include "shell/window/fetch_watch.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace shell::window {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "https://host:port" of a request's address.
std::string origin_of(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

FetchProblem classify_fetch_error(const std::string& error) {
  const std::string e = lower(error);
  // Trust is tested first, so a message that begins "cannot connect" but mentions a certificate
  // counts as Untrusted.
  if (e.find("certificate") != std::string::npos || e.starts_with("ssl") || e.find("tls") != std::string::npos)
    return FetchProblem::Untrusted;
  for (std::string_view unreachable :
       {"connection refused", "cannot connect", "cannot resolve host", "timeout", "no answer", "connection lost"})
    if (e.starts_with(unreachable)) return FetchProblem::Unreachable;
  return FetchProblem::Other;
}

std::optional<Notice> fetch_notice(const platform::HttpRequest& failed) {
  if (failed.success || failed.status != 0) return std::nullopt;  // it answered: the log has it
  const std::string origin = origin_of(failed.url);
  switch (classify_fetch_error(failed.error)) {
    case FetchProblem::Untrusted:
      return Notice{"DOCUMENTS NOT LOADED", "The partner server is not trusted",
                    "Its certificate at " + origin +
                        " could not be verified, so nothing was loaded from it. Start the app with --ca-file "
                        "and the server's CA.\n\n" +
                        failed.error};
    case FetchProblem::Unreachable:
      return Notice{
          "DOCUMENTS NOT LOADED", "The partner server cannot be reached",
          "Nothing answers at " + origin + ". Check that it runs, then start the app again.\n\n" + failed.error};
    // No notice here leaves noticed_ unset, so a later failure can still raise one.
    case FetchProblem::Other: break;
  }
  return std::nullopt;
}

std::shared_ptr<platform::HttpRequest> FetchWatch::get(const std::string& url) {
  auto request = inner_->get(url);
  if (!noticed_) watched_.push_back(request);
  return request;
}

void FetchWatch::poll() {
  inner_->poll();
  // Pending requests stay for the next poll; finished ones are looked at once and dropped. When
  // several fail between polls, the earliest requested wins, not the earliest to fail.
  std::erase_if(watched_, [this](const std::shared_ptr<platform::HttpRequest>& r) {
    if (!r->done) return false;
    if (!noticed_) {
      if (auto notice = fetch_notice(*r)) {
        notice_ = std::move(notice);
        noticed_ = true;
      }
    }
    return true;
  });
  // Lets go of requests still pending, as their outcome no longer matters here.
  if (noticed_) watched_.clear();
}

// The exchange empties notice_; a plain move would leave the optional engaged and a second call
// would return a hollow notice.
std::optional<Notice> FetchWatch::take_notice() { return std::exchange(notice_, std::nullopt); }

}  // namespace shell::window
