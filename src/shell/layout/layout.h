#pragma once
// Where every shown object of the scene goes on the phone screen, in logical pixels.
//
// The screen file says what a panel is (`layout`, `placement`, `role`, `height`, ...), not where
// each object sits: this pass turns that vocabulary into boxes, top-left origin, y down, in the
// order they are drawn (later above earlier). The ticker is the exception: its text is placed by
// the world position that the Scroll component moves, clipped to its strip.
//
// The screen follows the viewport: boxes grow to the height of their wrapped texts, a row whose
// children do not fit side by side wraps onto more lines, a grid takes fewer columns when its
// cells would be narrower than what they hold, and a column whose content is taller than its box
// scrolls (the front end moves it: the page natively, the window by the offsets it passes in).
//
// Pure: text sizes come through TextMetrics, so tests measure with a fake.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/purchasing.h"
#include "platform/scene.h"
#include "shell/layout/look.h"

namespace shell::layout {

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  Box intersect(const Box& o) const;
  Box inset(float dx, float dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
  friend bool operator==(const Box&, const Box&) = default;
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Height of `text` wrapped at `wrap_width` (no wrapping when it is 0 or less).
  virtual float text_height(std::string_view text, const FontSpec& font, float wrap_width) const = 0;
  virtual float text_width(std::string_view text, const FontSpec& font) const = 0;
  virtual float line_height(const FontSpec& font) const = 0;
};

enum class Visual : std::uint8_t {
  Panel,  // a plain or coloured area
  Card,   // a rounded raised panel (cards, dialogs)
  Scrim,  // dims what lies under a dialog and takes its input
  Label,
  Document,  // a long text in a scrolling area
  Entry,
  Button,
  PurchaseButton,
  TickerStrip,
  TickerText,
};

struct Placed {
  std::uint32_t object = UINT32_MAX;
  Visual visual = Visual::Panel;
  Box box;   // where it is drawn
  Box clip;  // what its ancestors leave visible of it
  Align align = Align::Left;
  bool interactive = false;          // takes taps, typing or scrolling
  bool blocks_input = false;         // nothing below it under the pointer is reached
  bool tab = false;                  // a button of a menu or tab bar, drawn as a tab
  std::uint32_t strip = UINT32_MAX;  // a ticker text: the index of its strip in Layout::items
  // A panel whose content is taller than its box scrolls: the height of all it holds, room at
  // the end included (0 for one that does not), and how far it is scrolled.
  float content_h = 0;
  float scrolled = 0;
  std::uint32_t scroller = UINT32_MAX;  // the index of the nearest panel that scrolls this item
  bool scrolls() const { return content_h > 0; }
};

struct Layout {
  std::vector<Placed> items;              // in drawing order
  std::vector<std::size_t> ticker_texts;  // indices into items

  const Placed* find(std::uint32_t object) const;
  // The topmost interactive item under the point that nothing above it covers; null if none.
  const Placed* hit(float x, float y) const;
  // The interactive items that a keyboard user can reach, in reading order (drawing order):
  // those shown and not covered, and those that their scrolling panel can bring into view.
  std::vector<std::uint32_t> focus_order() const;
  // The innermost scrolling panel under the point that nothing above it covers; null if none.
  const Placed* scroller_at(float x, float y) const;
  // The offset that brings `item` whole into the view of its scrolling panel (the same offset
  // when it is already in view); nothing when no panel scrolls it.
  std::optional<float> offset_showing(const Placed& item) const;
};

// Where each scrolling panel stands, by object: how far its content is moved up. A panel not
// listed stands at its top; the layout keeps an offset within what the panel can scroll.
using ScrollOffsets = std::map<std::uint32_t, float>;

struct LayoutInputs {
  const ScrollOffsets* scroll = nullptr;
  // The store's products, for the prices that purchase buttons show (and must have room for).
  const platform::PurchaseService* purchases = nullptr;
};

// Where the keyboard focus ring of `item` goes: `gap` outside it, but never outside `screen`
// (the phone's screen): at an edge the ring is pulled in to lie just inside.
Box focus_ring_box(const Box& item, const Box& screen, float gap);

// Lays out every shown root object of the scene over `viewport`.
Layout lay_out(platform::Scene& scene, Box viewport, const TextMetrics& metrics, const LayoutInputs& inputs = {});

// Moves the ticker texts of `layout` to where the scene now has them; nothing else changes.
void update_ticker_texts(Layout& layout, platform::Scene& scene);

}  // namespace shell::layout
