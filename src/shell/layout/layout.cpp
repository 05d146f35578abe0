/*
 * Turns the object tree of a Scene into a flat list of placed items, each with a box, a clip and
 * its input behaviour. lay_out hands the roots to a Builder, which adds a parent before its
 * children, so a later item lies above an earlier one; hit() and focus_order() rely on that order.
 * natural_height must space a column's children just as place_column does. Dialogs are queued
 * while the tree is walked and placed once their root is done. Ticker texts are recorded by index,
 * so update_ticker_texts can move them later without a new layout.
 */
#include "shell/layout/layout.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace shell::layout {

using platform::Object;
using platform::ObjectKind;
using platform::Scene;

// Boxes that do not meet give a zero width or height, not a negative one: x from 0 to 10 against
// 20 to 30 gives nx 20, nr 10 and width 0.
Box Box::intersect(const Box& o) const {
  const float nx = std::max(x, o.x), ny = std::max(y, o.y);
  const float nr = std::min(right(), o.right()), nb = std::min(bottom(), o.bottom());
  return {nx, ny, std::max(0.0f, nr - nx), std::max(0.0f, nb - ny)};
}

Box focus_ring_box(const Box& item, const Box& screen, float gap) {
  const Box inside = screen.inset(1, 1);
  const Box ring{item.x - gap, item.y - gap, item.w + 2 * gap, item.h + 2 * gap};
  return ring.intersect(inside);
}

// The scrim carries its dialog's object index and stands before it in the list, so without the
// test on Scrim a dialog would be found as its scrim, with the scrim's box.
const Placed* Layout::find(std::uint32_t object) const {
  for (const Placed& p : items)
    if (p.object == object && p.visual != Visual::Scrim) return &p;
  return nullptr;
}

// Walks from the topmost item down. The first interactive item under the point wins, an item that
// merely blocks input ends the search with null, and one that does neither, such as a plain label,
// lets the point through.
const Placed* Layout::hit(float x, float y) const {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const Box visible = it->box.intersect(it->clip);
    if (!visible.contains(x, y)) continue;
    if (it->interactive) return &*it;
    if (it->blocks_input) return nullptr;
  }
  return nullptr;
}

std::vector<std::uint32_t> Layout::focus_order() const {
  std::vector<std::uint32_t> order;
  // Only what is not covered: an item under an opaque panel or a dialog's scrim cannot be used.
  for (const Placed& p : items) {
    if (!p.interactive || p.visual == Visual::Document) continue;
    const Box visible = p.box.intersect(p.clip);
    if (visible.empty()) continue;
    // The centre of the visible part stands for the whole item: if it is covered there, the item
    // is left out even when an edge still shows.
    const Placed* top = hit(visible.x + visible.w / 2, visible.y + visible.h / 2);
    if (top == &p) order.push_back(p.object);
  }
  return order;
}

namespace {

enum class Mode { Column, Row, Grid, Overlay };

struct PanelLayout {
  Mode mode = Mode::Column;
  int columns = 1;
};

// "grid:3" gives 3 columns, while "grid:0", "grid:" and "grid:3x" fall through to a plain column.
// So columns is at least 1, and the cell width sums can divide by it.
PanelLayout layout_of(const Object& o) {
  const std::string_view l = style_of(o, "layout");
  if (l == "row") return {Mode::Row, 1};
  if (l == "overlay") return {Mode::Overlay, 1};
  if (l.starts_with("grid:")) {
    int n = 0;
    auto [end, error] = std::from_chars(l.data() + 5, l.data() + l.size(), n);
    if (error == std::errc() && end == l.data() + l.size() && n > 0) return {Mode::Grid, n};
  }
  return {Mode::Column, 1};
}

class Builder {
 public:
  Builder(Scene& scene, const TextMetrics& metrics, Layout& out) : scene_(scene), metrics_(metrics), out_(out) {}

  // dialogs_ can grow while it is read, since a dialog may hold dialogs of its own. The loop goes
  // by index and tests the size afresh each time, so those are placed too, above the dialog they
  // came from.
  void place_root(std::uint32_t index, Box viewport) {
    viewport_ = viewport;
    place(index, viewport, viewport, false);
    // Dialogs are modal: they lie above the whole screen, in the order the stacking gives them.
    for (std::size_t i = 0; i < dialogs_.size(); ++i)
      place_dialog(dialogs_[i].first, viewport_, viewport_, dialogs_[i].second);
    dialogs_.clear();
  }

