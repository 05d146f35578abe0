// Fuzz target: the screen loader takes any main file without crashing, and a screen it builds
// runs frames and calls every button's and purchase button's binding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime.h"
#include "screen/screen_loader.h"
#include "shell/app_session.h"

namespace {

class Widget : public platform::Component {
 public:
  static const platform::ComponentClass& component_class() {
    static const platform::ComponentClass c =
        platform::ClassBuilder<Widget>("Widget")
            .field("label", &Widget::label, {platform::ObjectKind::Label, platform::ObjectKind::Entry})
            .field("panel", &Widget::panel, {platform::ObjectKind::Panel})
            .field("card", &Widget::card, {platform::ObjectKind::Template})
            .value("speed", &Widget::speed)
            .value("count", &Widget::count)
            .value("title", &Widget::title)
            .value("on", &Widget::on)
            .operation("Press", &Widget::Press)
            .operation("Hidden", &Widget::Press, platform::Access::Private)
            .purchase_handler("OnBought", &Widget::OnBought)
            .failure_handler("OnFailed", &Widget::OnFailed)
            .build();
    return c;
  }
  void update() override { label.set_text(title); }
  void Press() {
    panel.hide();
    rt().scene().instantiate(card, {1, 2, 3});
  }
  void OnBought(const platform::Product&) {}
  void OnFailed(const platform::Product&, platform::FailureReason) {}

  platform::ObjectRef label, panel, card;
  float speed = 0;
  std::int32_t count = 0;
  std::string title;
  bool on = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Fragments are looked for in a folder that does not exist: every include fails to read.
  auto source = screen::read_screen_text(text, "/nonexistent-qzt-fuzz/screen.json");
  if (!source) return 0;
  static const screen::ComponentCatalogue catalogue{&Widget::component_class()};
  platform::MemoryPrefStore prefs;
  platform::Log log;
  platform::Random random(1);
  shell::AppStart start;
  start.prefs = &prefs;
  start.log = &log;
  start.random = &random;
  shell::Settings settings;
  settings.now = platform::LocalDateTime{};
  // No services: the offline HTTP client and no purchase service.
  auto app = shell::AppSession::start(source.value(), start, settings, catalogue, shell::AppServices{});
  if (!app) return 0;
  platform::Runtime& runtime = app.value()->runtime();
  runtime.run_frame(0);
  // Every binding the loader made must name a real component and handler. Only the loaded
  // objects: a call may clone more.
  const std::size_t loaded = runtime.scene().slot_count();
  for (std::uint32_t i = 0; i < loaded; ++i) {
    if (!runtime.scene().alive(i)) continue;
    const platform::Object o = runtime.scene().at(i);
    if (o.button.kind == platform::ButtonBinding::Kind::Operation)
      runtime.call_operation(runtime.component(static_cast<std::size_t>(o.button.component)), o.button.operation);
    if (o.kind == platform::ObjectKind::PurchaseButton)
      runtime.call_purchase_handler(runtime.component(static_cast<std::size_t>(o.purchase.component)),
                                    o.purchase.complete_handler, platform::Product{o.purchase.product, "", ""});
  }
  runtime.run_frame(16'666'667);
  return 0;
}
