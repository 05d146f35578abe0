/*
 * Drives one PageView through four updates of a single scene and follows how a document's body
 * reaches the page. A body over the limit travels as a length and a serial while body() gives its
 * bytes, an untouched one is only marked as held, and a short one sits in the JSON. Each step
 * changes the scene the step before left behind, so their order matters.
 */
#include "shell/web/page_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "shell/layout/testing/fake_metrics.h"
#include "shell/layout/testing/scene_builder.h"

namespace shell::web {
namespace {

using nlohmann::json;

// The document's item in a view, or null when the view leaves it as the page shows it.
json document_item(const std::string& view) {
  // An empty view means nothing changed and is not JSON: parsing it would throw.
  if (view.empty()) return nullptr;
  const json v = json::parse(view);
  for (const char* kind : {"full", "changed"})
    if (v.contains(kind))
      for (const json& item : v[kind])
        if (item.value("v", "") == "document") return item;
  return nullptr;
}

TEST(PageView, ALongBodyGoesByLengthAndTheBytesAreReadOnceForEachText) {
  platform::Scene scene;
  layout::testing::SceneBuilder b{scene};
  const auto home = b.panel(b.canvas(), "Home", {{"layout", "column"}});
  // 65537 bytes, one past the limit, is the shortest body that goes by length.
  std::string text(PageView::kLongBody + 1, 'x');
  text[10] = '\xE9';  // not UTF-8: the page decodes the bytes as they are
  const auto doc = b.label(home, "Doc", text, {{"role", "document"}});
  const auto other_label = b.label(home, "Balance", "1 QZT");
  layout::testing::FakeMetrics metrics;
  PageView view(metrics);

  const json first = document_item(view.update(scene, nullptr, 420, 860));
  ASSERT_TRUE(first.is_object());
  EXPECT_FALSE(first.contains("body")) << "not through the JSON";
  EXPECT_EQ(first.value("body_bytes", 0u), text.size());
  EXPECT_EQ(view.body(static_cast<std::uint32_t>(doc)), text) << "every byte";

  std::string other = text;
  other[20] = 'y';  // the same length
  scene.ref(doc).set_text(other);
  const json again = document_item(view.update(scene, nullptr, 420, 860));
  ASSERT_TRUE(again.is_object()) << "another body of the same length, right after one, is a change";
  EXPECT_EQ(again.value("body_bytes", 0u), other.size());
  // Both lengths are 65537, so the serial is what tells the two bodies apart. A serial missing
  // from both views would default to 0 twice and fail here.
  EXPECT_NE(again.value("body_serial", 0u), first.value("body_serial", 0u));
  EXPECT_EQ(view.body(static_cast<std::uint32_t>(doc)), other);

  scene.ref(other_label).set_text("2 QZT");  // the view is made again, the body stays
  const json held = document_item(view.update(scene, nullptr, 420, 860));
  ASSERT_TRUE(held.is_object());
  EXPECT_TRUE(held.value("body_held", false));
  EXPECT_FALSE(held.contains("body_bytes"));

  scene.ref(doc).set_text("A short notice.");
  const json short_body = document_item(view.update(scene, nullptr, 420, 860));
  ASSERT_TRUE(short_body.is_object());
  EXPECT_EQ(short_body.value("body", ""), "A short notice.") << "a short body stays in the JSON";
  EXPECT_FALSE(short_body.contains("body_bytes"));
}

}  // namespace
}  // namespace shell::web
