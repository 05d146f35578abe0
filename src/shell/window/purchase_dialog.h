#pragma once
// The simulated store's confirm dialog.
//
// A tap on a purchase button reaches the purchase service, which asks the front end to confirm
// the product; this dialog shows the product's title and price. "Buy" completes the purchase,
// "Cancel" (or the back key) fails it as UserCancelled, and the test menu (only when the
// settings ask for it) fails it with any of the other seven reasons. The outcome reaches the
// shop in the next frame, through the service. A failed purchase leaves the dialog open on its
// outcome ("Payment declined", ...) until the person dismisses it, as a store's own sheet does;
// a completed one closes it, and the app shows what it granted.
//
// The window's other notices (a partner server that cannot be reached, say) use the same card
// with an OK button; a purchase being confirmed comes first, and the notice shows after it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/purchasing.h"
#include "shell/layout/layout.h"
#include "shell/window/fetch_watch.h"
#include "shell/window/font_book.h"
#include "shell/window/view.h"

struct ImDrawList;

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

class PurchaseDialog {
 public:
  // Ids of the dialog's controls, far above any scene object's index.
  static constexpr std::uint32_t kBuy = 0xFFFF0000u;
  static constexpr std::uint32_t kCancel = kBuy + 1;
  static constexpr std::uint32_t kDeveloper = kBuy + 2;
  static constexpr std::uint32_t kDismiss = kBuy + 3;
  static constexpr std::uint32_t kFirstReason = kBuy + 16;  // + the reason's number
  static bool owns(std::uint32_t id) { return id >= kBuy && id < kFirstReason + 16; }

  enum class TestMenu { Hidden, Offered };

  explicit PurchaseDialog(platform::PurchaseService* service) : service_(service) {}
  void set_test_menu(TestMenu menu) { test_menu_ = menu; }

  void open(const platform::Product& product);
  // Shows a notice until it is dismissed (after the purchase being confirmed, if one is).
  void show_notice(Notice notice) { notice_ = std::move(notice); }
  const std::optional<Notice>& notice() const { return notice_; }
  bool is_open() const { return product_.has_value() || notice_.has_value(); }
  const platform::Product* product() const { return product_ ? &*product_ : nullptr; }
  bool developer_menu_open() const { return developer_; }
  // The failure shown after the purchase ended, until dismissed; empty while confirming.
  const std::string& outcome() const { return outcome_; }
  // What the dialog says of a failure, in plain words.
  static std::string_view outcome_text(platform::FailureReason reason);

  // Places the dialog and its controls in the logical viewport.
  void lay_out(const Box& viewport, const TextMetrics& metrics);
  // The control under a logical point; the dialog takes every point while it is open.
  std::optional<std::uint32_t> hit(float x, float y) const;
  std::vector<std::uint32_t> focus_order() const;
  // Where a control is, in logical pixels, while the dialog shows it.
  std::optional<Box> control_box(std::uint32_t id) const;
  // Runs what the control does: Buy closes the dialog, a failure shows its outcome, the test
  // menu's toggle opens or closes the list of reasons, and OK dismisses the outcome.
  void activate(std::uint32_t id);
  // The back key: "Cancel" while confirming, "OK" on an outcome.
  void cancel() { activate(product_ && outcome_.empty() ? kCancel : kDismiss); }

  // Asks `fonts` for the glyphs of every text the dialog shows now.
  void want_glyphs(FontBook& fonts) const;
  void paint(ImDrawList* dl, const View& view, FontBook& fonts, std::optional<std::uint32_t> hovered,
             std::optional<std::uint32_t> pressed, std::optional<std::uint32_t> focused, bool focus_visible) const;

 private:
  struct Control {
    std::uint32_t id;
    Box box;
    std::string text;
  };
  void fail(platform::FailureReason reason);

  platform::PurchaseService* service_;
  TestMenu test_menu_ = TestMenu::Hidden;
  std::optional<platform::Product> product_;
  std::string outcome_;
  std::optional<Notice> notice_;
  bool developer_ = false;
  Box viewport_;
  Box card_;
  float title_y_ = 0, price_y_ = 0, note_y_ = 0;
  std::vector<Control> controls_;
};

}  // namespace shell::window
