/*
 * Paints the laid-out scene into the current ImGui window's draw list, back to front in the order
 * of the layout's items, and can later shift the ticker text it drew without painting again.
 * paint() resets the per-paint records, then hands each visible item to the method for its visual;
 * these all draw through dl_, so paint() needs an open ImGui window. Entries add what was typed to
 * edits_. ticker_text() notes which vertices belong to each line, and ticker_change() and
 * move_tickers() depend on those notes. Wrapped documents, scroll offsets and entry buffers are
 * kept per object from one paint to the next.
 */
#include "shell/window/scene_painter.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "shell/window/art.h"
#include "shell/window/draw_kit.h"

namespace shell::window {

using platform::Object;

// An item is skipped when its object has died or its box lies wholly outside its clip. A ticker
// skipped this way leaves no record, which makes a later move_tickers() return false. edits_ is
// not cleared here, so edits add up over paints until something else empties it.
void ScenePainter::paint(platform::Scene& scene, const Layout& layout, const View& view, const PaintState& state) {
  dl_ = ImGui::GetWindowDrawList();
  tickers_.clear();
  editing_.reset();
  // Must come before the items: entry() then finds its field inactive and reloads the buffer from
  // the scene's text in this same paint.
  if (state.release_entry && ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
  for (const Placed& p : layout.items) {
    if (!scene.alive(p.object)) continue;
    const Box box = view.to_px(p.box);
    const Box clip = view.to_px(p.clip);
    if (box.intersect(clip).empty()) continue;
    // The false replaces the current clip rectangle instead of intersecting with it, so the item's
    // own clip is the whole limit.
    dl_->PushClipRect(draw::tl(clip), draw::br(clip), false);
    switch (p.visual) {
      case Visual::Panel: panel(scene, p, box); break;
      case Visual::TickerStrip: panel(scene, p, box); break;
      case Visual::Card: card(scene, p, box); break;
      case Visual::Scrim: draw::fill(dl_, box, palette::kScrim); break;
      case Visual::Label: label(scene, p, box); break;
      case Visual::Document: document(scene, p, box, view); break;
      case Visual::Entry: entry(scene, p, box, view, state); break;
      case Visual::Button: button(scene, p, box, view, state); break;
      case Visual::PurchaseButton: purchase_button(scene, p, box, view, state); break;
      case Visual::TickerText: ticker_text(scene, p, box); break;
    }
    // Drawn straight after its item, so items later in the layout can still cover the ring.
    if (state.focus_visible && state.focused == p.object && p.interactive && !layout.items.empty()) {
      const float r = (p.visual == Visual::PurchaseButton ? metrics::kCardRadius : metrics::kRadius) * view.scale;
      // The first item is the canvas: the phone's screen, which the ring never leaves.
      const Box screen = view.to_px(layout.items.front().box);
      // The item's own clip is still in force and would cut a ring that lies around the box, so
      // the whole screen replaces it for this one outline.
      dl_->PushClipRect(draw::tl(screen), draw::br(screen), false);
      draw::outline(dl_, view.to_px(focus_ring_box(p.box, layout.items.front().box, 3)), palette::kFocus,
                    r + 3 * view.scale, 2 * view.scale);
      dl_->PopClipRect();
    }
    dl_->PopClipRect();
  }
}

// No view is passed, so the scale is recovered from the two widths: a panel 200 wide in the layout
// and 300 pixels on screen gives 1.5. The max() avoids a division by zero for an empty width.
void ScenePainter::panel(platform::Scene& scene, const Placed& p, const Box& box) {
  const Object& o = scene.at(p.object);
  const float scale = box.w / std::max(1.0f, p.box.w);
  if (auto bg = style_color(o, "background")) draw::fill(dl_, box, *bg, style_number(o, "radius", 0) * scale);
  if (style_of(o, "art") == "coin") {
    // The coin is a centred square with the smallest of the three sides. In a 300 by 200 pixel box
    // at scale 1.5, an art_size of 100 gives 150, placed 75 from the left and 25 from the top.
    // Without an art_size the huge default never wins and the box decides.
    const float size = std::min({box.w, box.h, style_number(o, "art_size", 1e9f) * scale});
    // Its letters only where they are large enough to read; a small coin is a picture.
    const FontSpec letters = coin_font(size / scale);
    art::coin(dl_, {box.x + (box.w - size) / 2, box.y + (box.h - size) / 2, size, size},
              letters.size >= 12 ? fonts_.font(letters) : nullptr);
  }
}

// A "dialog" placement changes only the default corner radius and adds a shadow; a "radius" style
// overrides either default.
void ScenePainter::card(platform::Scene& scene, const Placed& p, const Box& box) {
  const Object& o = scene.at(p.object);
  const bool dialog = style_of(o, "placement") == "dialog";
  const float scale = box.w / std::max(1.0f, p.box.w);
  const float r = style_number(o, "radius", dialog ? metrics::kDialogRadius : metrics::kCardRadius) * scale;
  const Color bg = surface_of(scene, p.object).value_or(palette::kSurface);
  // The shadow goes first so that the card's fill covers the part beneath it.
  if (dialog) draw::shadow(dl_, box, r, 18 * scale);
  draw::fill(dl_, box, bg, r);
  // A lighter top edge and a hairline outline lift the card off the page.
  draw::fill(dl_, {box.x + r, box.y, box.w - 2 * r, std::max(1.0f, scale)}, bg.mix({255, 255, 255, 255}, 0.18f));
  // The lower limit of one pixel keeps the hairline visible when the scale is below 1.
  draw::outline(dl_, box, palette::kOutline.with_alpha(150), r, std::max(1.0f, scale));
}

void ScenePainter::label(platform::Scene& scene, const Placed& p, const Box& box) {
  const Object& o = scene.at(p.object);
  if (o.text.empty()) return;
  const TextLook look = text_look(o);
  ImFont* font = fonts_.font(look.font);
  // Tested before the error case, so a label with this style shows no warning mark even when it
  // holds an error.
  if (style_of(o, "overflow") == "ellipsis") {
    draw::text(dl_, font, look.color, box, draw::ellipsize(font, o.text, box.w), p.align, false);
    return;
  }
  if (shows_error(o)) {
    // A warning mark before the text: the colour is not the only sign of a refusal.
    const float d = font->FontSize;
    // The mark sits in a square one font size wide at the top left, beside the first line. With a
    // font of 20 pixels the circle has its centre at 10, 10 and a radius of 9, and the text starts
    // 28 pixels in, in a box narrower by the same 28.
    const ImVec2 centre{box.x + d / 2, box.y + d / 2};
    dl_->AddCircleFilled(centre, d * 0.45f, draw::col(look.color));
    const ImVec2 mark = font->CalcTextSizeA(d, FLT_MAX, 0, "!");
    dl_->AddText(font, d, {centre.x - mark.x / 2, centre.y - mark.y / 2}, draw::col(palette::kOnAccent), "!");
    draw::text(dl_, font, look.color, {box.x + d * 1.4f, box.y, box.w - d * 1.4f, box.h}, o.text, p.align, true);
    return;
  }
  draw::text(dl_, font, look.color, box, o.text, p.align, true);
}

// Shows a title and body that scroll inside a padded box. The wrapped lines come from a cache, the
// stored scroll offset is corrected to the present text and size, and then only the part in view
// is drawn.
void ScenePainter::document(platform::Scene& scene, const Placed& p, const Box& box, const View& view) {
  const Object& o = scene.at(p.object);
  const TextLook look = text_look(o);
  const float s = view.scale;
  draw::fill(dl_, box, surface_of(scene, p.object).value_or(palette::kSurface), metrics::kRadius * s);
  const Box content = box.inset(metrics::kDocumentPadding * s, metrics::kDocumentPadding * s);
  if (content.empty()) return;
  ImFont* font = fonts_.font(look.font);
  ImFont* heading = fonts_.font({FontFamily::SansBold, 18});
  const float gap = 4 * s;
  const float width = content.w - 6 * s;
  const DocumentParts parts = document_parts(o.text);
  WrappedDocument& w = wrapped_[p.object];
  // Wrapping a long text in every paint would be wasteful, so it is redone only when something it
  // depends on has changed. The build count is compared too, because an unchanged font pointer
  // alone does not show that the fonts were not built anew.
  if (w.text != o.text || w.font != font || w.heading != heading || w.fonts != fonts_.builds() || w.width != width)
    w = {o.text,
         font,
         heading,
         fonts_.builds(),
         width,
         draw::wrap_lines(heading, width, parts.title, true),
         draw::wrap_lines(font, width, parts.body, true)};
  // Ten logical pixels separate a title from the body. At scale 1, two title lines of 18 take 46
  // pixels; 100 body lines of 15 with a gap of 4 add 1900, so the full height is 1946.
  const float title_h = parts.title.empty() ? 0 : static_cast<float>(w.title.size()) * heading->FontSize + 10 * s;
  const float pitch = font->FontSize + gap;
  const float full = title_h + static_cast<float>(w.body.size()) * pitch;
  // Kept in logical pixels, so a change of scale does not move the reader's place. It is a
  // reference: the clamp below writes back, which matters when the text has become shorter or the
  // box taller since the last scroll.
  float& offset = scroll_[p.object];
  const float max_offset = std::max(0.0f, full - content.h) / s;
  offset = std::clamp(offset, 0.0f, max_offset);
  dl_->PushClipRect(draw::tl(content), draw::br(content), true);
  const float top = content.y - offset * s;
  draw::lines(dl_, heading, palette::kText, content.x, top, parts.title, w.title, 0, w.title.size(), heading->FontSize);
  // Only the lines in view, of a body of any length.
  const float body = top + title_h;
  // With a pitch of 20, the content from 100 to 300 and the body starting at 50, first is 2 and
  // last is 13, so the range passed is 2 to 14. Negative values are raised to 0 before the cast,
  // since converting a negative float to an unsigned type is undefined. The end can exceed the
  // number of lines when the text is short.
  const float first = std::floor((content.y - body) / pitch), last = std::ceil((content.bottom() - body) / pitch);
  draw::lines(dl_, font, look.color, content.x, body, parts.body, w.body,
              static_cast<std::size_t>(std::max(0.0f, first)), static_cast<std::size_t>(std::max(0.0f, last + 1)),
              pitch);
  dl_->PopClipRect();
  if (max_offset > 0) {
    // A thin thumb tells that there is more, and how much.
    const float track = content.h;
    // The thumb's share of the track is the visible share of the text, but at least 24 logical
    // pixels: 500 visible of 2000 gives 125. At half the maximum offset it stands halfway along
    // the remaining 375.
    const float thumb = std::max(24 * s, track * content.h / full);
    const float y = content.y + (track - thumb) * (offset / max_offset);
    draw::fill(dl_, {box.right() - 6 * s, y, 3 * s, thumb}, palette::kTextFaint.with_alpha(150), 1.5f * s);
  }
}

// ImGui supplies only the editing; the frame and outline are drawn here and the widget's own
// background is made transparent.
void ScenePainter::entry(platform::Scene& scene, const Placed& p, const Box& box, const View& view,
                         const PaintState& state) {
  const Object& o = scene.at(p.object);
  const TextLook look = text_look(o);
  const float s = view.scale;
  ImFont* font = fonts_.font(look.font);
  ImGui::PushID(static_cast<int>(p.object));
  // Computed under the pushed object id and with the same label as the input widget below, so it
  // equals that widget's id. Changing one label without the other would make every entry look
  // inactive and overwrite the text being typed.
  const ImGuiID id = ImGui::GetID("##entry");
  const bool active = ImGui::GetActiveID() == id;
  std::string& buffer = buffers_[p.object];
  // While a person edits, the text they type is the truth; otherwise the scene's.
  if (!active) buffer = o.text;
  const bool hot = active || (state.focus_visible && state.focused == p.object);
  draw::fill(dl_, box, palette::kEntryFill, 10 * s);
  draw::outline(dl_, box, hot ? palette::kFocus : palette::kOutline, 10 * s, (hot ? 2.0f : 1.0f) * s);
  const float pad_x = 14 * s;
  ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, draw::col(look.color));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, draw::col(palette::kTextFaint));
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, draw::col(palette::kFocus.with_alpha(110)));
  // Without padding the widget is just as tall as its text, so the cursor position below places
  // the text itself: a 16 pixel font in a 48 pixel box starts 16 down.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::SetCursorScreenPos({box.x + pad_x, std::round(box.y + (box.h - font->FontSize) / 2)});
  ImGui::SetNextItemWidth(box.w - 2 * pad_x);
  // ImGui applies this to the next widget submitted, so nothing may come between it and the input.
  if (state.activate_entry == p.object) ImGui::SetKeyboardFocusHere();
  // ImGui needs a zero-terminated hint, which a string view does not promise.
  const std::string hint(style_of(o, "hint"));
  // Every character typed is kept, the "keyboard" style included: on a phone it only picks the
  // keyboard shown, and the app's own parse refuses what is not a number, as the person sees.
  if (ImGui::InputTextWithHint("##entry", hint.c_str(), &buffer)) edits_.push_back({p.object, buffer});
  if (ImGui::IsItemActive()) editing_ = p.object;
  // The counts must match the two variables and four colours pushed above, or the styles leak into
  // whatever is drawn next.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(4);
  ImGui::PopFont();
  ImGui::PopID();
}

