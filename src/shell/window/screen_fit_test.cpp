// The app's real screen laid out in the window with the real fonts at the window's default size,
// its minimum and a large one: every text's box holds its wrapped lines, every box lies inside
// the screen or inside what its scrolling panel can show, controls are at least 44 x 44 and no
// text is under 12 px. At the minimum size the main screen scrolls by the wheel and by a drag,
// and Tab brings each control it reaches into view.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/runtime_fixture.h"
#include "screen/app_catalogue.h"
#include "screen/screen_loader.h"
#include "shell/window/ui_session.h"

namespace shell::window {
namespace {

using platform::ObjectKind;

// Long texts of the kind a person types: a name, an e-mail and a wallet address without spaces.
const std::pair<const char*, const char*> kLongTexts[] = {
    {"fullname1", "Augusta Ada King, Countess of Lovelace"},
    {"googleid1", "augusta.ada.king.lovelace@analytical-engine.example.org"},
    {"googleid2", "augusta.ada.king.lovelace@analytical-engine.example.org"},
    {"googleid3", "augusta.ada.king.lovelace@analytical-engine.example.org"},
    {"wallet2", "QZT1q8x7c6v5b4n3m2l1k0j9h8g7f6d5s4a3p2o1i0u9y8t7r6e5w4 + 20240915"},
    {"kelbm1pcs", "R1 : 13x"},
    {"MinersSlots", "16/16"},
    {"paymentB", "10 QZT will be sent to: QZT1q8x7c6v5b4n3m2l1k0j9h8g7f6d5s4a3p2o1i0u9y8t7r6e5w4 ( 20240915 )"},
    {"paymentC", "RFX123456789012345678"},
};

// The panels over the main screen, each shown alone, and the dialogs.
const char* const kScreens[] = {"Home",    "BuyCoin", "Withdrawal", "Profile", "Rules",   "IsFirstWelcome",
                                "History", "About",   "Login",      "Quit",    "Success", "paymentD"};
const char* const kOverHome[] = {"BuyCoin", "Withdrawal", "Profile", "Rules",   "IsFirstWelcome", "History",
                                 "About",   "Login",      "Quit",    "Success", "paymentD"};

struct Size {
  const char* name;
  int w, h;
};
const Size kSizes[] = {{"default", 420, 860}, {"minimum", 320, 568}, {"large", 1280, 800}};

class ScreenFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto loaded =
        screen::load_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json", screen::app_catalogue(), *f.runtime);
    ASSERT_TRUE(loaded) << loaded.error().text();
    for (const auto& [name, text] : kLongTexts) object(name).text = text;
    object("MinersEmpty").active = true;
    // A clone of a miner card, as a rental makes one.
    f.runtime->scene().instantiate(f.runtime->scene().find("kelbm2miner"), {0, 0, 0});
    session = std::make_unique<UiSession>(*f.runtime, nullptr);
  }
  platform::Object& object(const char* name) {
    auto ref = f.runtime->scene().find(name);
    EXPECT_TRUE(ref.alive()) << name;
    return f.runtime->scene().at(ref.index());
  }
  void show_only(const char* screen) {
    for (const char* name : kOverHome) object(name).active = std::string(name) == screen;
  }
  const Layout& lay_out_at(const Size& size) {
    EXPECT_EQ(session->set_display(size.w, size.h, 1), "");
    session->after_frame();
    return session->layout();
  }
  // The box an item must stay in: its nearest placed ancestor's, or all that ancestor scrolls.
  Box room_of(const Layout& layout, const Placed& p) {
    const platform::Scene& scene = f.runtime->scene();
    for (std::uint32_t a = scene.at(p.object).parent; a != UINT32_MAX && scene.alive(a); a = scene.at(a).parent) {
      const Placed* c = layout.find(a);
      if (c == nullptr) continue;
      if (style_of(scene.at(p.object), "placement") == "dialog") break;
      if (c->scrolls()) return {c->box.x, c->box.y - c->scrolled, c->box.w, c->content_h};
      return c->box;
    }
    return session->logical_screen();
  }

  platform::testing::RuntimeFixture f;
  std::unique_ptr<UiSession> session;
};

bool inside(const Box& b, const Box& room) {
  constexpr float slack = 0.5f;
  return b.x >= room.x - slack && b.y >= room.y - slack && b.right() <= room.right() + slack &&
         b.bottom() <= room.bottom() + slack;
}

std::string text_of(const Box& b) {
  return "[" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) + " x " +
         std::to_string(b.h) + "]";
}

