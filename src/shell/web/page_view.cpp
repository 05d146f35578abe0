#include "shell/web/page_view.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/layout/look.h"
#include "shell/web/view_json.h"

namespace shell::web {

using layout::Placed;
using layout::Visual;

namespace {

const char* visual_name(Visual v) {
  switch (v) {
    case Visual::Panel: return "panel";
    case Visual::Card: return "card";
    case Visual::Scrim: return "scrim";
    case Visual::Label: return "label";
    case Visual::Document: return "document";
    case Visual::Entry: return "entry";
    case Visual::Button: return "button";
    case Visual::PurchaseButton: return "purchase";
    case Visual::TickerStrip: return "strip";
    case Visual::TickerText: return "ticker";
  }
  return "panel";
}

std::string css(const layout::Color& c) {
  char out[32];
  std::snprintf(out, sizeof out, "rgba(%u,%u,%u,%.3f)", c.r, c.g, c.b, c.a / 255.0);
  return out;
}

const char* family_name(layout::FontFamily f) {
  switch (f) {
    case layout::FontFamily::Sans: return "sans";
    case layout::FontFamily::SansBold: return "bold";
    case layout::FontFamily::Mono: return "mono";
  }
  return "sans";
}

const char* align_name(layout::Align a) {
  switch (a) {
    case layout::Align::Left: return "left";
    case layout::Align::Center: return "center";
    case layout::Align::Right: return "right";
  }
  return "left";
}

}  // namespace

std::string palette_css() {
  namespace p = layout::palette;
  const std::pair<const char*, layout::Color> colours[] = {
      {"backdrop", p::kBackdrop}, {"canvas", p::kCanvas}, {"surface", p::kSurface},    {"raised", p::kSurfaceRaised},
      {"outline", p::kOutline},   {"text", p::kText},     {"muted", p::kTextMuted},    {"faint", p::kTextFaint},
      {"well", p::kEntryFill},    {"accent", p::kAccent}, {"on-accent", p::kOnAccent}, {"focus", p::kFocus},
      {"scrim", p::kScrim},       {"danger", p::kDanger}};
  std::string out;
  for (const auto& [name, colour] : colours) out += std::string("--") + name + ": " + css(colour) + "; ";
  return out;
}

std::string PageView::update(platform::Scene& scene, const platform::PurchaseService* purchases, float width,
                             float height) {
  const layout::Redraw redraw = planner_.after_frame(scene);
  const bool resized = width != width_ || height != height_;
  // Prices arrive when the store answers, which moves nothing else in the scene.
  std::string prices;
  if (purchases != nullptr)
    for (const Placed& p : layout_.items)
      if (p.visual == Visual::PurchaseButton && scene.alive(p.object))
        if (const platform::Product* product = purchases->product(std::as_const(scene).at(p.object).purchase.product))
          prices += product->price + '\n';
  const bool repriced = prices != prices_;
  prices_ = std::move(prices);
  if (redraw == layout::Redraw::Full || resized || repriced) {
    width_ = width;
    height_ = height;
    layout_ = layout::lay_out(scene, {0, 0, width, height}, metrics_, {.purchases = purchases});
    return full(scene, purchases);
  }
  if (redraw == layout::Redraw::Tickers) layout::update_ticker_texts(layout_, scene);
  return {};
}

std::string PageView::full(platform::Scene& scene, const platform::PurchaseService* purchases) {
  // Read through a const reference: the scene's mutable at() counts as a change of the object.
  const platform::Scene& read = scene;
  std::set<std::uint32_t> placed;
  for (const Placed& p : layout_.items)
    if (p.visual != Visual::Scrim) placed.insert(p.object);
  const auto descends = [&read](std::uint32_t object, std::uint32_t ancestor) {
    for (std::uint32_t a = object; a != UINT32_MAX && read.alive(a); a = read.at(a).parent)
      if (a == ancestor) return true;
    return false;
  };
  // An object that something drawn later and taking the pointer hides entirely (a panel stacked
  // over it, a dialog's scrim) is out of reach: the page makes it inert, so neither a tap, the
  // keyboard's focus nor a screen reader finds it, as a person sees nothing of it.
  // What lies in a scrolling panel counts where the panel shows it: its panel's view, which
  // only what scrolls with it does not cover.
  const auto moves_with = [this](const Placed& q, std::uint32_t scroller) {
    if (scroller == UINT32_MAX) return false;
    for (std::uint32_t s = q.scroller; s != UINT32_MAX; s = layout_.items[s].scroller)
      if (s == scroller) return true;
    return false;
  };
  const auto covered = [&](std::size_t index) {
    const Placed& p = layout_.items[index];
    const Placed& shown = p.scroller != UINT32_MAX ? layout_.items[p.scroller] : p;
    const layout::Box mine = shown.box.intersect(shown.clip);
    for (std::size_t later = index + 1; later < layout_.items.size(); ++later) {
      const Placed& q = layout_.items[later];
      if (!q.blocks_input || descends(q.object, p.object) || moves_with(q, p.scroller)) continue;
      const layout::Box over = q.box.intersect(q.clip);
      if (over.x <= mine.x && over.y <= mine.y && over.right() >= mine.right() && over.bottom() >= mine.bottom())
        return true;
    }
    return false;
  };
  std::vector<ShownItem> items;
  items.reserve(layout_.items.size());
  std::map<std::uint32_t, std::string> held;  // the documents' bodies, as the page will hold them
  for (std::size_t index = 0; index < layout_.items.size(); ++index) {
    const Placed& p = layout_.items[index];
    if (!scene.alive(p.object)) continue;
    const platform::Object& o = read.at(p.object);
    const bool dialog = layout::style_of(o, "placement") == "dialog";
    // The element it lies in: the nearest placed ancestor. Dialogs and their scrims lie over the
    // whole screen, so they are the page's own.
    std::uint32_t parent = UINT32_MAX;
    if (!dialog && p.visual != Visual::Scrim)
      for (std::uint32_t a = o.parent; a != UINT32_MAX && read.alive(a); a = read.at(a).parent)
        if (placed.contains(a)) {
          parent = a;
          break;
        }
    const bool scrim = p.visual == Visual::Scrim;
    const std::string_view role = scrim ? std::string_view() : layout::style_of(o, "role");
    ShownItem& shown = items.emplace_back();
    shown.id = p.object;
    shown.parent = parent;
    shown.visual = p.visual;
    shown.box = p.box;
    shown.element = std::to_string(p.object) + ' ' + visual_name(p.visual) + ' ' + std::to_string(parent) +
                    (dialog && !scrim ? " 1 " : " 0 ") + std::string(role);
    const auto add_box = [&p](JsonObject& item) {
      std::string& box = item.add_raw("box");
      box += '[';
      for (const float edge : {p.box.x, p.box.y, p.box.w, p.box.h}) {
        if (box.back() != '[') box += ',';
        append_json_number(box, edge);
      }
      box += ']';
    };
    if (!scrim && p.visual != Visual::Entry) {
      // An entry is never left as it is: what was typed since may differ from the app's text.
      JsonObject item(shown.unchanged);
      item.add("id", p.object);
      item.add("v", visual_name(p.visual));
      add_box(item);
      if (parent != UINT32_MAX) item.add("parent", parent);
      if (dialog) item.add("dialog", true);
      if (!role.empty()) item.add("role", role);
      item.add("unchanged", true);
    }
    JsonObject item(shown.text);
    item.add("id", p.object);
    item.add("v", visual_name(p.visual));
    item.add("name", o.name);
    add_box(item);
    item.add("align", align_name(p.align));
    if (parent != UINT32_MAX) item.add("parent", parent);
    if (scrim) continue;
    if (dialog) item.add("dialog", true);
    if (covered(index)) item.add("covered", true);
    if (p.tab) {
      item.add("tab", true);
      item.add("selected", layout::tab_selected(scene, o));
    }
    if (!role.empty()) item.add("role", role);
    if (auto surface = layout::surface_of(scene, p.object)) item.add("bg", css(*surface));
    if (layout::style_of(o, "art") == "coin") {
      // The coin is as large as its box allows, up to its `art_size`, as the window draws it.
      item.add("art_size", double{std::min({p.box.w, p.box.h, layout::style_number(o, "art_size", 1e9f)})});
    }
    const float radius = layout::style_number(o, "radius", -1);
    if (radius >= 0) item.add("radius", double{radius});
    if (p.scrolls()) item.add("scroll", double{p.content_h});
    for (const char* key : {"art", "icon", "hint", "keyboard", "caption", "overflow", "enter", "autocomplete",
                            "labelled_by", "described_by", "live", "animate"}) {
      const std::string_view value = layout::style_of(o, key);
      if (!value.empty()) item.add(key, value);
    }
    if (layout::shows_error(o)) item.add("error", true);
    if (o.kind != platform::ObjectKind::Panel && o.kind != platform::ObjectKind::Template) {
      const layout::TextLook look = layout::text_look(o);
      item.add("font", family_name(look.font.family));
      item.add("size", double(look.font.size));
      item.add("color", css(look.color));
      if (p.visual != Visual::Document) item.add("text", o.text);
    }
    if (p.visual == Visual::Document) {
      layout::DocumentParts parts = layout::document_parts(o.text);
      item.add("title", parts.title);
      // A body the page holds already is not sent again: a document of megabytes would otherwise
      // go through the view, and the page's parse, at every change of the screen.
      // A long body goes to the page as bytes it copies out of memory itself (body()): through
      // the JSON it took the page's task 100 ms more for 4 MiB.
      if (auto it = bodies_.find(p.object); it != bodies_.end() && it->second == parts.body) {
        item.add("body_held", true);
        held.emplace(p.object, std::move(it->second));
      } else {
        if (parts.body.size() > kLongBody) {
          item.add("body_bytes", static_cast<std::uint32_t>(parts.body.size()));
          // Another body of the same length is another item.
          item.add("body_serial", static_cast<double>(++body_serial_));
        } else {
          item.add("body", parts.body);
        }
        held.emplace(p.object, parts.body);
      }
    }
    if (p.visual == Visual::PurchaseButton) {
      const platform::Product* product = purchases != nullptr ? purchases->product(o.purchase.product) : nullptr;
      item.add("title", !o.text.empty() ? std::string_view(o.text)
                                        : (product != nullptr ? std::string_view(product->title)
                                                              : std::string_view(o.purchase.product)));
      if (product != nullptr) item.add("price", product->price);
    }
  }
  bodies_ = std::move(held);
  return changes(std::move(items));
}

// The whole view when the page's tree of elements must change, else only the items that differ
// from what the page shows: a changed text is then set in place, and nothing else is laid out.
// Items are compared by their text as the page would get it, never as a tree of values.
std::string PageView::changes(std::vector<ShownItem> items) {
  bool same_tree = shown_valid_ && shown_.size() == items.size();
  for (std::size_t i = 0; same_tree && i < items.size(); ++i) same_tree = shown_[i].element == items[i].element;
  std::string out;
  const auto list = [&out](std::string_view name) {
    out += "{\"";
    out += name;
    out += "\":[";
  };
  if (!same_tree) {
    // An element the page shows as the item has it, placed in a parent that stays where it was,
    // is only nested again: the page sets nothing of it.
    std::map<std::pair<std::uint32_t, layout::Visual>, const ShownItem*> before;
    std::map<std::uint32_t, layout::Box> boxes_before, boxes;
    for (const ShownItem& item : shown_) {
      before.emplace(std::pair(item.id, item.visual), &item);
      if (item.visual != Visual::Scrim) boxes_before[item.id] = item.box;
    }
    for (const ShownItem& item : items)
      if (item.visual != Visual::Scrim) boxes[item.id] = item.box;
    const auto same_box = [](const layout::Box& a, const layout::Box& b) {
      return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    const auto unchanged = [&](const ShownItem& item) {
      if (item.unchanged.empty()) return false;
      const auto it = before.find(std::pair(item.id, item.visual));
      if (it == before.end() || it->second->text != item.text) return false;
      if (item.parent == UINT32_MAX) return true;
      const auto was = boxes_before.find(item.parent);
      const auto is = boxes.find(item.parent);
      return was != boxes_before.end() && is != boxes.end() && same_box(was->second, is->second);
    };
    std::size_t size = 16;
    for (const ShownItem& item : items) size += item.text.size() + 1;
    out.reserve(size);
    list("full");
    for (const ShownItem& item : items) {
      if (out.back() != '[') out += ',';
      out += unchanged(item) ? item.unchanged : item.text;
    }
    out += "]}";
  } else {
    // An element is placed relative to its parent's, so one whose parent moved is placed again.
    std::set<std::uint32_t> moved;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ShownItem& item = items[i];
      const ShownItem& before = shown_[i];
      const bool parent_moved = item.parent != UINT32_MAX && moved.contains(item.parent);
      if (item.box.x != before.box.x || item.box.y != before.box.y || item.box.w != before.box.w ||
          item.box.h != before.box.h)
        moved.insert(item.id);
      if (!parent_moved && item.text == before.text) continue;
      if (out.empty()) list("changed");
      else out += ',';
      out += item.text;
    }
    if (!out.empty()) out += "]}";
  }
  shown_ = std::move(items);
  shown_valid_ = true;
  return out;
}

PageView::TickerPlace PageView::ticker_place(std::size_t i) const {
  const Placed& p = layout_.items[layout_.ticker_texts[i]];
  return {p.object, p.box.x, p.box.y};
}

}  // namespace shell::web