 private:
  bool drawable(std::uint32_t index) const {
    return scene_.alive(index) && scene_.at(index).active && scene_.at(index).kind != ObjectKind::Template;
  }
  bool is_dialog(std::uint32_t index) const { return style_of(scene_.at(index), "placement") == "dialog"; }
  // The children that take part in the parent's flow; dialogs float over the whole screen.
  std::vector<std::uint32_t> shown_children(std::uint32_t index) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c : scene_.at(index).children)
      if (drawable(c) && !is_dialog(c)) out.push_back(c);
    return out;
  }
  bool is_panel(const Object& o) const { return o.kind == ObjectKind::Panel || o.kind == ObjectKind::Template; }
  bool has_height(const Object& o) const { return style_number(o, "height", -1) >= 0; }

  // Bars span their column edge to edge and sit flush against their neighbours.
  bool is_bar(const Object& o) const {
    if (!is_panel(o)) return false;
    const Role r = role_of(o);
    if (r == Role::Menu || r == Role::Tabbar || r == Role::Ticker) return true;
    return r != Role::Card && style_color(o, "background") && has_height(o);
  }
  // What takes the leftover height of a column.
  bool is_flexible(const Object& o) const {
    if (has_height(o) || style_of(o, "height") == "auto") return false;
    if (o.kind == ObjectKind::Label) return role_of(o) == Role::Document;
    // Rows and grids are as tall as their content; other panels stretch.
    return is_panel(o) && layout_of(o).mode != Mode::Row && layout_of(o).mode != Mode::Grid;
  }
  float padding(const Object& o, bool top_level) const {
    const std::string_view placement = style_of(o, "placement");
    float fallback = 0;
    if (placement == "dialog") fallback = 22;
    else if (role_of(o) == Role::Card) fallback = 10;
    else if (top_level && layout_of(o).mode == Mode::Column) fallback = 20;
    return style_number(o, "padding", fallback);
  }
  float gap(const Object& o, Mode mode) const {
    const Role r = role_of(o);
    float fallback = mode == Mode::Column ? 12 : 10;
    if (r == Role::Menu || r == Role::Tabbar) fallback = 0;
    if (r == Role::Card) fallback = 2;
    return style_number(o, "gap", fallback);
  }

  float label_height(const Object& o, float width) const {
    const TextLook look = text_look(o);
    const float line = metrics_.line_height(look.font);
    if (o.text.empty() || style_of(o, "overflow") == "ellipsis") return line;  // one line, shortened
    return std::max(line, metrics_.text_height(o.text, look.font, width));
  }

  // The height an object wants at `width` when nothing stretches it.
  float natural_height(std::uint32_t index, float width, bool top_level = false) const {
    const Object& o = scene_.at(index);
    if (has_height(o)) return style_number(o, "height", 0);
    switch (o.kind) {
      case ObjectKind::Label:
        if (role_of(o) == Role::Document) return 120;
        return label_height(o, width);
      case ObjectKind::Entry: return metrics::kEntryHeight;
      case ObjectKind::Button: return metrics::kButtonHeight;
      case ObjectKind::PurchaseButton: return metrics::kPurchaseHeight;
      default: break;
    }
    const std::vector<std::uint32_t> kids = shown_children(index);
    const PanelLayout pl = layout_of(o);
    const float pad = padding(o, top_level);
    const float inner = width - 2 * pad;
    switch (pl.mode) {
      case Mode::Row: {
        float h = 0;
        const float cell = kids.empty() ? inner
                                        : (inner - gap(o, Mode::Row) * static_cast<float>(kids.size() - 1)) /
                                              static_cast<float>(kids.size());
        for (std::uint32_t c : kids) h = std::max(h, natural_height(c, cell));
        return h + 2 * pad;
      }
      case Mode::Overlay: {
        float h = 0;
        for (std::uint32_t c : kids) h = std::max(h, natural_height(c, inner));
        return h + 2 * pad;
      }
      case Mode::Grid: {
        const float g = gap(o, Mode::Grid);
        const float cell_w = (inner - g * static_cast<float>(pl.columns - 1)) / static_cast<float>(pl.columns);
        float h = 0, row = 0;
        for (std::size_t i = 0; i < kids.size(); ++i) {
          row = std::max(row, cell_height(kids[i], cell_w));
          // A row ends at its last column or at the last child, so a part-filled row counts too.
          // Five children 40 high in 2 columns with a gap of 10 add 40, 50 and 50, which is 140
          // before padding.
          if ((i + 1) % static_cast<std::size_t>(pl.columns) == 0 || i + 1 == kids.size()) {
            h += row + (h > 0 ? g : 0);
            row = 0;
          }
        }
        return h + 2 * pad;
      }
      case Mode::Column: break;
    }
    float h = 0;
    const float g = gap(o, Mode::Column);
    // Starting as if after a bar gives the first child the padding instead of the gap. With
    // padding 20 and gap 12, two children 40 high take 20 + 40 + 12 + 40 + 20 = 132; a bar 50 high
    // and one such child take 50 + 20 + 40 + 20 = 130.
    bool previous_bar = true;
    for (std::uint32_t c : kids) {
      const Object& child = scene_.at(c);
      const bool bar = is_bar(child);
      if (!bar) h += previous_bar ? pad : g;
      h += natural_height(c, bar ? width : inner);
      previous_bar = bar;
    }
    if (!previous_bar) h += pad;
    return h;
  }

  // A fixed height wins, then the proportions of the object's rect: 200 by 150 in a cell 100 wide
  // gives 75. Without either, a control takes its natural height and a panel 0.7 of the cell's
  // width.
  float cell_height(std::uint32_t index, float cell_w) const {
    const Object& o = scene_.at(index);
    if (has_height(o)) return style_number(o, "height", 0);
    if (o.has_rect && o.rect.width > 0) return cell_w * o.rect.height / o.rect.width;
    if (!is_panel(o)) return natural_height(index, cell_w);
    return cell_w * 0.7f;
  }

  Visual visual_of(const Object& o) const {
    switch (o.kind) {
      case ObjectKind::Label: {
        const Role r = role_of(o);
        if (r == Role::Document) return Visual::Document;
        // A ticker label is ticker text only while a strip is being placed around it, because
        // place_ticker_text needs that strip to measure from. Elsewhere it is an ordinary label.
        if (r == Role::Ticker && ticker_strip_ != UINT32_MAX) return Visual::TickerText;
        return Visual::Label;
      }
      case ObjectKind::Entry: return Visual::Entry;
      case ObjectKind::Button: return Visual::Button;
      case ObjectKind::PurchaseButton: return Visual::PurchaseButton;
      default: break;
    }
    if (role_of(o) == Role::Ticker) return Visual::TickerStrip;
    if (role_of(o) == Role::Card || style_of(o, "placement") == "dialog") return Visual::Card;
    return Visual::Panel;
  }

  void place(std::uint32_t index, Box box, Box clip, bool top_level_parent, Align inherited = Align::Left) {
    const Object& o = scene_.at(index);
    Placed p;
    p.object = index;
    p.visual = visual_of(o);
    p.box = box;
    p.clip = clip;
    p.align = inherited;
    if (!is_panel(o)) {
      const TextLook look = text_look(o);
      // An empty align style together with a Left look counts as no choice of its own, and only
      // then does the alignment handed down by the parent apply.
      p.align = style_of(o, "align").empty() && look.align == Align::Left ? inherited : look.align;
    }
    switch (p.visual) {
      case Visual::Entry:
      case Visual::Button:
      case Visual::PurchaseButton:
      case Visual::Document:
        p.interactive = true;
        p.blocks_input = true;
        break;
      case Visual::Card:
      case Visual::TickerStrip: p.blocks_input = true; break;
      case Visual::Panel: p.blocks_input = style_color(o, "background").has_value(); break;
      default: break;
    }
    if (p.visual == Visual::Button) {
      const std::uint32_t parent = o.parent;
      if (scene_.alive(parent)) {
        const Role pr = role_of(scene_.at(parent));
        p.tab = pr == Role::Menu || pr == Role::Tabbar;
      }
    }
    if (p.visual == Visual::TickerText) {
      p.strip = ticker_strip_item_;
      p.interactive = false;
    }
    // An index and not a pointer, because placing the children pushes more items and may move the
    // whole vector.
    const std::size_t me = out_.items.size();
    out_.items.push_back(p);
    if (p.visual == Visual::TickerText) {
      out_.ticker_texts.push_back(me);
      place_ticker_text(out_, me, scene_);
    }
    if (!is_panel(o)) return;

    // Put back after the children, so that a ticker label following the strip is not taken for its
    // text, and a strip within a strip returns to the outer one.
    const std::uint32_t saved_strip = ticker_strip_;
    const std::size_t saved_strip_item = ticker_strip_item_;
    if (p.visual == Visual::TickerStrip) {
      ticker_strip_ = index;
      ticker_strip_item_ = me;
    }
    const Box inner_clip = box.intersect(clip);
    Align child_align = (p.visual == Visual::Card) ? Align::Center : inherited;
    const std::string_view align = style_of(o, "align");
    if (align == "left") child_align = Align::Left;
    if (align == "center") child_align = Align::Center;
    if (align == "right") child_align = Align::Right;
    const PanelLayout pl = layout_of(o);
    switch (pl.mode) {
      case Mode::Column: place_column(index, box, inner_clip, top_level_parent, child_align); break;
      case Mode::Row: place_row(index, box, inner_clip, child_align); break;
      case Mode::Grid: place_grid(index, box, inner_clip, pl.columns, child_align); break;
      case Mode::Overlay: place_overlay(index, box, inner_clip, o.canvas, child_align); break;
    }
    // place_overlay queues its own dialogs, so queuing them here as well would place each of them
    // twice.
    if (pl.mode != Mode::Overlay)
      for (std::uint32_t c : scene_.at(index).children)
        if (drawable(c) && is_dialog(c)) dialogs_.push_back({c, child_align});
    ticker_strip_ = saved_strip;
    ticker_strip_item_ = saved_strip_item;
  }

  // A dialog is centred over `area` as tall as its content, over a scrim that takes the pointer.
  void place_dialog(std::uint32_t index, Box area, Box clip, Align align) {
    const Object& c = scene_.at(index);
    // On an area 360 wide, a rect width of 400 is held to 328, and a dialog without a rect gets
    // min(340, 312) = 312.
    const float w =
        c.has_rect && c.rect.width > 0 ? std::min(c.rect.width, area.w - 32) : std::min(340.0f, area.w - 48);
    const float h = std::min(area.h - 48, natural_height(index, w, false));
    // Listed just before the dialog, so it lies below it and above all that came earlier. It
    // blocks input without being interactive, which makes hit() return null beside the dialog.
    Placed scrim;
    scrim.object = index;
    scrim.visual = Visual::Scrim;
    scrim.box = area;
    scrim.clip = clip;
    scrim.blocks_input = true;
    out_.items.push_back(scrim);
    place(index, {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h}, clip, false, align);
  }

  void place_column(std::uint32_t index, Box box, Box clip, bool top_level, Align align) {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    const float pad = padding(o, top_level);
    const float g = gap(o, Mode::Column);
    const float inner_w = box.w - 2 * pad;

    // First pass: fixed heights and the spacing; the flexible children share what is left.
    std::vector<float> heights(kids.size(), 0);
    std::vector<bool> flexible(kids.size(), false);
    // In a box 600 high with padding 20 and gap 12, a child 40 high and one flexible panel use 20
    // + 40 + 12 + 20 = 92, which leaves the panel 508.
    float used = 0;
    int flex_count = 0;
    bool previous_bar = true;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Object& c = scene_.at(kids[i]);
      const bool bar = is_bar(c);
      if (!bar) used += previous_bar ? pad : g;
      previous_bar = bar;
      if (is_flexible(c)) {
        flexible[i] = true;
        ++flex_count;
      } else {
        heights[i] = natural_height(kids[i], bar ? box.w : inner_w);
        used += heights[i];
      }
    }
    if (!previous_bar) used += pad;
    const float share = flex_count > 0 ? std::max(0.0f, box.h - used) / static_cast<float>(flex_count) : 0;
    // The minimum can push the sum past the box: two documents with 100 left between them would
    // get 50 each but take 80, so the column runs 60 over.
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (flexible[i]) heights[i] = std::max(share, minimum_height(kids[i], inner_w));

    // A card with room to spare centres its content.
    float y = box.y;
    // The padding is taken off because the loop below adds it again before a first child that is
    // no bar. With a box 100 high, padding 10 and 60 of content, y starts at 20 - 10 = 10 and the
    // content at 20. Content too tall for the box starts at its top edge.
    if (flex_count == 0 && role_of(o) == Role::Card) {
      float total = 0;
      for (float h : heights) total += h;
      total += g * static_cast<float>(kids.empty() ? 0 : kids.size() - 1);
      y = box.y + std::max(0.0f, (box.h - total) / 2) - pad;
    }
    previous_bar = true;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Object& c = scene_.at(kids[i]);
      const bool bar = is_bar(c);
      if (!bar) y += previous_bar ? pad : g;
      previous_bar = bar;
      const Box child = bar ? Box{box.x, y, box.w, heights[i]} : Box{box.x + pad, y, inner_w, heights[i]};
      place(kids[i], child, clip, false, align);
      y += heights[i];
    }
  }

  // A flexible child squeezed below this overflows its column and is clipped.
  float minimum_height(std::uint32_t index, float) const { return scene_.at(index).kind == ObjectKind::Label ? 80 : 0; }

  void place_row(std::uint32_t index, Box box, Box clip, Align align) {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    // The gap sum below uses size() - 1, which would wrap round to a huge number for an empty row.
    if (kids.empty()) return;
    const float pad = style_number(o, "padding", 0);
    const float g = gap(o, Mode::Row);
    const Box inner = box.inset(pad, 0);
    float fixed = 0;
    int shared = 0;
    for (std::uint32_t c : kids) {
      const float w = style_number(scene_.at(c), "width", -1);
      if (w >= 0) fixed += w;
      else ++shared;
    }
    const float total_gap = g * static_cast<float>(kids.size() - 1);
    // With 300 inside, a gap of 10 and three children, one of them 80 wide, the other two get (300
    // - 80 - 20) / 2 = 100 each. When the fixed widths leave no room the share is 0, never
    // negative.
    const float share = shared > 0 ? std::max(0.0f, inner.w - fixed - total_gap) / static_cast<float>(shared) : 0;
    float x = inner.x;
    for (std::uint32_t c : kids) {
      const Object& child = scene_.at(c);
      const float w = style_number(child, "width", -1) >= 0 ? style_number(child, "width", 0) : share;
      Box cell{x, inner.y, w, inner.h};
      if (child.kind == ObjectKind::Label) {
        // Labels sit in the middle of the row's height.
        const float h = std::min(inner.h, label_height(child, w));
        cell = {x, inner.y + (inner.h - h) / 2, w, h};
      }
      place(c, cell, clip, false, align);
      x += w + g;
    }
  }

  void place_grid(std::uint32_t index, Box box, Box clip, int columns, Align align) {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    const float pad = style_number(o, "padding", 0);
    const float g = gap(o, Mode::Grid);
    const Box inner = box.inset(pad, pad);
    const float cell_w = (inner.w - g * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    float y = inner.y, row_h = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const auto col = static_cast<int>(i % static_cast<std::size_t>(columns));
      if (col == 0 && i > 0) {
        y += row_h + g;
        row_h = 0;
      }
      const float h = cell_height(kids[i], cell_w);
      row_h = std::max(row_h, h);
      place(kids[i], {inner.x + static_cast<float>(col) * (cell_w + g), y, cell_w, h}, clip, false, align);
    }
  }

  // is_canvas goes on to the children as top_level, which gives a column lying directly on the
  // canvas its default padding of 20. Unlike shown_children, kids keeps the dialogs, for the last
  // loop to queue.
  void place_overlay(std::uint32_t index, Box box, Box clip, bool is_canvas, Align align) {
    std::vector<std::uint32_t> kids;
    for (std::uint32_t c : scene_.at(index).children)
      if (drawable(c)) kids.push_back(c);
    // Bars placed at the top or bottom take their height; a panel that fills leaves room for
    // the bars above it in the stacking order, which would cover its content otherwise.
    std::vector<Box> boxes(kids.size(), box);
    std::vector<std::string_view> placement(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
      placement[i] = style_of(scene_.at(kids[i]), "placement");
      if (placement[i] == "top" || placement[i] == "bottom") {
        const float h = natural_height(kids[i], box.w);
        boxes[i] = placement[i] == "top" ? Box{box.x, box.y, box.w, h} : Box{box.x, box.bottom() - h, box.w, h};
      }
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (placement[i] == "top" || placement[i] == "bottom" || placement[i] == "dialog") continue;
      // Only bars later in the order count, as earlier ones lie below the panel. In a box 600
      // high, a top bar of 50 and a bottom bar of 60 leave the panel y 50 and height 540 - 50 =
      // 490, whichever of the two comes first.
      for (std::size_t j = i + 1; j < kids.size(); ++j) {
        if (placement[j] == "top")
          boxes[i] = {boxes[i].x, boxes[j].bottom(), boxes[i].w, boxes[i].bottom() - boxes[j].bottom()};
        if (placement[j] == "bottom") boxes[i].h = boxes[j].y - boxes[i].y;
      }
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (placement[i] == "dialog") dialogs_.push_back({kids[i], align});
      else place(kids[i], boxes[i], clip, is_canvas, align);
    }
  }

  Scene& scene_;
  const TextMetrics& metrics_;
  Layout& out_;
  Box viewport_;
  std::vector<std::pair<std::uint32_t, Align>> dialogs_;  // met while placing, placed last
  // UINT32_MAX means that no strip is being placed; otherwise this is the strip's object, and the
  // field below is its index in out_.items.
  std::uint32_t ticker_strip_ = UINT32_MAX;
  std::size_t ticker_strip_item_ = SIZE_MAX;

 public:
  static void place_ticker_text(Layout& layout, std::size_t item, Scene& scene);
};