void ScenePainter::button(platform::Scene& scene, const Placed& p, const Box& box, const View& view,
                          const PaintState& state) {
  const Object& o = scene.at(p.object);
  TextLook look = text_look(o);
  const float s = view.scale;
  const bool hovered = state.hovered == p.object;
  // A press counts only while the pointer is still over the button, so sliding off it shows the
  // button released.
  const bool pressed = state.pressed == p.object && hovered;
  ImFont* font = fonts_.font(look.font);
  if (p.tab) {
    const bool on = tab_selected(scene, o);
    if (hovered)
      draw::fill(dl_, box.inset(4 * s, 6 * s), Color{255, 255, 255, static_cast<std::uint8_t>(pressed ? 26 : 14)},
                 10 * s);
    look.color = on ? palette::kAccent : palette::kTextMuted;
    const std::string_view icon = style_of(o, "icon");
    if (!icon.empty()) {
      // Icon over a small label, as a phone's bottom navigation.
      ImFont* small = fonts_.font({FontFamily::SansBold, 12});
      const float icon_size = 22 * s;
      // Icon and label are centred as one block: at scale 1 with a 12 pixel label it is 38 tall
      // and starts 9 below the top of a 56 pixel tab.
      const float block = icon_size + 4 * s + small->FontSize;
      const float top = box.y + (box.h - block) / 2;
      art::icon(dl_, icon, {box.x + (box.w - icon_size) / 2, top, icon_size, icon_size}, look.color, 1.8f * s);
      draw::text(dl_, small, look.color, {box.x, top + icon_size + 4 * s, box.w, small->FontSize}, o.text,
                 Align::Center, false);
      if (on) draw::fill(dl_, {box.x + (box.w - 28 * s) / 2, box.y + 3 * s, 28 * s, 3 * s}, palette::kAccent, 1.5f * s);
      return;
    }
    const float th = draw::text_height(font, box.w - 8 * s, o.text, true);
    draw::text(dl_, font, look.color, {box.x + 4 * s, box.y + (box.h - th) / 2, box.w - 8 * s, th}, o.text,
               Align::Center, true);
    if (on) {
      // Never more than a third of the tab, so a tab 60 pixels wide at scale 1 gets a mark of 20
      // instead of 28.
      const float w = std::min(28 * s, box.w / 3);
      draw::fill(dl_, {box.x + (box.w - w) / 2, box.bottom() - 9 * s, w, 3 * s}, palette::kAccent, 1.5f * s);
    }
    return;
  }
  const Role role = role_of(o);
  Color bg = surface_of(scene, p.object).value_or(palette::kSurfaceRaised);
  if (pressed) bg = bg.mix({0, 0, 0, 255}, 0.18f);
  else if (hovered) bg = bg.mix({255, 255, 255, 255}, 0.10f);
  // A box taller than 52 logical pixels gets a 48 pixel face in its middle, and the rest of the
  // box stays unpainted: at scale 1 a height of 60 leaves 6 above and below. Up to 52 the face
  // fills the box.
  const Box face = box.h > 52 * s ? Box{box.x, box.y + (box.h - 48 * s) / 2, box.w, 48 * s} : box;
  draw::fill(dl_, face, bg, metrics::kRadius * s);
  if (role != Role::Primary) draw::outline(dl_, face, palette::kOutline.with_alpha(140), metrics::kRadius * s, s);
  // Measured with the same width it is drawn in, so that a label wrapped over several lines is
  // still centred.
  const float th = draw::text_height(font, face.w - 16 * s, o.text, true);
  draw::text(dl_, font, look.color, {face.x + 8 * s, face.y + (face.h - th) / 2, face.w - 16 * s, th}, o.text,
             Align::Center, true);
}

