#pragma once
// Where every shown object of the scene goes on the phone screen, in logical pixels.
//
// The screen file says what a panel is (`layout`, `placement`, `role`, `height`, ...), not where
// each object sits: this pass turns that vocabulary into boxes, top-left origin, y down, in the
// order they are drawn (later above earlier). The ticker is the exception: its text is placed by
// the world position that the Scroll component moves, clipped to its strip.
//
// Pure: text sizes come through TextMetrics, so tests measure with a fake.

#include <cstdint>
#include <string_view>
#include <vector>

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
};

struct Layout {
  std::vector<Placed> items;              // in drawing order
  std::vector<std::size_t> ticker_texts;  // indices into items

  const Placed* find(std::uint32_t object) const;
  // The topmost interactive item under the point that nothing above it covers; null if none.
  const Placed* hit(float x, float y) const;
  // The interactive items that a keyboard user can reach, in reading order (drawing order).
  std::vector<std::uint32_t> focus_order() const;
};

// Where the keyboard focus ring of `item` goes: `gap` outside it, but never outside `screen`
// (the phone's screen): at an edge the ring is pulled in to lie just inside.
Box focus_ring_box(const Box& item, const Box& screen, float gap);

// Lays out every shown root object of the scene over `viewport`.
Layout lay_out(platform::Scene& scene, Box viewport, const TextMetrics& metrics);

// Moves the ticker texts of `layout` to where the scene now has them; nothing else changes.
void update_ticker_texts(Layout& layout, platform::Scene& scene);

}  // namespace shell::layout
