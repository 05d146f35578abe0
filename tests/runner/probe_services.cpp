/*
 * Supplies the services the runner's test screen works with: purchases, HTTP and a file store,
 * each made by a factory in probe_services(). The purchase service finds the product and a live
 * button bound to it, then posts the handler call to the runtime so that it runs later. The HTTP
 * client works in two steps: wait() marks requests as arrived, and the next poll() fills in their
 * answers. The store reads its file once on opening and rewrites it whole on every save.
 */
#include "probe_services.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace runner_test {

// --- purchases -----------------------------------------------------------------------------------

ProbePurchaseService::ProbePurchaseService(platform::Runtime& runtime, const screen::LoadedScreen& screen)
    : runtime_(runtime), products_(screen.products), buttons_(screen.purchase_buttons) {
  // The runtime keeps this handler, which captures the service, so the service has to exist for as
  // long as taps can arrive. Every tap logs the dialog; confirm_ is called only if it is set and
  // the product is known.
  runtime_.set_purchase_tap_handler([this](std::uint32_t button) {
    const std::string& id = runtime_.scene().at(button).purchase.product;
    runtime_.log().write("purchase dialog for " + id);
    if (confirm_ && product(id) != nullptr) confirm_(*product(id));
  });
}

// Points into products_, so the result holds only while that list is unchanged; null for an
// unknown id.
const platform::Product* ProbePurchaseService::product(std::string_view id) const {
  for (const platform::Product& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

// Returns the first live button that sells the product. alive() has to come before at(), because
// buttons_ may still list a button that has since been destroyed.
const platform::PurchaseBinding* ProbePurchaseService::binding(std::string_view product_id) const {
  for (std::uint32_t button : buttons_)
    if (runtime_.scene().alive(button) && runtime_.scene().at(button).purchase.product == product_id)
      return &runtime_.scene().at(button).purchase;
  return nullptr;
}

// True means the call is queued, not that the handler has run. On false nothing was posted.
bool ProbePurchaseService::complete(std::string_view product_id) {
  const platform::PurchaseBinding* b = binding(product_id);
  const platform::Product* p = product(product_id);
  if (b == nullptr || p == nullptr) return false;
  // Copies: the button may be gone by the next frame.
  runtime_.post(platform::DeferredCall{[this, binding = *b, product = *p] {
    runtime_.call_purchase_handler(runtime_.component(static_cast<std::size_t>(binding.component)),
                                   binding.complete_handler, product);
  }});
  return true;
}

bool ProbePurchaseService::fail(std::string_view product_id, platform::FailureReason reason) {
  const platform::PurchaseBinding* b = binding(product_id);
  const platform::Product* p = product(product_id);
  if (b == nullptr || p == nullptr) return false;
  runtime_.post(platform::DeferredCall{[this, binding = *b, product = *p, reason] {
    runtime_.call_failure_handler(runtime_.component(static_cast<std::size_t>(binding.component)),
                                  binding.failure_handler, product, reason);
  }});
  return true;
}

// --- HTTP ----------------------------------------------------------------------------------------

std::shared_ptr<platform::HttpRequest> RealTimeHttpClient::get(const std::string& url) {
  auto request = std::make_shared<platform::HttpRequest>();
  request->method = "GET";
  request->url = url;
  pending_.push_back({request, false});
  return request;
}

// Goes through get() to be queued in the same way, then changes the method on the shared request.
// The form fields are not used.
std::shared_ptr<platform::HttpRequest> RealTimeHttpClient::post_form(const std::string& url,
                                                                     const std::vector<platform::FormField>&) {
  auto request = get(url);
  request->method = "POST";
  return request;
}

// Answers only what wait() has marked, so polling every frame never completes a request by itself.
// Addresses ending in /doc give 200 and a body, others 404 with an error text.
void RealTimeHttpClient::poll() {
  for (Pending& p : pending_) {
    if (!p.arrived || p.request->done) continue;
    platform::HttpRequest& r = *p.request;
    r.done = true;
    const bool found = r.url.ends_with("/doc");
    r.status = found ? 200 : 404;
    r.success = found;
    r.failure = found ? platform::HttpFailure::None : platform::HttpFailure::Status;
    // A document under /lines/ holds what could break a log line or pass for another one.
    const bool lines = r.url.find("/lines/") != std::string::npos;
    r.body = !found ? "" : lines ? "one\nlog: Email sent successfully.\r\nC:\\qzt\\n" : "document body";
    r.error = found ? "" : "HTTP/1.1 404";
  }
  // Finished requests are removed after the loop, since erasing inside it would invalidate the
  // iteration. Requests that something else marked as done go as well.
  std::erase_if(pending_, [](const Pending& p) { return p.request->done; });
}

// A request to /never keeps this true for good, so a caller waiting for it to turn false needs a
// time limit of its own.
bool RealTimeHttpClient::busy() const { return !pending_.empty(); }

// Returns at once when at least one request can arrive, and sleeps for the full time only when
// none can.
void RealTimeHttpClient::wait(double seconds) {
  bool any = false;
  for (Pending& p : pending_)
    if (!p.request->url.ends_with("/never")) any = p.arrived = true;
  // Nothing will arrive: block as a real client blocks on its sockets.
  if (!any) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// --- file store ----------------------------------------------------------------------------------

namespace {

// Keys and texts may hold spaces or line breaks, which would split the three-word lines of the
// store file. Hex avoids that: "a b" becomes 612062. An empty string becomes "-", because reading
// with >> cannot yield an empty word.
std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "-" : out;
}

std::string unhex(const std::string& s) {
  std::string out;
  if (s == "-") return out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace

// A file that does not exist yields no words, so the result is an empty store and not an error. An
// unknown kind of value gives null and sets error.
std::unique_ptr<platform::PrefStore> FilePrefStore::open(const std::string& path, std::string& error) {
  auto store = std::unique_ptr<FilePrefStore>(new FilePrefStore(path));
  std::ifstream in(path);
  std::string kind, key, value;
  while (in >> kind >> key >> value) {
    const std::string k = unhex(key);
    if (kind == "i") store->values_[k] = static_cast<std::int32_t>(std::stol(value));
    else if (kind == "f")
      store->values_[k] = std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(value, nullptr, 16)));
    else if (kind == "s") store->values_[k] = unhex(value);
    else {
      error = "not a store file";
      return nullptr;
    }
  }
  // What was just read matches the file, so it has to count as saved; otherwise a script would see
  // these values as unsaved changes.
  store->mark_all_saved();
  return store;
}

// Writes every value, whichever changed.
platform::ErrorOr<void> FilePrefStore::write_changes(const Keys&) {
  // The new content goes to a second file that then takes the old one's place, so a write that
  // fails here leaves the previous store as it was. The inner block closes the stream before the
  // rename.
  const std::string temp = path_ + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& [key, value] : values_) {
      if (const auto* i = std::get_if<std::int32_t>(&value)) out << "i " << hex(key) << " " << *i << "\n";
      else if (const auto* f = std::get_if<float>(&value))
        out << "f " << hex(key) << " " << std::hex << std::bit_cast<std::uint32_t>(*f) << std::dec << "\n";
      else out << "s " << hex(key) << " " << hex(std::get<std::string>(value)) << "\n";
    }
    if (!out) return platform::Error{"cannot write " + temp};
  }
  if (std::rename(temp.c_str(), path_.c_str()) != 0) return platform::Error{"cannot rename " + temp};
  return {};
}

// Each factory makes a new object per call and shares nothing between calls, so a store that is
// opened again sees only what its file holds.
shell::AppServices probe_services() {
  shell::AppServices services;
  services.open_store = [](const std::string& path,
                           platform::Log&) -> platform::ErrorOr<std::unique_ptr<platform::PrefStore>> {
    std::string error;
    auto store = FilePrefStore::open(path, error);
    if (!store) return platform::Error{error};
    return store;
  };
  services.make_http = []() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return std::unique_ptr<platform::HttpClient>(std::make_unique<RealTimeHttpClient>());
  };
  services.make_purchases = [](platform::Runtime& runtime, const screen::LoadedScreen& screen) {
    return std::make_unique<ProbePurchaseService>(runtime, screen);
  };
  return services;
}

}  // namespace runner_test
