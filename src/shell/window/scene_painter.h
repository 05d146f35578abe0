#pragma once
// Draws a laid-out scene into the current ImGui frame: panels, cards, labels, documents, entries,
// buttons, purchase buttons and the ticker, in the layout's order, each clipped to what its
// ancestors leave visible.
//
// Text entries are ImGui text inputs; every change a person types is handed back as a
// TextEditEvent carrying the entry's whole new text, which the session posts to the runtime.
// Documents scroll by the offsets the session keeps (wheel, drag); the painter clamps them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/purchasing.h"
#include "platform/scene.h"
#include "shell/layout/layout.h"
#include "shell/window/draw_kit.h"
#include "shell/window/font_book.h"
#include "shell/window/view.h"

struct ImDrawList;

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

struct PaintState {
  std::optional<std::uint32_t> hovered;
  std::optional<std::uint32_t> pressed;
  std::optional<std::uint32_t> focused;
  bool focus_visible = false;
  std::optional<std::uint32_t> activate_entry;  // give this entry the keyboard now
  bool release_entry = false;                   // take the keyboard from the entry being edited
};

class ScenePainter {
 public:
  ScenePainter(FontBook& fonts, const platform::PurchaseService* purchases) : fonts_(fonts), purchases_(purchases) {}

  void paint(platform::Scene& scene, const Layout& layout, const View& view, const PaintState& state);
  std::vector<platform::TextEditEvent> take_edits() { return std::move(edits_); }
  // The entry being edited, if any (it keeps the keyboard and the mouse while it is).
  std::optional<std::uint32_t> editing() const { return editing_; }
  // Scroll offset of a document, logical pixels from its top.
  float& scroll(std::uint32_t object) { return scroll_[object]; }
  // Moves the ticker texts the last paint() drew to where `layout` places them now, so that a
  // strip-only redraw can draw the frame again without building it. False when a ticker of the
  // layout was not drawn then (it was out of its strip): the frame must be built.
  bool move_tickers(const Layout& layout, const View& view);
  // The pixels a ticker's move changes, from where the last paint() drew it to where `p` places
  // it now: both places of its glyphs, within `strip`. Null when it was not drawn then.
  std::optional<Box> ticker_change(const Placed& p, const View& view, const Box& strip) const;

 private:
  void panel(platform::Scene& scene, const Placed& p, const Box& box);
  void card(platform::Scene& scene, const Placed& p, const Box& box);
  void label(platform::Scene& scene, const Placed& p, const Box& box);
  void document(platform::Scene& scene, const Placed& p, const Box& box, const View& view);
  void entry(platform::Scene& scene, const Placed& p, const Box& box, const View& view, const PaintState& state);
  void button(platform::Scene& scene, const Placed& p, const Box& box, const View& view, const PaintState& state);
  void purchase_button(platform::Scene& scene, const Placed& p, const Box& box, const View& view,
                       const PaintState& state);
  void ticker_text(platform::Scene& scene, const Placed& p, const Box& box);

  // A ticker text's vertices in the draw list, and where its pen stood.
  struct DrawnTicker {
    std::uint32_t object;
    int first_vertex, end_vertex;
    ImFont* font;
    float x, y;
    Box glyphs;  // the bounds of its vertices, from the pen
  };
  std::vector<DrawnTicker> tickers_;

  // A document's lines as last wrapped, made again only when its text, fonts or width change,
  // so that a frame draws the lines in view of a text of any length and wraps nothing.
  struct WrappedDocument {
    std::string text;
    const ImFont* font = nullptr;
    const ImFont* heading = nullptr;
    std::uint64_t fonts = 0;  // the font book's build
    float width = 0;
    std::vector<draw::Line> title, body;
  };
  std::map<std::uint32_t, WrappedDocument> wrapped_;

  FontBook& fonts_;
  const platform::PurchaseService* purchases_;
  ImDrawList* dl_ = nullptr;
  std::map<std::uint32_t, std::string> buffers_;
  std::map<std::uint32_t, float> scroll_;
  std::vector<platform::TextEditEvent> edits_;
  std::optional<std::uint32_t> editing_;
};

}  // namespace shell::window
