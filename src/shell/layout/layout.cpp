#include "shell/layout/layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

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

namespace {

// Whether `p` lies inside the scrolling panel at index `scroller` of `items`, at any depth.
bool scrolled_by(const std::vector<Placed>& items, const Placed& p, std::uint32_t scroller) {
  for (std::uint32_t s = p.scroller; s != UINT32_MAX; s = items[s].scroller)
    if (s == scroller) return true;
  return false;
}

}  // namespace

std::vector<std::uint32_t> Layout::focus_order() const {
  std::vector<std::uint32_t> order;
  // Only what is not covered: an item under an opaque panel or a dialog's scrim cannot be used.
  // One scrolled out of view counts when its panel's view is not covered.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Placed& p = items[i];
    if (!p.interactive || p.visual == Visual::Document) continue;
    const Box visible = p.box.intersect(p.clip);
    if (!visible.empty()) {
      const Placed* top = hit(visible.x + visible.w / 2, visible.y + visible.h / 2);
      if (top == &p) order.push_back(p.object);
      continue;
    }
    if (p.scroller == UINT32_MAX) continue;
    const Placed& s = items[p.scroller];
    const Box view = s.box.intersect(s.clip);
    if (view.empty() || p.box.w <= 0 || p.box.h <= 0) continue;
    // What is drawn above the panel and takes the pointer at the middle of its view.
    const Placed* top = nullptr;
    const float cx = view.x + view.w / 2, cy = view.y + view.h / 2;
    for (std::size_t j = items.size(); j-- > p.scroller + 1 && top == nullptr;)
      if ((items[j].interactive || items[j].blocks_input) && items[j].box.intersect(items[j].clip).contains(cx, cy))
        top = &items[j];
    if (top == nullptr || scrolled_by(items, *top, p.scroller)) order.push_back(p.object);
  }
  return order;
}

const Placed* Layout::scroller_at(float x, float y) const {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->box.intersect(it->clip).contains(x, y)) continue;
    if (it->scrolls()) return &*it;
    if (it->scroller != UINT32_MAX) {
      const Placed& s = items[it->scroller];
      if (s.box.intersect(s.clip).contains(x, y)) return &s;
    }
    if (it->blocks_input) return nullptr;
  }
  return nullptr;
}

