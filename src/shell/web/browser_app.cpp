// The app in a browser page: the exports the page's script calls (page/app.js), and the frames
// it drives from requestAnimationFrame.
//
// The page takes the origin's lock and loads the store before anything here runs, then calls
// qzt_web_start once and qzt_web_frame at every animation frame while the page is visible.
// Input (taps, typing, the back key, the store dialog's answer) is queued in the runtime and
// reaches the app in the next frame, as on the desktop.

#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"
#include "platform/link_address.h"
#include "platform/random.h"
#include "platform/text/culture.h"
#include "platform/text/escaped_text.h"
#include "platform/web/indexeddb_store.h"
#include "platform/web/web_http_client.h"
#include "screen/app_catalogue.h"
#include "screen/screen_source.h"
#include "shell/app_session.h"
#include "shell/layout/person_tap.h"
#include "shell/layout/purchase_texts.h"
#include "shell/screen_query.h"
#include "shell/web/dom_metrics.h"
#include "shell/web/embedded_files.h"
#include "shell/web/page_view.h"

extern "C" {
// page/app.js: each log line; a purchase to confirm (the page shows the store's dialog); a link
// to open in a new tab (0 when the browser opened none, which the page then says).
void qzt_page_log(const char* line, std::size_t length);
int qzt_page_open_link(const char* address);
void qzt_page_confirm(const char* product_id, const char* title, const char* price);
}

