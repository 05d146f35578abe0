// The welcome's dots follow the page on view, whichever button turned it, and Back turns to the
// page before, as the forward buttons set the pages.

#include "navigation/welcome_pager.h"

#include <gtest/gtest.h>

#include "platform/testing/runtime_fixture.h"

namespace app {
namespace {

struct Welcome {
  platform::testing::RuntimeFixture f;
  WelcomePager* pager = nullptr;
  platform::ObjectRef dots, back;
  std::array<platform::ObjectRef, 11> pages;
  Welcome() {
    platform::Scene& s = f.runtime->scene();
    const std::uint32_t panel = s.create(object("IsFirstWelcome", platform::ObjectKind::Panel));
    const char* names[] = {"a1", "a2", "a3", "b1", "b2", "b3", "c1", "c2", "c3", "d1", "d2"};
    for (std::size_t i = 0; i < pages.size(); ++i) {
      pages[i] = s.ref(s.create(object(names[i], platform::ObjectKind::Label), panel));
      if (i >= 3) pages[i].hide();  // the screen opens on the first page
    }
    dots = s.ref(s.create(object("dots", platform::ObjectKind::Label), panel));
    back = s.ref(s.create(object("back", platform::ObjectKind::Button), panel));
    const int index = f.runtime->add_component(WelcomePager::component_class(), panel);
    pager = static_cast<WelcomePager*>(&f.runtime->component(static_cast<std::size_t>(index)));
    pager->pages = pages;
    pager->dots = dots;
    pager->back = back;
    f.step();
  }
  static platform::Object object(std::string name, platform::ObjectKind kind) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = kind;
    return o;
  }
  // Shows `page` as the welcome's own buttons do (Next1 to Next3, Skip).
  void forward_to(int page) {
    const int of[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].set_active(of[i] == page);
    f.step();
  }
  void tap_back() {
    f.runtime->call_operation(*pager, "Back");
    f.step();
  }
};

TEST(WelcomePager, TheDotsSayWhichPageOfFourAndBackTurnsToThePageBefore) {
  Welcome w;
  EXPECT_EQ(w.dots.text(), "\u2022 \u00B7 \u00B7 \u00B7   1 of 4");
  EXPECT_FALSE(w.back.active_self()) << "no page before the first";
  w.forward_to(3);  // Skip
  EXPECT_EQ(w.dots.text(), "\u00B7 \u00B7 \u00B7 \u2022   4 of 4");
  EXPECT_TRUE(w.back.active_self());
  w.tap_back();
  EXPECT_EQ(w.dots.text(), "\u00B7 \u00B7 \u2022 \u00B7   3 of 4");
  for (std::size_t i = 0; i < w.pages.size(); ++i) EXPECT_EQ(w.pages[i].active_self(), i >= 6 && i <= 8) << i;
  w.tap_back();
  w.tap_back();
  EXPECT_EQ(w.dots.text(), "\u2022 \u00B7 \u00B7 \u00B7   1 of 4");
  EXPECT_FALSE(w.back.active_self());
  w.tap_back();  // on the first page: nothing to go back to
  EXPECT_TRUE(w.pages[0].active_self());
}

}  // namespace
}  // namespace app