std::optional<float> Layout::offset_showing(const Placed& item) const {
  if (item.scroller == UINT32_MAX) return std::nullopt;
  const Placed& s = items[item.scroller];
  const Box view = s.box.intersect(s.clip);
  float offset = s.scrolled;
  if (item.box.bottom() > view.bottom()) offset += item.box.bottom() - view.bottom();
  if (item.box.y - (offset - s.scrolled) < view.y) offset -= view.y - (item.box.y - (offset - s.scrolled));
  return std::clamp(offset, 0.0f, std::max(0.0f, s.content_h - s.box.h));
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

// The look of a purchase button's parts, as both front ends draw them.
namespace purchase_look {
constexpr FontSpec kTitle{FontFamily::SansBold, 16};
constexpr FontSpec kCaption{FontFamily::Sans, 13};
constexpr FontSpec kPrice{FontFamily::SansBold, 16};
constexpr float kPad = 16, kPricePad = 12, kGap = 8, kLineGap = 4, kPillHeight = 34, kTextPad = 12;
}  // namespace purchase_look

// A label in a row may wrap, but not below this width; one shorter than it (such as "R1 : 3x"
// or "5/16") stays on one line.
constexpr float kLabelMinWidth = 110;
// A document in a column that scrolls is at least this tall (or as tall as its text).
constexpr float kDocumentMinHeight = 120;
// Room after the last line of a scrolling panel, beyond its padding.
constexpr float kScrollEndRoom = 16;
// A text wraps a pixel short of its box: rounding in the front ends never adds a line.
constexpr float kWrapSlack = 1;

// One child of a row: where it goes within the row's inner box.
struct Cell {
  std::uint32_t child = 0;
  Box box;
};

class Builder {
 public:
  Builder(const Scene& scene, const TextMetrics& metrics, const LayoutInputs& inputs, Layout& out)
      : scene_(scene), metrics_(metrics), inputs_(inputs), out_(out) {}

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
  bool in_tab_row(const Object& o) const {
    if (!scene_.alive(o.parent)) return false;
    const Role r = role_of(scene_.at(o.parent));
    return r == Role::Menu || r == Role::Tabbar;
  }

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
    return std::max(line, metrics_.text_height(o.text, look.font, std::max(1.0f, width - kWrapSlack)));
  }
  // A button's text wraps inside its face; the face grows with it.
  float button_height(const Object& o, float width) const {
    if (o.text.empty() || in_tab_row(o)) return metrics::kButtonHeight;
    const TextLook look = text_look(o);
    return std::max(metrics::kButtonHeight,
                    metrics_.text_height(o.text, look.font, std::max(1.0f, width - 16 - kWrapSlack)) + 16);
  }

  std::string price_of(const Object& o) const {
    if (inputs_.purchases == nullptr) return {};
    const platform::Product* product = inputs_.purchases->product(o.purchase.product);
    return product != nullptr ? product->price : std::string();
  }
  std::string purchase_title(const Object& o) const {
    if (!o.text.empty()) return o.text;
    const platform::Product* product =
        inputs_.purchases != nullptr ? inputs_.purchases->product(o.purchase.product) : nullptr;
    return product != nullptr ? product->title : o.purchase.product;
  }
  float price_width(const Object& o) const {
    const std::string price = price_of(o);
    return price.empty() ? 0 : metrics_.text_width(price, purchase_look::kPrice) + 2 * purchase_look::kPricePad;
  }
  // The title and the caption on one line each, beside the price.
  float purchase_min_width(const Object& o) const {
    using namespace purchase_look;
    const float text =
        std::max(metrics_.text_width(purchase_title(o), kTitle), metrics_.text_width(style_of(o, "caption"), kCaption));
    return kPad + text + kTextPad + kGap + price_width(o) + kPad;
  }
  // The title and the caption wrapped beside the price, centred in the face.
  float purchase_height(const Object& o, float width) const {
    using namespace purchase_look;
    const float text_w = std::max(1.0f, width - 2 * kPad - price_width(o) - kGap - kWrapSlack);
    float h = metrics_.text_height(purchase_title(o), kTitle, text_w);
    const std::string_view caption = style_of(o, "caption");
    if (!caption.empty()) h += kLineGap + metrics_.text_height(caption, kCaption, text_w);
    return std::max({style_number(o, "height", metrics::kPurchaseHeight), h + 2 * kTextPad, kPillHeight + 16});
  }

  // A document's height at `width` as the front ends draw it, its text whole, up to
  // kDocumentMinHeight: beyond that it scrolls, so of a long text only its first lines count.
  float document_height(const Object& o, float width) const {
    const TextLook look = text_look(o);
    const float inner = std::max(1.0f, width - 2 * metrics::kDocumentPadding - 6 - kWrapSlack);
    const DocumentParts parts = document_parts(o.text);
    float h = 2 * metrics::kDocumentPadding;
    if (!parts.title.empty()) h += metrics_.text_height(parts.title, {FontFamily::SansBold, 18}, inner) + 10;
    const float body = body_height_to(parts.body, look.font, inner, kDocumentMinHeight);
    const float line = std::max(1.0f, metrics_.line_height(look.font));
    return std::min(kDocumentMinHeight, h + body + std::round(body / line) * 4);  // lines 4 apart
  }
  // The height of `text` at `width` if it is less than `limit`, else some height of at least
  // `limit`, from a prefix of the text: a line breaks by what lies before it, so every line of a
  // prefix but its last is the whole text's too. Wrapping a document of megabytes at every
  // layout pass took a window frame 40 ms and the page far longer.
  float body_height_to(std::string_view text, const FontSpec& font, float width, float limit) const {
    const float line = metrics_.line_height(font);
    for (std::size_t n = 1024;; n *= 4) {
      if (n >= text.size() || line <= 0) return metrics_.text_height(text, font, width);
      const float prefix = metrics_.text_height(text.substr(0, n), font, width);
      if (prefix - line >= limit) return prefix - line;
    }
  }

  // The narrowest an object can be without cutting a text or squeezing a control. Each object's
  // is found once a pass: a panel asks its children for theirs, and its parents ask it again.
  float min_width(std::uint32_t index) const {
    if (auto known = min_widths_.find(index); known != min_widths_.end()) return known->second;
    const float w = measure_min_width(index);
    min_widths_.emplace(index, w);
    return w;
  }
  float measure_min_width(std::uint32_t index) const {
    const Object& o = scene_.at(index);
    const float fixed = style_number(o, "width", -1);
    switch (o.kind) {
      case ObjectKind::Label: {
        if (fixed >= 0) return fixed;
        if (o.text.empty() || role_of(o) == Role::Document) return 0;
        const TextLook look = text_look(o);
        return std::min(kLabelMinWidth, metrics_.text_width(o.text, look.font) + kWrapSlack);
      }
      case ObjectKind::Button: {
        if (fixed >= 0) return fixed;
        const TextLook look = text_look(o);
        return std::max(44.0f, metrics_.text_width(o.text, look.font) + 24);
      }
      case ObjectKind::PurchaseButton: return std::max(fixed, purchase_min_width(o));
      case ObjectKind::Entry: return std::max(fixed, 120.0f);
      default: break;
    }
    if (fixed >= 0) return fixed;
    if (style_of(o, "art") == "coin") return std::min(44.0f, style_number(o, "art_size", 44));
    const std::vector<std::uint32_t> kids = shown_children(index);
    const PanelLayout pl = layout_of(o);
    float w = 0;
    for (std::uint32_t c : kids) {
      const float cw = min_width(c);
      w = pl.mode == Mode::Row ? w + cw : std::max(w, cw);
    }
    if (pl.mode == Mode::Row && !kids.empty()) w += gap(o, Mode::Row) * static_cast<float>(kids.size() - 1);
    return w + 2 * style_number(o, "padding", role_of(o) == Role::Card ? 10 : 0);
  }

  // The height an object wants at `width` when nothing stretches it, found once a pass for each
  // width: placing a panel asks its children for theirs, and placing each child asks its own.
  float natural_height(std::uint32_t index, float width, bool top_level = false) const {
    const std::uint64_t key = static_cast<std::uint64_t>(index) << 33 | static_cast<std::uint64_t>(top_level) << 32 |
                              std::bit_cast<std::uint32_t>(width);
    if (auto known = heights_.find(key); known != heights_.end()) return known->second;
    const float h = measure_natural_height(index, width, top_level);
    heights_.emplace(key, h);
    return h;
  }
  float measure_natural_height(std::uint32_t index, float width, bool top_level) const {
    const Object& o = scene_.at(index);
    const float fixed = style_number(o, "height", -1);
    switch (o.kind) {
      case ObjectKind::Label:
        if (fixed >= 0) return fixed;
        if (role_of(o) == Role::Document) return document_height(o, width);
        if (role_of(o) == Role::Ticker) return metrics_.line_height(text_look(o).font);  // one running line
        return label_height(o, width);
      case ObjectKind::Entry: return std::max(fixed, metrics::kEntryHeight);
      case ObjectKind::Button: return std::max(fixed, button_height(o, width));
      case ObjectKind::PurchaseButton: return purchase_height(o, width);
      default: break;
    }
    // A panel's `height` is what it takes at least: it grows to hold its content.
    const std::vector<std::uint32_t> kids = shown_children(index);
    const PanelLayout pl = layout_of(o);
    const float pad = padding(o, top_level);
    const float inner = width - 2 * pad;
    float content = 0;
    switch (pl.mode) {
      case Mode::Row: {
        float h = 0;
        row_cells(index, width, &h);
        content = h;
        break;
      }
      case Mode::Overlay: {
        for (std::uint32_t c : kids) content = std::max(content, natural_height(c, inner));
        content += 2 * pad;
        break;
      }
      case Mode::Grid: {
        grid_cells(index, width, &content);
        break;
      }
      case Mode::Column: content = column_height(index, width, top_level); break;
    }
    return std::max(fixed, content);
  }

  float column_height(std::uint32_t index, float width, bool top_level) const {
    const Object& o = scene_.at(index);
    const float pad = padding(o, top_level);
    const float inner = width - 2 * pad;
    float h = 0;
    const float g = gap(o, Mode::Column);
    bool previous_bar = true;
    for (std::uint32_t c : shown_children(index)) {
      const Object& child = scene_.at(c);
      const bool bar = is_bar(child);
      if (!bar) h += previous_bar ? pad : g;
      h += natural_height(c, bar ? width : inner);
      previous_bar = bar;
    }
    if (!previous_bar) h += pad;
    return h;
  }

  // How many columns a grid takes at `width`: as many as the style asks while every cell is
  // wide enough for what it holds.
  int grid_columns(std::uint32_t index, float width) const {
    const Object& o = scene_.at(index);
    const PanelLayout pl = layout_of(o);
    const float inner = width - 2 * style_number(o, "padding", 0);
    const float g = gap(o, Mode::Grid);
    float need = 0;
    for (std::uint32_t c : shown_children(index)) need = std::max(need, min_width(c));
    int n = pl.columns;
    while (n > 1 && (inner - g * static_cast<float>(n - 1)) / static_cast<float>(n) < need) --n;
    return n;
  }
  std::vector<Cell> grid_cells(std::uint32_t index, float width, float* height) const {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    const float pad = style_number(o, "padding", 0);
    const float g = gap(o, Mode::Grid);
    const int columns = grid_columns(index, width);
    const float inner_w = width - 2 * pad;
    const float cell_w = (inner_w - g * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    std::vector<Cell> cells;
    float y = pad, row_h = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const auto col = static_cast<int>(i % static_cast<std::size_t>(columns));
      if (col == 0 && i > 0) {
        y += row_h + g;
        row_h = 0;
      }
      const float h = cell_height(kids[i], cell_w);
      row_h = std::max(row_h, h);
      cells.push_back({kids[i], {pad + static_cast<float>(col) * (cell_w + g), y, cell_w, h}});
    }
    if (height != nullptr) *height = (kids.empty() ? 0 : y + row_h) + pad;
    return cells;
  }

  float cell_height(std::uint32_t index, float cell_w) const {
    const Object& o = scene_.at(index);
    if (!is_panel(o)) return natural_height(index, cell_w);
    const float content = natural_height(index, cell_w);
    // A card keeps its template's shape while that holds its content; never taller than it.
    if (o.has_rect && o.rect.width > 0)
      return std::max(content, std::min(cell_w * o.rect.height / o.rect.width, o.rect.height));
    if (has_height(o)) return content;
    return std::max(content, cell_w * 0.7f);
  }

  // A row's children side by side when they fit, else on as many lines as they need, each line
  // filling the row. Children keep a fixed `width`; the others share what is left. Labels,
  // buttons and entries sit in the middle of their line at their own height; panels and tabs
  // fill it. `height` gets the row's height (its `height` at least).
  std::vector<Cell> row_cells(std::uint32_t index, float width, float* height) const {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    const float pad = style_number(o, "padding", 0);
    const float vpad = style_number(o, "padding_y", role_of(o) == Role::Card ? pad : 0);
    const float g = gap(o, Mode::Row);
    const float inner = std::max(0.0f, width - 2 * pad);
    const float fixed_h = style_number(o, "height", -1);
    std::vector<float> least(kids.size());
    std::vector<bool> fixed(kids.size());
    float total = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      fixed[i] = style_number(scene_.at(kids[i]), "width", -1) >= 0;
      least[i] = std::min(inner, min_width(kids[i]));
      total += least[i] + (i > 0 ? g : 0);
    }
    // Lines of children: one when all fit, else filled in order.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (total <= inner + 0.01f) {
      lines.push_back({0, kids.size()});
    } else {
      std::size_t from = 0;
      float used = 0;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        const float more = least[i] + (i > from ? g : 0);
        if (i > from && used + more > inner + 0.01f) {
          lines.push_back({from, i});
          from = i;
          used = least[i];
        } else {
          used += more;
        }
      }
      if (from < kids.size()) lines.push_back({from, kids.size()});
    }
    std::vector<Cell> cells;
    float y = vpad;
    for (const auto& line : lines) {
      const std::size_t from = line.first, to = line.second;
      // Widths: on one line, fixed widths stay and the others share the rest; a wrapped line
      // hands its spare width to its shared children (one without any lies at the row's end).
      const bool one_line = lines.size() == 1;
      std::vector<float> w(to - from);
      float taken = g * static_cast<float>(to - from - 1), shares = 0;
      for (std::size_t i = from; i < to; ++i) {
        w[i - from] = fixed[i] ? style_number(scene_.at(kids[i]), "width", 0) : least[i];
        if (!one_line) w[i - from] = least[i];
        taken += w[i - from];
        if (!fixed[i]) ++shares;
      }
      const float spare = inner - taken;
      if (one_line && shares > 0) {
        float share_total = spare;
        for (std::size_t i = from; i < to; ++i)
          if (!fixed[i]) share_total += w[i - from];
        // The shared children split evenly what the fixed ones leave, each at least its minimum.
        std::vector<bool> settled(to - from, false);
        float left = share_total, open = shares;
        for (bool changed = true; changed && open > 0;) {
          changed = false;
          for (std::size_t i = from; i < to; ++i)
            if (!fixed[i] && !settled[i - from] && least[i] > left / open) {
              settled[i - from] = true;
              left -= least[i];
              --open;
              changed = true;
            }
        }
        for (std::size_t i = from; i < to; ++i)
          if (!fixed[i] && !settled[i - from]) w[i - from] = left / open;
      } else if (spare > 0 && shares > 0) {
        for (std::size_t i = from; i < to; ++i)
          if (!fixed[i]) w[i - from] += spare / shares;
      }
      float x = pad + (!one_line && shares == 0 ? std::max(0.0f, spare) : 0);
      float line_h = one_line && fixed_h >= 0 ? fixed_h - 2 * vpad : 0;
      std::vector<float> h(to - from);
      for (std::size_t i = from; i < to; ++i) {
        const Object& child = scene_.at(kids[i]);
        h[i - from] = natural_height(kids[i], w[i - from]);
        if (child.kind == ObjectKind::Button && in_tab_row(child)) h[i - from] = 0;  // tabs fill the bar
        line_h = std::max(line_h, h[i - from]);
      }
      for (std::size_t i = from; i < to; ++i) {
        const Object& child = scene_.at(kids[i]);
        const bool fills = is_panel(child) || (child.kind == ObjectKind::Button && in_tab_row(child));
        const float ch = fills ? line_h : std::min(line_h, h[i - from]);
        cells.push_back({kids[i], {x, y + (line_h - ch) / 2, w[i - from], ch}});
        x += w[i - from] + g;
      }
      y += line_h + g;
    }
    if (height != nullptr) {
      const float content = (lines.empty() ? 0 : y - g) + vpad;
      *height = std::max(fixed_h, content);
    }
    return cells;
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
    p.scroller = scroller_;
    if (!is_panel(o)) {
      const TextLook look = text_look(o);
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
    if (p.visual == Visual::Button) p.tab = in_tab_row(o);
    if (p.visual == Visual::TickerText) {
      p.strip = ticker_strip_item_;
      p.interactive = false;
    }
    const std::size_t me = out_.items.size();
    out_.items.push_back(p);
    if (p.visual == Visual::TickerText) {
      out_.ticker_texts.push_back(me);
      place_ticker_text(out_, me, scene_);
    }
    if (!is_panel(o)) return;

    const std::uint32_t saved_strip = ticker_strip_;
    const std::size_t saved_strip_item = ticker_strip_item_;
    const std::uint32_t saved_scroller = scroller_;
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
      case Mode::Column: place_column(index, me, box, inner_clip, top_level_parent, child_align); break;
      case Mode::Row:
        for (const Cell& c : row_cells(index, box.w, nullptr))
          place(c.child, {box.x + c.box.x, box.y + c.box.y, c.box.w, c.box.h}, inner_clip, false, child_align);
        break;
      case Mode::Grid:
        for (const Cell& c : grid_cells(index, box.w, nullptr))
          place(c.child, {box.x + c.box.x, box.y + c.box.y, c.box.w, c.box.h}, inner_clip, false, child_align);
        break;
      case Mode::Overlay: place_overlay(index, box, inner_clip, o.canvas, child_align); break;
    }
    if (pl.mode != Mode::Overlay)
      for (std::uint32_t c : scene_.at(index).children)
        if (drawable(c) && is_dialog(c)) dialogs_.push_back({c, child_align});
    ticker_strip_ = saved_strip;
    ticker_strip_item_ = saved_strip_item;
    scroller_ = saved_scroller;
  }

  // A dialog is centred over `area` as tall as its content (it scrolls when the screen is
  // shorter), over a scrim that takes the pointer.
  void place_dialog(std::uint32_t index, Box area, Box clip, Align align) {
    const Object& c = scene_.at(index);
    const float w =
        c.has_rect && c.rect.width > 0 ? std::min(c.rect.width, area.w - 32) : std::min(340.0f, area.w - 48);
    const float margin = std::min(24.0f, area.h / 20);
    const float h = std::min(area.h - 2 * margin, natural_height(index, w, false));
    Placed scrim;
    scrim.object = index;
    scrim.visual = Visual::Scrim;
    scrim.box = area;
    scrim.clip = clip;
    scrim.blocks_input = true;
    out_.items.push_back(scrim);
    scroller_ = UINT32_MAX;
    place(index, {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h}, clip, false, align);
  }

  void place_column(std::uint32_t index, std::size_t me, Box box, Box clip, bool top_level, Align align) {
    const Object& o = scene_.at(index);
    const std::vector<std::uint32_t> kids = shown_children(index);
    const float pad = padding(o, top_level);
    const float g = gap(o, Mode::Column);
    const float inner_w = box.w - 2 * pad;

    // First pass: fixed heights and the spacing; the flexible children share what is left, each
    // at least as tall as its own content needs.
    std::vector<float> heights(kids.size(), 0);
    std::vector<bool> flexible(kids.size(), false);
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
    float total = used;
    {
      // Shares go first to the children that need more than an even share.
      std::vector<float> least(kids.size(), 0);
      for (std::size_t i = 0; i < kids.size(); ++i)
        if (flexible[i]) least[i] = minimum_height(kids[i], inner_w);
      std::vector<bool> settled(kids.size(), false);
      float left = std::max(0.0f, box.h - used);
      int open = flex_count;
      for (bool changed = true; changed && open > 0;) {
        changed = false;
        for (std::size_t i = 0; i < kids.size(); ++i)
          if (flexible[i] && !settled[i] && least[i] > left / static_cast<float>(open)) {
            settled[i] = true;
            heights[i] = least[i];
            left = std::max(0.0f, left - least[i]);
            --open;
            changed = true;
          }
      }
      for (std::size_t i = 0; i < kids.size(); ++i) {
        if (!flexible[i]) continue;
        if (!settled[i]) heights[i] = std::max(least[i], left / static_cast<float>(open));
        total += heights[i];
      }
    }

    // Content taller than the box scrolls, with room after its last line.
    float offset = 0;
    if (total > box.h + 0.5f && !o.canvas) {
      Placed& self = out_.items[me];
      self.content_h = total + kScrollEndRoom;
      const float asked = inputs_.scroll != nullptr && inputs_.scroll->contains(index) ? inputs_.scroll->at(index) : 0;
      offset = std::clamp(asked, 0.0f, self.content_h - box.h);
      self.scrolled = offset;
      scroller_ = static_cast<std::uint32_t>(me);
    }

    // A card with room to spare centres its content.
    float y = box.y - offset;
    if (flex_count == 0 && role_of(o) == Role::Card) {
      float content = 0;
      for (float h : heights) content += h;
      content += g * static_cast<float>(kids.empty() ? 0 : kids.size() - 1);
      y = box.y + std::max(0.0f, (box.h - content) / 2) - pad;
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

  // The least a flexible child takes: a document its text up to a readable height, a panel its
  // `min_height` when it has one (it then scrolls what it holds), else all its content.
  float minimum_height(std::uint32_t index, float width) const {
    const Object& o = scene_.at(index);
    if (o.kind == ObjectKind::Label) return document_height(o, width);
    const float least = style_number(o, "min_height", -1);
    if (least >= 0) return least;
    return natural_height(index, width);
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

  // Read only, and through a const reference: the scene's mutable at() counts as a change of the
  // object (its text and every world map and visibility made again after it).
  const Scene& scene_;
  const TextMetrics& metrics_;
  const LayoutInputs& inputs_;
  Layout& out_;
  Box viewport_;
  std::vector<std::pair<std::uint32_t, Align>> dialogs_;  // met while placing, placed last
  std::uint32_t ticker_strip_ = UINT32_MAX;
  std::size_t ticker_strip_item_ = SIZE_MAX;
  std::uint32_t scroller_ = UINT32_MAX;  // the item of the panel that scrolls what is placed now
  // What the pass found of its objects' sizes; nothing a pass looks at changes during it.
  mutable std::unordered_map<std::uint32_t, float> min_widths_;
  mutable std::unordered_map<std::uint64_t, float> heights_;  // by object, top level and width

 public:
  static void place_ticker_text(Layout& layout, std::size_t item, const Scene& scene);
};

// The strip shows a window onto the world: the text's offset from the strip's world position,
// in the strip's own units, gives its place inside the strip's box (world y grows upwards).
void Builder::place_ticker_text(Layout& layout, std::size_t item, const Scene& scene) {
  Placed& text = layout.items[item];
  const Placed& strip = layout.items[text.strip];
  if (!scene.alive(text.object) || !scene.alive(strip.object)) return;
  const Object& strip_object = scene.at(strip.object);
  const Object& text_object = scene.at(text.object);
  // Across, the strip's world spans its box (the run crosses a wide screen in the same time);
  // up and down, the text keeps its place in the strip's height.
  const float k = strip_object.has_rect && strip_object.rect.width > 0 ? strip.box.w / strip_object.rect.width : 1.0f;
  const float ky = strip_object.has_rect && strip_object.rect.height > 0 ? strip.box.h / strip_object.rect.height : k;
  const platform::Vec3 origin = scene.world_affine(strip.object).apply({strip_object.rect.x, strip_object.rect.y, 0});
  const platform::Vec3 at = scene.world_affine(text.object).apply({text_object.rect.x, text_object.rect.y, 0});
  const float w = text_object.rect.width * k, h = text_object.rect.height * ky;
  text.box = {strip.box.x + (at.x - origin.x) * k, strip.box.bottom() - (at.y - origin.y) * ky - h, w, h};
  text.clip = strip.box.intersect(strip.clip);
}

}  // namespace

Layout lay_out(Scene& scene, Box viewport, const TextMetrics& metrics, const LayoutInputs& inputs) {
  Layout layout;
  Builder builder(scene, metrics, inputs, layout);
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    if (!scene.alive(i)) continue;
    const Object& o = std::as_const(scene).at(i);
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
