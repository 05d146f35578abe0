#pragma once
// The simulated store's confirm dialog.
//
// A tap on a purchase button reaches the purchase service, which asks the front end to confirm
// the product; this dialog shows the product's title and price. "Buy" completes the purchase,
// "Cancel" (or the back key) fails it as UserCancelled, and the developer menu fails it with any
// of the other seven reasons. The outcome reaches the shop in the next frame, through the service.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/purchasing.h"
#include "shell/window/font_book.h"
#include "shell/window/layout.h"
#include "shell/window/view.h"

struct ImDrawList;

namespace shell::window {

class PurchaseDialog {
 public:
  // Ids of the dialog's controls, far above any scene object's index.
  static constexpr std::uint32_t kBuy = 0xFFFF0000u;
  static constexpr std::uint32_t kCancel = kBuy + 1;
  static constexpr std::uint32_t kDeveloper = kBuy + 2;
  static constexpr std::uint32_t kFirstReason = kBuy + 16;  // + the reason's number
  static bool owns(std::uint32_t id) { return id >= kBuy && id < kFirstReason + 16; }

  explicit PurchaseDialog(platform::PurchaseService* service) : service_(service) {}

  void open(const platform::Product& product);
  bool is_open() const { return product_.has_value(); }
  const platform::Product* product() const { return product_ ? &*product_ : nullptr; }
  bool developer_menu_open() const { return developer_; }

  // Places the dialog and its controls in the logical viewport.
  void lay_out(const Box& viewport, const TextMetrics& metrics);
  // The control under a logical point; the dialog takes every point while it is open.
  std::optional<std::uint32_t> hit(float x, float y) const;
  std::vector<std::uint32_t> focus_order() const;
  // Where a control is, in logical pixels, while the dialog shows it.
  std::optional<Box> control_box(std::uint32_t id) const;
  // Runs what the control does; the dialog closes unless it was the developer menu's toggle.
  void activate(std::uint32_t id);
  // The back key: the same as "Cancel".
  void cancel() { activate(kCancel); }

  void paint(ImDrawList* dl, const View& view, FontBook& fonts, std::optional<std::uint32_t> hovered,
             std::optional<std::uint32_t> pressed, std::optional<std::uint32_t> focused, bool focus_visible) const;

 private:
  struct Control {
    std::uint32_t id;
    Box box;
    std::string text;
  };
  platform::PurchaseService* service_;
  std::optional<platform::Product> product_;
  bool developer_ = false;
  Box viewport_;
  Box card_;
  float title_y_ = 0, price_y_ = 0, note_y_ = 0;
  std::vector<Control> controls_;
};

}  // namespace shell::window