TEST_F(ScreenFitTest, EveryBoxHoldsItsTextAndStaysOnTheScreenOrInItsScrollingPanel) {
  const platform::Scene& scene = f.runtime->scene();
  for (const Size& size : kSizes) {
    for (const char* screen : kScreens) {
      show_only(screen);
      const Layout& layout = lay_out_at(size);
      const Box whole = session->logical_screen();
      EXPECT_EQ(whole.w, std::min<float>(static_cast<float>(size.w), UiSession::kWidestScreen));
      for (const Placed& p : layout.items) {
        if (p.visual == Visual::Scrim || p.visual == Visual::TickerText) continue;
        const platform::Object& o = scene.at(p.object);
        const std::string where = std::string(size.name) + " " + screen + ": " + o.name + " " + text_of(p.box);
        EXPECT_TRUE(inside(p.box, room_of(layout, p))) << where << " leaves " << text_of(room_of(layout, p));
        const Box seen = p.box.intersect(p.clip);
        if (!seen.empty()) {
          EXPECT_TRUE(inside(seen, whole)) << where;
        }
        if (o.kind != ObjectKind::Panel && o.kind != ObjectKind::Template) {
          const TextLook look = text_look(o);
          EXPECT_GE(look.font.size, 12) << where;
        }
        if (p.interactive && p.visual != Visual::Document) {
          EXPECT_GE(p.box.w, 44) << where;
          EXPECT_GE(p.box.h, 44) << where;
        }
        if (p.visual == Visual::Label && !o.text.empty() && style_of(o, "overflow").empty()) {
          const TextLook look = text_look(o);
          EXPECT_GE(p.box.h + 0.5f, session->fonts().text_height(o.text, look.font, p.box.w))
              << where << " is shorter than its wrapped text";
        }
      }
    }
  }
}

TEST_F(ScreenFitTest, AtTheMinimumTheMainScreenScrollsByWheelDragAndTheKeyboardsFocus) {
  show_only("");
  const Layout& first = lay_out_at(kSizes[1]);
  const auto home = f.runtime->scene().find("Home").index();
  const Placed* panel = first.find(home);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->scrolls()) << "the main screen is taller than the smallest phone";
  const auto balance = f.runtime->scene().find("balance1").index();
  const float top = first.find(balance)->box.y;

  // The wheel over the panel moves its content up, as far as it goes and no further.
  const View& view = session->view();
  session->pointer_moved(view.px_x(panel->box.x + 10), view.px_y(panel->box.y + panel->box.h / 2));
  session->wheel(-1);
  session->after_frame();
  EXPECT_FLOAT_EQ(session->layout().find(balance)->box.y, top - 48);
  for (int i = 0; i < 100; ++i) session->wheel(-1);
  session->after_frame();
  const Placed* end = session->layout().find(home);
  EXPECT_FLOAT_EQ(end->scrolled, end->content_h - end->box.h);
  session->wheel(200);
  session->after_frame();
  EXPECT_FLOAT_EQ(session->layout().find(home)->scrolled, 0);

  // A drag moves it with the pointer, and its release taps nothing.
  const Box start = session->layout().find(balance)->box;
  session->pointer_pressed(view.px_x(start.x + 4), view.px_y(start.y + 4));
  session->pointer_moved(view.px_x(start.x + 4), view.px_y(start.y - 30));
  session->pointer_moved(view.px_x(start.x + 4), view.px_y(start.y - 96));
  session->pointer_released(view.px_x(start.x + 4), view.px_y(start.y - 96));
  session->after_frame();
  EXPECT_FLOAT_EQ(session->layout().find(balance)->box.y, start.y - 100);
  session->wheel(200);
  session->after_frame();

  // Tab reaches every control, each brought into its panel's view when it gets the focus.
  const std::vector<std::uint32_t> order = session->layout().focus_order();
  ASSERT_GT(order.size(), 4u);
  bool moved = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    session->key_down(Key::Tab);
    const Placed* p = session->layout().find(order[i]);
    ASSERT_NE(p, nullptr);
    moved = moved || session->layout().find(home)->scrolled > 0;
    if (p->scroller == UINT32_MAX) continue;
    const Placed& s = session->layout().items[p->scroller];
    EXPECT_TRUE(inside(p->box, s.box.intersect(s.clip))) << f.runtime->scene().at(order[i]).name;
  }
  EXPECT_TRUE(moved) << "some control lay below the fold";
}

}  // namespace
}  // namespace shell::window
