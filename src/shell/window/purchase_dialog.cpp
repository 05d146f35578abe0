/*
 * Runs a modal card that shows either a notice or a purchase, which is first confirmed and, after
 * a failure or cancel, shown with its outcome. lay_out() measures the current state and rebuilds
 * controls_, which hit testing, focus order, activation by id and painting share. activate()
 * changes the state but not the controls, so lay_out() has to run again before they match it.
 * product_ decides between purchase and notice, and a non-empty outcome_ marks the purchase as
 * ended.
 */
#include "shell/window/purchase_dialog.h"

#include <imgui.h>

#include "shell/layout/purchase_texts.h"
#include "shell/window/draw_kit.h"

namespace shell::window {

namespace {
// The kicker, title and note fonts serve both lay_out and paint, so the room measured is the room
// drawn in.
constexpr FontSpec kKicker{FontFamily::SansBold, 13};
constexpr FontSpec kTitle{FontFamily::SansBold, 20};
constexpr FontSpec kNote{FontFamily::Sans, 13};
constexpr FontSpec kButton{FontFamily::SansBold, 16};
constexpr FontSpec kReason{FontFamily::Sans, 14};
constexpr std::string_view kNoteText = kPurchaseConfirmNote;
constexpr std::string_view kOutcomeNote = kPurchaseOutcomeNote;
}  // namespace

std::string_view PurchaseDialog::outcome_text(platform::FailureReason reason) { return purchase_outcome_text(reason); }

void PurchaseDialog::open(const platform::Product& product) {
  product_ = product;
  // An outcome left from an earlier purchase would make the new one open as already ended.
  outcome_.clear();
  developer_ = false;
}

void PurchaseDialog::lay_out(const Box& viewport, const TextMetrics& metrics) {
  viewport_ = viewport;
  // Cleared before the open check, so a closed dialog has nothing to hit or focus.
  controls_.clear();
  if (!is_open()) return;
  // At most 348 wide, with 16 left free on each side of a narrow window: a viewport of 320 gives
  // 288.
  const float w = std::min(348.0f, viewport.w - 32);
  const float pad = 22;
  const float inner = w - 2 * pad;
  // Until the card is placed, y runs from the card's top edge, and the control boxes are relative
  // to its corner.
  float y = pad;
  y += metrics.line_height(kKicker) + 10;
  title_y_ = y;
  // From here on notice_ is read whenever product_ is empty, so an open dialog must hold one of
  // the two.
  y += metrics.text_height(product_ ? product_->title : notice_->title, kTitle, inner) + 6;
  price_y_ = y;  // the price, or the outcome in its place
  if (product_)
    y += (outcome_.empty() ? metrics.line_height(kTitle) : metrics.text_height(outcome_, kTitle, inner)) + 12;
  note_y_ = y;
  if (!product_) {
    y += metrics.text_height(notice_->text, kNote, inner) + 18;
    controls_.push_back({kDismiss, {pad, y, inner, 48}, "OK"});
    y += 48;
  } else if (!outcome_.empty()) {
    y += metrics.text_height(kOutcomeNote, kNote, inner) + 18;
    controls_.push_back({kDismiss, {pad, y, inner, 48}, "OK"});
    y += 48;
  } else {
    y += metrics.text_height(kNoteText, kNote, inner) + 18;
    // At full width inner is 304, so each button is 147 wide; Buy starts at 179 and ends at 326,
    // which is 22 from the card's edge.
    const float half = (inner - 10) / 2;
    controls_.push_back({kCancel, {pad, y, half, 48}, "Cancel"});
    controls_.push_back({kBuy, {pad + half + 10, y, half, 48}, "Buy"});
    y += 48;
  }
  // The test menu belongs to the confirm step only: it goes once there is an outcome.
  if (product_ && outcome_.empty() && test_menu_ == TestMenu::Offered) {
    y += 10;
    controls_.push_back({kDeveloper,
                         {pad, y, inner, 34},
                         std::string(kPurchaseTestMenu) + (developer_ ? " \xE2\x96\xB4" : " \xE2\x96\xBE")});
    y += 34;
    if (developer_) {
      y += 6;
      for (const platform::FailureReason reason : purchase_test_reasons()) {
        // The reason is carried in the id as an offset from kFirstReason, which activate()
        // subtracts again.
        controls_.push_back({kFirstReason + static_cast<std::uint32_t>(reason),
                             {pad, y, inner, 32},
                             std::string(outcome_text(reason))});
        // Rows are 32 high with a gap of 4.
        y += 36;
      }
    }
  }
  y += pad - 6;
  // A card taller than the window is cut to leave 12 above and below; the control boxes keep their
  // places and paint clips at the card.
  const float h = std::min(y, viewport.h - 24);
  card_ = {viewport.x + (viewport.w - w) / 2, viewport.y + (viewport.h - h) / 2, w, h};
  // Only now is the card's corner known, as centring needs the full height, so the boxes move to
  // viewport coordinates here.
  for (Control& c : controls_) {
    c.box.x += card_.x;
    c.box.y += card_.y;
  }
}

std::optional<std::uint32_t> PurchaseDialog::hit(float x, float y) const {
  for (const Control& c : controls_)
    if (c.box.contains(x, y)) return c.id;
  return std::nullopt;
}

// Tab follows the order in which lay_out added the controls, so Cancel comes before Buy and the
// test reasons come last.
std::vector<std::uint32_t> PurchaseDialog::focus_order() const {
  std::vector<std::uint32_t> order;
  for (const Control& c : controls_) order.push_back(c.id);
  return order;
}

std::optional<Box> PurchaseDialog::control_box(std::uint32_t id) const {
  for (const Control& c : controls_)
    if (c.id == id) return c.box;
  return std::nullopt;
}

void PurchaseDialog::activate(std::uint32_t id) {
  // Each state accepts only its own ids, so an id from a previous layout does nothing in a state
  // that lacks that control.
  if (!product_) {
    if (id == kDismiss) notice_.reset();
    return;
  }
  if (!outcome_.empty()) {
    if (id == kDismiss) {
      // product_ and outcome_ go together: with the outcome cleared alone, the dialog would be
      // back at the confirm step.
      product_.reset();
      outcome_.clear();
    }
    return;
  }
  if (id == kDeveloper && test_menu_ == TestMenu::Offered) {
    developer_ = !developer_;
  } else if (id == kBuy) {
    // The id is copied because reset() destroys the product it lives in, and the dialog has let go
    // of the purchase before the service completes it.
    const std::string product = product_->id;
    product_.reset();
    service_->complete(product);
  } else if (id == kCancel) {
    // Cancelling is a failure like the others: the card stays open with its outcome until it is
    // dismissed.
    fail(platform::FailureReason::UserCancelled);
  } else if (test_menu_ == TestMenu::Offered && developer_ && id >= kFirstReason &&
             id < kFirstReason + platform::kFailureReasonNames.size()) {
    // The range check before this keeps the cast within the known reasons.
    fail(static_cast<platform::FailureReason>(id - kFirstReason));
  }
}

void PurchaseDialog::fail(platform::FailureReason reason) {
  // product_ is kept, since the ended card still shows its title.
  service_->fail(product_->id, reason);
  outcome_ = outcome_text(reason);
  developer_ = false;
}

void PurchaseDialog::paint(ImDrawList* dl, const View& view, FontBook& fonts, std::optional<std::uint32_t> hovered,
                           std::optional<std::uint32_t> pressed, std::optional<std::uint32_t> focused,
                           bool focus_visible) const {
  if (!is_open()) return;
  // Layout is in logical units and drawing in pixels: boxes go through to_px, while offsets and
  // sizes are multiplied by s.
  const float s = view.scale;
  draw::fill(dl, view.to_px(viewport_), palette::kScrim);
  const Box card = view.to_px(card_);
  draw::shadow(dl, card, metrics::kDialogRadius * s, 18 * s);
  draw::fill(dl, card, palette::kSurfaceRaised, metrics::kDialogRadius * s);
  draw::outline(dl, card, palette::kOutline, metrics::kDialogRadius * s, s);
  const float pad = 22 * s;
  const Box inner{card.x + pad, card.y, card.w - 2 * pad, card.h};
  // Keeps text and controls inside a card that was cut to the window; the matching pop must follow
  // the last control.
  dl->PushClipRect(draw::tl(card), draw::br(card), true);
  const bool ended = !outcome_.empty();
  if (!product_) {
    draw::text(dl, fonts.font(kKicker), palette::kTextFaint, {inner.x, card.y + pad, inner.w, 0}, notice_->kicker,
               Align::Left, false);
    draw::text(dl, fonts.font(kTitle), palette::kText, {inner.x, card.y + title_y_ * s, inner.w, 0}, notice_->title,
               Align::Left, true);
    draw::text(dl, fonts.font(kNote), palette::kTextMuted, {inner.x, card.y + note_y_ * s, inner.w, 0}, notice_->text,
               Align::Left, true);
  } else {
    draw::text(dl, fonts.font(kKicker), palette::kTextFaint, {inner.x, card.y + pad, inner.w, 0},
               ended ? kPurchaseEndedKicker : kPurchaseConfirmKicker, Align::Left, false);
    draw::text(dl, fonts.font(kTitle), palette::kText, {inner.x, card.y + title_y_ * s, inner.w, 0}, product_->title,
               Align::Left, true);
    if (ended)
      draw::text(dl, fonts.font(kTitle), palette::kDanger, {inner.x, card.y + price_y_ * s, inner.w, 0}, outcome_,
                 Align::Left, true);
    else
      draw::text(dl, fonts.font(kTitle), palette::kAccent, {inner.x, card.y + price_y_ * s, inner.w, 0},
                 product_->price, Align::Left, false);
    draw::text(dl, fonts.font(kNote), palette::kTextMuted, {inner.x, card.y + note_y_ * s, inner.w, 0},
               ended ? kOutcomeNote : kNoteText, Align::Left, true);
  }
  for (const Control& c : controls_) {
    const Box b = view.to_px(c.box);
    const bool hot = hovered == c.id;
    // A pressed button looks pressed only while the pointer is over it, so dragging off shows it
    // released.
    const bool down = hot && pressed == c.id;
    if (c.id == kBuy || c.id == kCancel || c.id == kDismiss) {
      Color bg = c.id != kCancel ? palette::kAccent : palette::kSurface;
      if (down) bg = bg.mix({0, 0, 0, 255}, 0.18f);
      else if (hot) bg = bg.mix({255, 255, 255, 255}, 0.10f);
      draw::fill(dl, b, bg, metrics::kRadius * s);
      if (c.id == kCancel) draw::outline(dl, b, palette::kOutline, metrics::kRadius * s, s);
      ImFont* f = fonts.font(kButton);
      // The text box starts half the spare height down, which centres one line: a 16 pixel font in
      // a 48 pixel button starts 16 below its top.
      draw::text(dl, f, c.id != kCancel ? palette::kOnAccent : palette::kText,
                 {b.x, b.y + (b.h - f->FontSize) / 2, b.w, 0}, c.text, Align::Center, false);
    } else if (c.id == kDeveloper) {
      ImFont* f = fonts.font(kNote);
      if (hot) draw::fill(dl, b, Color{255, 255, 255, 12}, 8 * s);
      draw::text(dl, f, palette::kTextFaint, {b.x, b.y + (b.h - f->FontSize) / 2, b.w, 0}, c.text, Align::Center,
                 false);
    } else {
      ImFont* f = fonts.font(kReason);
      draw::fill(dl, b, hot ? palette::kDanger.with_alpha(60) : palette::kSurface, 8 * s);
      draw::outline(dl, b, palette::kDanger.with_alpha(120), 8 * s, s);
      draw::text(dl, f, palette::kText, {b.x + 12 * s, b.y + (b.h - f->FontSize) / 2, b.w, 0}, c.text, Align::Left,
                 false);
    }
    // Drawn 3 logical pixels outside the control, with the corner radius grown by as much, so the
    // ring follows the button's shape.
    if (focus_visible && focused == c.id)
      draw::outline(dl, {b.x - 3 * s, b.y - 3 * s, b.w + 6 * s, b.h + 6 * s}, palette::kFocus,
                    (metrics::kRadius + 3) * s, 2 * s);
  }
  dl->PopClipRect();
}

// Reads the control texts of the last lay_out(), so it belongs after it: the test menu's arrow
// differs between open and closed, and each is a symbol asked for alone.
void PurchaseDialog::want_glyphs(FontBook& fonts) const {
  if (notice_) {
    fonts.want(notice_->kicker);
    fonts.want(notice_->title);
    fonts.want(notice_->text);
  }
  if (product_) {
    fonts.want(product_->title);
    fonts.want(product_->price);
  }
  fonts.want(outcome_);
  for (const Control& c : controls_) fonts.want(c.text);
  // The texts of both steps are asked for at once, so moving from confirm to outcome needs no new
  // glyphs for them.
  for (std::string_view fixed : {kPurchaseConfirmKicker, kPurchaseEndedKicker, kNoteText, kOutcomeNote})
    fonts.want(fixed);
}

}  // namespace shell::window
