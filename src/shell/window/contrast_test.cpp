// Every text of the app's screen files is legible against what it is drawn on: a contrast ratio
// of at least 4.5:1 (WCAG 2.1 AA for normal text), measured for each text style the window draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#include "platform/testing/runtime_fixture.h"
#include "screen/app_catalogue.h"
#include "screen/screen_loader.h"
#include "shell/window/contrast.h"

namespace shell::window {
namespace {

std::string hex(const Color& c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", c.r, c.g, c.b);
  return out;
}

TEST(Contrast, RatiosFollowTheDefinition) {
  EXPECT_NEAR(contrast_ratio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);  // the classic near miss
  EXPECT_NEAR(contrast_ratio({118, 118, 118}, {255, 255, 255}), 4.54, 0.01);
  EXPECT_DOUBLE_EQ(contrast_ratio({40, 80, 120}, {40, 80, 120}), 1.0);
}

TEST(Contrast, ATextIsMeasuredAgainstTheNearestSurfaceBeneathIt) {
  platform::Scene scene;
  auto make = [&](std::string name, platform::ObjectKind kind, std::uint32_t parent,
                  std::initializer_list<std::pair<const char*, const char*>> style) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = kind;
    for (const auto& [k, v] : style) o.style[k] = v;
    return scene.create(std::move(o), parent);
  };
  using K = platform::ObjectKind;
  const auto page = make("page", K::Panel, UINT32_MAX, {{"background", "#FFFFFF"}});
  const auto plain = make("plain", K::Panel, page, {});
  const auto veil = make("veil", K::Panel, plain, {{"background", "#00000080"}});
  const auto on_veil = make("on_veil", K::Label, veil, {{"color", "#FFFFFF"}});
  const auto on_page = make("on_page", K::Label, plain, {{"color", "#000000"}});
  const auto bar = make("bar", K::Panel, page, {{"role", "tabbar"}, {"background", "#101010"}});
  const auto tab = make("tab", K::Button, bar, {});
  const auto card = make("card", K::Panel, page, {{"role", "card"}});

  EXPECT_EQ(backdrop_of(scene, on_page), (Color{255, 255, 255}));
  EXPECT_EQ(backdrop_of(scene, on_veil), (Color{127, 127, 127}));  // half black over white
  EXPECT_EQ(backdrop_of(scene, tab), (Color{16, 16, 16}));         // a tab has no face of its own
  EXPECT_EQ(backdrop_of(scene, card), palette::kSurface);          // a card without a colour
  std::size_t tab_samples = 0;
  for (const TextSample& s : text_samples(scene)) tab_samples += s.object == tab;
  EXPECT_EQ(tab_samples, 2u) << "a tab is drawn lit and unlit";
}

TEST(Contrast, EveryTextOfTheScreenFilesReachesAA) {
  platform::testing::RuntimeFixture f;
  const auto loaded =
      screen::load_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json", screen::app_catalogue(), *f.runtime);
  ASSERT_TRUE(loaded) << loaded.error().text();
  const platform::Scene& scene = f.runtime->scene();
  const std::vector<TextSample> samples = text_samples(scene);
  ASSERT_FALSE(samples.empty());

  // The table is the evidence: every text, its colours and its ratio, lowest first on failure.
  std::cout << "object                          part      text     background  ratio\n";
  for (const TextSample& s : samples) {
    char line[160];
    std::snprintf(line, sizeof line, "%-31s %-9s %s  %s     %5.2f%s\n", scene.at(s.object).name.c_str(), s.part.c_str(),
                  hex(s.text).c_str(), hex(s.background).c_str(), s.ratio, s.ratio < 4.5 ? "  LOW" : "");
    std::cout << line;
  }
  for (const TextSample& s : samples)
    EXPECT_GE(s.ratio, 4.5) << scene.at(s.object).name << " (" << s.part << "): " << hex(s.text) << " on "
                            << hex(s.background);
}

}  // namespace
}  // namespace shell::window