void ScenePainter::purchase_button(platform::Scene& scene, const Placed& p, const Box& box, const View& view,
                                   const PaintState& state) {
  const Object& o = scene.at(p.object);
  const float s = view.scale;
  const platform::Product* product = purchases_ != nullptr ? purchases_->product(o.purchase.product) : nullptr;
  // The object's own text wins, then the product's title, then the product's id, so the button has
  // a name even without a purchase service or a known product. In that case the price is empty and
  // no pill is drawn.
  const std::string title = !o.text.empty() ? o.text : (product != nullptr ? product->title : o.purchase.product);
  const std::string price = product != nullptr ? product->price : std::string();
  const bool hovered = state.hovered == p.object;
  const bool pressed = state.pressed == p.object && hovered;
  Color bg = surface_of(scene, p.object).value_or(palette::kSurface);
  if (pressed) bg = bg.mix({0, 0, 0, 255}, 0.18f);
  else if (hovered) bg = bg.mix({255, 255, 255, 255}, 0.06f);
  draw::fill(dl_, box, bg, metrics::kCardRadius * s);
  draw::outline(dl_, box, palette::kOutline.with_alpha(160), metrics::kCardRadius * s, s);

  ImFont* bold = fonts_.font({FontFamily::SansBold, 16});
  ImFont* small = fonts_.font({FontFamily::Sans, 13});
  const float pad = 16 * s;
  float price_w = 0;
  if (!price.empty()) {
    price_w = bold->CalcTextSizeA(bold->FontSize, FLT_MAX, 0, price.c_str()).x + 24 * s;
    const Box pill{box.right() - pad - price_w, box.y + (box.h - 34 * s) / 2, price_w, 34 * s};
    draw::fill(dl_, pill, palette::kAccent, 17 * s);
    draw::text(dl_, bold, palette::kOnAccent, {pill.x, pill.y + (pill.h - bold->FontSize) / 2, pill.w, bold->FontSize},
               price, Align::Center, false);
  }
  const std::string_view caption = style_of(o, "caption");
  // What is left beside the pill: a box of 300 with a price text of 40 at scale 1 has a pill of
  // 64, which leaves 300 - 32 - 64 - 8 = 196.
  const float text_w = box.w - 2 * pad - price_w - 8 * s;
  const float block = bold->FontSize + (caption.empty() ? 0 : small->FontSize + 4 * s);
  const float y = box.y + (box.h - block) / 2;
  // A long title is cut here instead of running under the pill. In the example above the clip ends
  // at 212 and the pill starts at 220. The true keeps the item's own clip in force as well.
  dl_->PushClipRect({box.x, box.y}, {box.x + pad + text_w, box.bottom()}, true);
  draw::text(dl_, bold, palette::kText, {box.x + pad, y, text_w, bold->FontSize}, title, Align::Left, false);
  if (!caption.empty())
    draw::text(dl_, small, palette::kTextFaint, {box.x + pad, y + bold->FontSize + 4 * s, text_w, small->FontSize},
               caption, Align::Left, false);
  dl_->PopClipRect();
}

