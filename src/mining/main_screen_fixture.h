#pragma once
// A hand-built main screen for Mainscript's tests: one object per wired field, named after it,
// the card templates in a card area, on a runtime with virtual time and a fake HTTP client.

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mining/mainscript.h"
#include "platform/testing/runtime_fixture.h"
#include "state/keys.h"

namespace app::testing {

inline constexpr platform::LocalDateTime kDefaultStart{2026, 12, 23, 14, 7, 0};

struct ScreenOptions {
  std::set<std::string, std::less<>> left_out;  // fields the screen does not provide
  platform::LocalDateTime start = kDefaultStart;
};

class MainScreen {
 public:
  explicit MainScreen(ScreenOptions options = {}) : f(options.start) {
    platform::Scene& s = scene();
    const std::uint32_t canvas = s.create(named("Canvas", platform::ObjectKind::Panel));
    const std::uint32_t cards = s.create(named("MinerCards", platform::ObjectKind::Panel), canvas);
    for (const platform::FieldSpec& field : Mainscript::component_class().fields) {
      if (options.left_out.contains(field.name)) continue;
      const platform::ObjectKind kind = field.kinds.front();
      if (kind == platform::ObjectKind::Template) {
        const std::uint32_t t = s.create(named(field.name, kind), cards);
        s.create(named("tier", platform::ObjectKind::Label, field.name), t);
      } else {
        s.create(named(field.name, kind, initial_text(field.name)), canvas);
      }
    }
    f.runtime->add_component(Mainscript::component_class(), canvas);
    // Wire as the screen loader does: each field to the object of its own name.
    for (const platform::FieldSpec& field : Mainscript::component_class().fields) {
      platform::ObjectRef found = s.find(field.name);
      if (found.empty()) continue;
      platform::ObjectRef& ref = field.ref(script());
      ref = found;
      ref.set_label(field.name);
    }
  }

  static std::string initial_text(std::string_view field) { return "initial " + std::string(field); }

  Mainscript& script() { return static_cast<Mainscript&>(f.runtime->component(0)); }
  platform::Scene& scene() { return f.runtime->scene(); }
  platform::MemoryPrefStore& prefs() { return f.prefs; }
  const std::vector<std::string>& log() const { return f.lines->lines(); }

  // The text of the screen's object of that name.
  std::string text(std::string_view name) { return scene().find(name).text(); }
  float balance() { return prefs().get_float(state::kBalance); }
  void set_float(std::string_view key, float value) { prefs().set_float(key, value); }
  void set_slot(int k, float code) { prefs().set_float(state::kSlotKeys.at(static_cast<std::size_t>(k - 1)), code); }

  void step(int frames = 1) { f.step(frames); }
  // Runs the frames in which the first n ticks fall (tick i at i seconds), then the frame after,
  // whose refresh shows their outcome.
  void after_ticks(int n) {
    f.run_until(n - 1);
    f.step();
  }

  // The open request of a document path; empty when there is none.
  std::shared_ptr<platform::HttpRequest> request(std::string_view path) {
    return f.http.open("https://content.test" + std::string(path));
  }

  platform::testing::RuntimeFixture f;

 private:
  static platform::Object named(std::string_view name, platform::ObjectKind kind, std::string_view text = {}) {
    platform::Object o;
    o.name = name;
    o.kind = kind;
    o.text = text;
    return o;
  }
};

// Slot codes by their bits, independent of the tier table under test.
inline constexpr float kR1 = std::bit_cast<float>(0x3F8CCCCDu);
inline constexpr float kR2 = std::bit_cast<float>(0x3F99999Au);
inline constexpr float kR3 = std::bit_cast<float>(0x3FA66666u);
inline constexpr float kR4 = std::bit_cast<float>(0x3FB33333u);

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace app::testing
