/*
 * Turns a document request that ended without an answer into words for the user. get() remembers
 * requests until there is a notice, poll() lets the wrapped client work and then looks at the
 * finished ones, and take_notice() hands the result out. Once noticed_ is set it stays set, so one
 * FetchWatch raises at most one notice.
 */
#include "shell/window/fetch_watch.h"

#include <algorithm>
#include <utility>

namespace shell::window {

namespace {

// "https://host:port" of a request's address.
std::string origin_of(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

std::optional<Notice> fetch_notice(const platform::HttpRequest& failed) {
  if (failed.success || failed.status != 0) return std::nullopt;  // it answered: the log has it
  const std::string origin = origin_of(failed.url);
  switch (failed.failure) {
    case platform::HttpFailure::Untrusted:
      return Notice{"DOCUMENTS NOT LOADED", "The partner server is not trusted",
                    "Its certificate at " + origin +
                        " could not be verified, so nothing was loaded from it. Start the app with --ca-file "
                        "and the server's CA.\n\n" +
                        failed.error};
    case platform::HttpFailure::Unreachable:
    case platform::HttpFailure::TimedOut:
    case platform::HttpFailure::Dropped:
      return Notice{
          "DOCUMENTS NOT LOADED", "The partner server cannot be reached",
          "Nothing answers at " + origin + ". Check that it runs, then start the app again.\n\n" + failed.error};
    // Nothing a person can do about these from the window: the log has them.
    case platform::HttpFailure::None:
    case platform::HttpFailure::Status:
    case platform::HttpFailure::TooLarge:
    case platform::HttpFailure::RedirectRefused:
    case platform::HttpFailure::Cancelled:
    case platform::HttpFailure::Invalid:
    case platform::HttpFailure::Failed: break;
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
  // The predicate also raises the notice: of several failures finished by the same poll, the one
  // requested first wins, and finished requests leave the list either way.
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
  if (noticed_) watched_.clear();
}

// The exchange empties notice_, where a plain move would leave the optional engaged and a second
// call would return a hollow notice.
std::optional<Notice> FetchWatch::take_notice() { return std::exchange(notice_, std::nullopt); }

}  // namespace shell::window