namespace {

// Where a ticker's text starts, in whole pixels. Painting, measuring a change and moving all use
// it, so their positions agree and each move is by whole pixels.
ImVec2 ticker_pen(const Box& box, const ImFont* font) {
  return {std::round(box.x), std::round(box.y + (box.h - font->FontSize) / 2)};
}

}  // namespace

void ScenePainter::ticker_text(platform::Scene& scene, const Placed& p, const Box& box) {
  const Object& o = scene.at(p.object);
  const TextLook look = text_look(o);
  ImFont* font = fonts_.font(look.font);
  const ImVec2 pen = ticker_pen(box, font);
  // Every glyph of the line, not only those inside the strip now: the strip's redraws move
  // these vertices along (the clip rectangle still keeps the pixels to the strip).
  const ImVec4 clip = dl_->_CmdHeader.ClipRect;
  // Recorded as an index, not a pointer, because the vertex buffer may be reallocated as more is
  // drawn.
  const int first = dl_->VtxBuffer.Size;
  font->RenderText(dl_, font->FontSize, pen, draw::col(look.color), {-FLT_MAX, clip.y, FLT_MAX, clip.w}, o.text.data(),
                   o.text.data() + o.text.size());
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int v = first; v < dl_->VtxBuffer.Size; ++v) {
    const ImVec2 q = dl_->VtxBuffer[v].pos;
    // The first vertex starts the bounds; starting from 0 would stretch them to the window's
    // origin.
    x0 = v == first ? q.x : std::min(x0, q.x);
    y0 = v == first ? q.y : std::min(y0, q.y);
    x1 = v == first ? q.x : std::max(x1, q.x);
    y1 = v == first ? q.y : std::max(y1, q.y);
  }
  // The bounds are stored relative to the pen, so they stay valid when the line moves.
  tickers_.push_back(
      {p.object, first, dl_->VtxBuffer.Size, font, pen.x, pen.y, {x0 - pen.x, y0 - pen.y, x1 - x0, y1 - y0}});
}

