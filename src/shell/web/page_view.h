#pragma once
// What the web page draws: the shared layout pass's boxes with what each object shows, as JSON
// for page/screen_view.js, which turns it into elements (buttons, inputs, regions, dialogs).
//
// Only what changed goes over: the whole view when objects came, went or changed their kind or
// place in the tree; the items that differ from the last view when only what they show or their
// boxes changed (the balance's text once a second); nothing when nothing drawn changed. In a
// whole view, an item the page already shows as it is comes only with where it lies
// ("unchanged"), so the page sets nothing of its element. The
// ticker texts' places are not part of a view: the page reads them after every frame
// (ticker_place), since it hands their motion to the browser's compositor between frames.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/purchasing.h"
#include "platform/scene.h"
#include "shell/layout/layout.h"
#include "shell/layout/redraw_plan.h"

namespace shell::web {

// The look's palette as CSS custom properties ("--canvas: rgba(...); ..."), for the page's style
// sheet: what the elements draw around the scene's own colours (outlines, the entry's well,
// the focus ring) comes from the same palette as the window's.
std::string palette_css();

class PageView {
 public:
  explicit PageView(const layout::TextMetrics& metrics) : metrics_(metrics) {}

  // After a frame: the JSON to hand to the page, or empty when it already shows the scene.
  // `{"full": [items]}` or `{"changed": [items]}`.
  std::string update(platform::Scene& scene, const platform::PurchaseService* purchases, float width, float height);
  // The ticker texts of the last update, in the order of the view, and where the scene has each:
  // its object and the top left corner of its box, in CSS pixels.
  struct TickerPlace {
    std::uint32_t object;
    float x, y;
  };
  std::size_t ticker_count() const { return layout_.ticker_texts.size(); }
  TickerPlace ticker_place(std::size_t i) const;
  // A body longer than this is not in the view's JSON: the view gives its length
  // ("body_bytes"), and the page reads it with body() before it asks for the next view.
  static constexpr std::size_t kLongBody = 64 * 1024;
  // The body of the document `object` in the last view (empty when there is none).
  std::string_view body(std::uint32_t object) const {
    const auto it = bodies_.find(object);
    return it != bodies_.end() ? std::string_view(it->second) : std::string_view();
  }
  // The next update gives the whole view (the page lost or resized what it shows).
  void invalidate() {
    planner_.invalidate();
    shown_.clear();
    shown_valid_ = false;
    bodies_.clear();
  }

 private:
  std::string full(platform::Scene& scene, const platform::PurchaseService* purchases);
  // One item of a view: what places its element in the page's tree, and its JSON text.
  struct ShownItem {
    std::uint32_t id = 0, parent = UINT32_MAX;
    layout::Visual visual = layout::Visual::Panel;
    layout::Box box;
    std::string element;  // object, visual, parent, dialog and role: what the page nests it by
    std::string text;
    // What a whole view says of an item the page shows already as it is: only where it lies.
    std::string unchanged;
  };
  std::string changes(std::vector<ShownItem> items);

  const layout::TextMetrics& metrics_;
  layout::RedrawPlanner planner_;
  layout::Layout layout_;
  float width_ = 0, height_ = 0;
  std::string prices_;
  std::vector<ShownItem> shown_;  // the items of the last view the page was given
  bool shown_valid_ = false;
  // The body of each document in that view: the page keeps it while the document stays.
  std::map<std::uint32_t, std::string> bodies_;
  std::uint64_t body_serial_ = 0;
};

}  // namespace shell::web
