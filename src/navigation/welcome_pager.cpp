/*
 * Keeps no page number of its own to turn from: the page on view is worked out from the objects
 * each time, so turns made by the welcome's other buttons are noticed too. Back() only changes the
 * objects; the next update() sees the new page and brings the dots and the button into line.
 */
#include "navigation/welcome_pager.h"

#include <string>

#include "platform/runtime.h"

namespace app {

namespace {
constexpr std::array<const char*, 11> kNames = {"a1", "a2", "a3", "b1", "b2", "b3", "c1", "c2", "c3", "d1", "d2"};
constexpr std::array<int, 11> kPageOf = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
// Must agree with the two tables above: index 6 is "c1", kPageOf[6] is 2 and kFirstOfPage[2] is 6.
constexpr std::array<std::size_t, 4> kFirstOfPage = {0, 3, 6, 9};
}  // namespace

std::string page_dots(int page, int pages) {
  std::string out;
  // A bullet for the page on view, a middle dot for the others: both in every font the app uses.
  for (int i = 0; i < pages; ++i) out += std::string(i > 0 ? " " : "") + (i == page ? "\u2022" : "\u00B7");
  return out + "   " + std::to_string(page + 1) + " of " + std::to_string(pages);
}

const platform::ComponentClass& WelcomePager::component_class() {
  using platform::ObjectKind;
  using W = WelcomePager;
  static const platform::ComponentClass c = [] {
    platform::ClassBuilder<W> b("WelcomePager");
    for (std::size_t i = 0; i < kNames.size(); ++i)
      b.field(
          kNames[i], &W::pages, i,
          {ObjectKind::Panel, ObjectKind::Label, ObjectKind::Button, ObjectKind::Entry, ObjectKind::PurchaseButton});
    b.field("dots", &W::dots, {ObjectKind::Label})
        .field("back", &W::back, {ObjectKind::Button})
        .operation("Back", &W::Back);
    return b.build();
  }();
  return c;
}

// Searches from the last page down, so the later page wins if two are shown.
int WelcomePager::page_on_view() const {
  for (int page = kPages - 1; page > 0; --page)
    if (pages[kFirstOfPage[static_cast<std::size_t>(page)]].active_self()) return page;
  return 0;
}

void WelcomePager::turn_to(int page) {
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].set_active(kPageOf[i] == page);
}

void WelcomePager::Back() {
  const int page = page_on_view();
  if (page > 0) turn_to(page - 1);
}

void WelcomePager::update() {
  const int page = page_on_view();
  // shown_ starts at -1, which matches no page, so the first update() fills the dots.
  if (page == shown_) return;
  shown_ = page;
  dots.set_text(page_dots(page, kPages));
  back.set_active(page > 0);
}

}  // namespace app