// The strip shows a window onto the world: the text's offset from the strip's world position,
// in the strip's own units, gives its place inside the strip's box (world y grows upwards).
void Builder::place_ticker_text(Layout& layout, std::size_t item, Scene& scene) {
  Placed& text = layout.items[item];
  const Placed& strip = layout.items[text.strip];
  // An object may have died between the layout and a later update; the text then keeps its last
  // box.
  if (!scene.alive(text.object) || !scene.alive(strip.object)) return;
  const Object& strip_object = scene.at(strip.object);
  const Object& text_object = scene.at(text.object);
  // A strip whose rect is 720 wide but whose box is 360 wide gives k = 0.5, so a world offset of
  // 100 becomes 50. Without a rect width the scale is 1.
  const float k = strip_object.has_rect && strip_object.rect.width > 0 ? strip.box.w / strip_object.rect.width : 1.0f;
  const platform::Vec3 origin = scene.world_affine(strip.object).apply({strip_object.rect.x, strip_object.rect.y, 0});
  const platform::Vec3 at = scene.world_affine(text.object).apply({text_object.rect.x, text_object.rect.y, 0});
  const float w = text_object.rect.width * k, h = text_object.rect.height * k;
  // The height is taken off to get from the text's lower edge to its top. With the strip's bottom
  // at 200, a scaled rise of 5 and a height of 20, y is 200 - 5 - 20 = 175.
  text.box = {strip.box.x + (at.x - origin.x) * k, strip.box.bottom() - (at.y - origin.y) * k - h, w, h};
  text.clip = strip.box.intersect(strip.clip);
}

}  // namespace

Layout lay_out(Scene& scene, Box viewport, const TextMetrics& metrics) {
  Layout layout;
  Builder builder(scene, metrics, layout);
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    if (!scene.alive(i)) continue;
    const Object& o = scene.at(i);
    // Children are reached through their parents, so only roots start a walk here; any other
    // object would be placed twice.
    if (o.parent != UINT32_MAX || !o.active || o.kind == ObjectKind::Template) continue;
    builder.place_root(i, viewport);
  }
  return layout;
}

// Uses the indices lay_out stored, so items must not be removed or reordered in between. The
// strips' own boxes are not worked out again, so a change of viewport needs a new lay_out.
void update_ticker_texts(Layout& layout, Scene& scene) {
  for (std::size_t item : layout.ticker_texts) Builder::place_ticker_text(layout, item, scene);
}

}  // namespace shell::layout