// Gives the pixels that moving this ticker touches: the glyphs' bounds at the old and new pens
// together, rounded outwards and cut to the strip. For a pen going from 100 to 97, with glyphs
// starting 1 to its right and 50 wide, that is 98 to 151. Call it before move_tickers(), which
// replaces the old pen. Empty when the last paint did not draw the ticker.
std::optional<Box> ScenePainter::ticker_change(const Placed& p, const View& view, const Box& strip) const {
  auto drawn =
      std::find_if(tickers_.begin(), tickers_.end(), [&](const DrawnTicker& d) { return d.object == p.object; });
  if (drawn == tickers_.end()) return std::nullopt;
  const ImVec2 pen = ticker_pen(view.to_px(p.box), drawn->font);
  const Box& g = drawn->glyphs;
  const float x0 = std::floor(std::min(drawn->x, pen.x) + g.x), y0 = std::floor(std::min(drawn->y, pen.y) + g.y);
  const float x1 = std::ceil(std::max(drawn->x, pen.x) + g.right());
  const float y1 = std::ceil(std::max(drawn->y, pen.y) + g.bottom());
  return Box{x0, y0, x1 - x0, y1 - y0}.intersect(strip);
}

// Shifts the vertices of the last paint in place, so it is valid only while the draw list still
// holds them, before ImGui starts that window anew. False means that a full paint is needed,
// because nothing was painted yet or a ticker has no record. Tickers handled before that point
// have already moved, with their records updated to match.
bool ScenePainter::move_tickers(const Layout& layout, const View& view) {
  if (dl_ == nullptr) return false;
  for (std::size_t t : layout.ticker_texts) {
    const Placed& p = layout.items[t];
    auto drawn =
        std::find_if(tickers_.begin(), tickers_.end(), [&](const DrawnTicker& d) { return d.object == p.object; });
    if (drawn == tickers_.end()) return false;
    const ImVec2 pen = ticker_pen(view.to_px(p.box), drawn->font);
    // Measured from the recorded pen, which is updated after each move, so repeated calls between
    // two paints each add only the newest step.
    const float dx = pen.x - drawn->x, dy = pen.y - drawn->y;
    for (int v = drawn->first_vertex; v < drawn->end_vertex; ++v) {
      dl_->VtxBuffer[v].pos.x += dx;
      dl_->VtxBuffer[v].pos.y += dy;
    }
    drawn->x = pen.x;
    drawn->y = pen.y;
  }
  return true;
}

}  // namespace shell::window