namespace {

class PageLog final : public platform::LogSink {
 public:
  // Escaped as every sink escapes, so a document's line breaks stay inside its one line.
  void write(std::string_view line) override {
    const std::string escaped = platform::text::escape_text(line);
    qzt_page_log(escaped.c_str(), escaped.size());
  }
};

struct WebApp {
  platform::Log log;
  std::unique_ptr<platform::web::IndexedDbStore> store;
  std::unique_ptr<platform::Random> random;
  std::unique_ptr<shell::AppSession> session;
  shell::web::DomMetrics metrics;
  shell::web::PageView view{metrics};
  double first_frame_ms = -1;
  bool end_saved = false;
};

WebApp* app = nullptr;

// The screen files as read ahead of the start (qzt_web_load), while the page still waits for its
// store.
std::optional<screen::Loaded<screen::ScreenSource>> screen_read;

char* copy_out(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

platform::Runtime* running() {
  return app != nullptr && app->session && !app->session->runtime().ended() ? &app->session->runtime() : nullptr;
}

}  // namespace

extern "C" {

// Reads the screen files built in at /assets, so that the start has them: the page calls it as
// soon as the module is there, in the time it waits for the store. Only once.
EMSCRIPTEN_KEEPALIVE void qzt_web_load() {
  if (!screen_read) screen_read = screen::read_screen("/assets/screen.json", shell::web::read_embedded_file);
}

// Starts the app on the screen file embedded at /assets, in the culture (a BCP 47 tag), with
// the content server and the relay at `base` (the page's origin). Gives null, or a message
// saying why the app cannot start (malloc'd).
EMSCRIPTEN_KEEPALIVE char* qzt_web_start(const char* culture_name, const char* base) {
  if (app != nullptr) return copy_out("the app has already started");
  auto state = std::make_unique<WebApp>();
  state->log.add_sink(std::make_shared<PageLog>());
  state->store = platform::web::IndexedDbStore::from_loaded();
  state->store->set_log(&state->log);
  state->random = std::make_unique<platform::Random>(platform::Random::from_system());

  qzt_web_load();
  const auto& source = *screen_read;
  if (!source) return copy_out(source.error().text());
  shell::AppStart start;
  start.prefs = state->store.get();
  start.log = &state->log;
  start.random = state->random.get();
  start.clock = platform::ClockMode::System;  // the browser's clock and time zone
  shell::Settings settings;
  // A culture the browser names but Intl does not know: the numbers and dates of en-US.
  if (platform::text::Culture::named(culture_name)) settings.culture = culture_name;
  settings.content_base = base;
  settings.relay_base = base;

  shell::AppServices services;
  services.make_http = []() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return std::unique_ptr<platform::HttpClient>(std::make_unique<platform::web::WebHttpClient>());
  };
  services.make_purchases = shell::simulated_purchases;
  // A link opens in a new tab (at the page's own origin, where its content server is: AppSession
  // sees to that).
  services.open_link = [log = &state->log](const std::string& address) {
    if (!platform::is_link_address(address))
      log->write("Link not opened: " + address + " is not an http or https address");
    else if (qzt_page_open_link(address.c_str()) == 0)
      log->write("Link not opened: " + address + ": the browser opened no tab");
    else log->write("Opening " + address);
  };
  auto session = shell::AppSession::start(source.value(), start, settings, screen::app_catalogue(), services);
  if (!session) return copy_out(session.error().message);
  state->session = std::move(session).value();
  if (auto* purchases = state->session->purchases())
    purchases->set_confirm_handler([](const platform::Product& product) {
      qzt_page_confirm(product.id.c_str(), product.title.c_str(), product.price.c_str());
    });
  app = state.release();
  return nullptr;
}

// One frame at the animation frame's time (milliseconds). Gives 1 while the app runs, 0 once it
// has ended (its store then saved, as at an orderly end on the desktop).
EMSCRIPTEN_KEEPALIVE int qzt_web_frame(double time_ms) {
  if (app == nullptr || !app->session) return 0;
  app->store->poll();
  platform::Runtime& rt = app->session->runtime();
  if (!rt.ended()) {
    if (app->first_frame_ms < 0) app->first_frame_ms = time_ms;
    const auto ns = static_cast<platform::TimeNs>((time_ms - app->first_frame_ms) * 1e6);
    rt.run_frame(std::max<platform::TimeNs>(ns, rt.now()));
  }
  if (rt.ended() && !app->end_saved) {
    app->end_saved = true;
    (void)app->store->save();
  }
  return rt.ended() ? 0 : 1;
}

// How many frames the runtime has run, and the time of the last on the page's clock (the
// animation frames' milliseconds); -1 before the first. Tests watch the pacing through them.
EMSCRIPTEN_KEEPALIVE double qzt_web_frames_run() {
  return app != nullptr && app->session ? static_cast<double>(app->session->runtime().frames_run()) : 0;
}
EMSCRIPTEN_KEEPALIVE double qzt_web_frame_time() {
  if (app == nullptr || !app->session || app->first_frame_ms < 0) return -1;
  return app->first_frame_ms + static_cast<double>(app->session->runtime().now()) / 1e6;
}

// Saves what changed: the page calls it when it is hidden or closed, the last moment it has.
EMSCRIPTEN_KEEPALIVE void qzt_web_save() {
  if (app != nullptr) (void)app->store->save();
}

// What the page must change to show the scene at `width` x `height` CSS pixels, as
// shell/web/page_view.h gives it (malloc'd), or null when the page already shows it: most frames,
// which then copy and free nothing.
EMSCRIPTEN_KEEPALIVE char* qzt_web_view(double width, double height) {
  if (app == nullptr || !app->session) return nullptr;
  const std::string view = app->view.update(app->session->runtime().scene(), app->session->purchases(),
                                            static_cast<float>(width), static_cast<float>(height));
  return view.empty() ? nullptr : copy_out(view);
}

// The ticker texts after the last view: how many, and each one's object and place (CSS pixels,
// the top left corner of its box). The page reads them after every frame to keep the ticker's
// compositor animation where the ticker component has the text.
EMSCRIPTEN_KEEPALIVE int qzt_web_tickers() { return app != nullptr ? static_cast<int>(app->view.ticker_count()) : 0; }
EMSCRIPTEN_KEEPALIVE double qzt_web_ticker_object(int i) { return app->view.ticker_place(i).object; }
EMSCRIPTEN_KEEPALIVE double qzt_web_ticker_x(int i) { return app->view.ticker_place(i).x; }
EMSCRIPTEN_KEEPALIVE double qzt_web_ticker_y(int i) { return app->view.ticker_place(i).y; }

// Where the bytes of document `object`'s body in the last view lie, and how many: good until
// the next qzt_web_view.
EMSCRIPTEN_KEEPALIVE const char* qzt_web_body(std::uint32_t object) {
  return app != nullptr ? app->view.body(object).data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t qzt_web_body_size(std::uint32_t object) {
  return app != nullptr ? static_cast<std::uint32_t>(app->view.body(object).size()) : 0;
}

// The palette the page's style sheet draws with, as CSS custom properties (malloc'd).
EMSCRIPTEN_KEEPALIVE char* qzt_web_palette() { return copy_out(shell::web::palette_css()); }

// The page drew nothing yet or threw its elements away: the next view is whole.
EMSCRIPTEN_KEEPALIVE void qzt_web_invalidate() {
  if (app != nullptr) app->view.invalidate();
}

// Every shown object, one a line, as a scenario's dump prints it (malloc'd).
EMSCRIPTEN_KEEPALIVE char* qzt_web_dump() {
  if (app == nullptr || !app->session) return copy_out("");
  shell::StringTextOut out;
  shell::dump_screen(app->session->runtime().scene(), out);
  return copy_out(out.str());
}

// A tap on the object of that exact name, in the next frame. 0 when no live object has it.
EMSCRIPTEN_KEEPALIVE int qzt_web_tap(const char* name) {
  platform::Runtime* rt = running();
  if (rt == nullptr) return 0;
  const auto ref = rt->scene().find(name);
  if (!ref) return 0;
  shell::layout::post_person_tap(*rt, ref.index());
  return 1;
}

// The person replaced the text of the entry of that name.
EMSCRIPTEN_KEEPALIVE int qzt_web_type(const char* name, const char* text) {
  platform::Runtime* rt = running();
  if (rt == nullptr) return 0;
  const auto ref = rt->scene().find(name);
  if (!ref) return 0;
  rt->post(platform::TextEditEvent{ref.index(), text});
  return 1;
}

EMSCRIPTEN_KEEPALIVE void qzt_web_back() {
  if (platform::Runtime* rt = running()) rt->input().press(platform::kBackKeyCode);
}

// What the store's sheet says, as the desktop's dialog says it (malloc'd JSON): the kickers and
// notes of its two steps, the test menu's toggle, the reasons that menu offers and every
// failure's outcome by the reason's name.
EMSCRIPTEN_KEEPALIVE char* qzt_web_purchase_texts() {
  namespace l = shell::layout;
  nlohmann::json outcomes = nlohmann::json::object();
  for (std::size_t r = 0; r < platform::kFailureReasonNames.size(); ++r)
    outcomes[std::string(platform::kFailureReasonNames[r])] =
        l::purchase_outcome_text(static_cast<platform::FailureReason>(r));
  nlohmann::json menu = nlohmann::json::array();
  for (const platform::FailureReason reason : l::purchase_test_reasons())
    menu.push_back(platform::failure_reason_name(reason));
  const nlohmann::json texts = {{"confirmKicker", l::kPurchaseConfirmKicker},
                                {"endedKicker", l::kPurchaseEndedKicker},
                                {"confirmNote", l::kPurchaseConfirmNote},
                                {"outcomeNote", l::kPurchaseOutcomeNote},
                                {"testMenu", l::kPurchaseTestMenu},
                                {"testReasons", std::move(menu)},
                                {"outcomes", std::move(outcomes)}};
  return copy_out(texts.dump());
}

// The store dialog's answer for the product: bought, or failed with the reason's name.
EMSCRIPTEN_KEEPALIVE int qzt_web_purchase(const char* product_id, const char* failure) {
  if (running() == nullptr || app->session->purchases() == nullptr) return 0;
  platform::PurchaseService& purchases = *app->session->purchases();
  if (failure == nullptr || *failure == '\0') return purchases.complete(product_id) ? 1 : 0;
  const auto reason = platform::failure_reason_from_name(failure);
  return reason && purchases.fail(product_id, *reason) ? 1 : 0;
}

}  // extern "C"
