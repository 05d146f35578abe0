// The session between the runtime and the pixels, on hand-made screens: taps, typing, the back
// key, Tab, the store's dialog, and strip-only redraws, drawn by SDL's software renderer.

#include "shell/window/ui_session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/testing/runtime_fixture.h"
#include "shell/layout/testing/scene_builder.h"
#include "shell/window/software_canvas.h"

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page
namespace {

using platform::ObjectKind;

// Counts the presses of its operation and the back key's presses it sees.
class Probe : public platform::Component {
 public:
  static const platform::ComponentClass& component_class() {
    // Built once, on first use, and shared by every Probe. The two names given here are how the
    // scene reaches the methods: the button's binding says "Press", and an ask_first style says
    // "Probe.Ask".
    static const platform::ComponentClass c =
        platform::ClassBuilder<Probe>("Probe").operation("Press", &Probe::Press).operation("Ask", &Probe::Ask).build();
    return c;
  }
  void update() override {
    if (rt().input().key_down(platform::kBackKeyCode)) ++backs;
  }
  void Press() { ++presses; }
  void Ask() { ++asks; }
  int presses = 0;
  int asks = 0;
  int backs = 0;
};

// Stands in for the store without deciding anything itself: complete() and fail() append a line to
// outcomes and report success, so a test can check which calls the dialog made and in what order.
class RecordingStore final : public platform::PurchaseService {
 public:
  const std::vector<platform::Product>& catalogue() const override { return products_; }
  // Null for an unknown id. The pointer leads into products_, which nothing here changes after
  // construction, so it stays good as long as the store does.
  const platform::Product* product(std::string_view id) const override {
    for (const auto& p : products_)
      if (p.id == id) return &p;
    return nullptr;
  }
  bool complete(std::string_view id) override {
    outcomes.push_back("complete " + std::string(id));
    return true;
  }
  bool fail(std::string_view id, platform::FailureReason reason) override {
    outcomes.push_back("fail " + std::string(id) + " " + std::string(platform::failure_reason_name(reason)));
    return true;
  }
  void set_confirm_handler(std::function<void(const platform::Product&)> confirm) override {
    confirm_ = std::move(confirm);
  }
  // Plays a tap on a purchase button. The id must be in the catalogue, since the result of
  // product() is dereferenced unchecked, and a session must exist, since calling an empty
  // std::function throws.
  void tap(std::string_view id) { confirm_(*product(id)); }
  bool has_handler() const { return static_cast<bool>(confirm_); }
  std::vector<std::string> outcomes;

 private:
  std::vector<platform::Product> products_{{"rent_r2", "Miner R2 rental", "$9.99"}};
  std::function<void(const platform::Product&)> confirm_;
};

// A small screen with one button and one entry in a column, plus a Probe that counts what reaches
// the app. The session is made only when first asked for, so a test can add objects or styles
// beforehand and find them in the first layout.
class UiSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = b.canvas();
    home = b.panel(canvas, "Home", {{"placement", "fill"}, {"layout", "column"}});
    button = b.button(home, "PressButton", "Press", {{"role", "primary"}});
    scene().at(button).button = {platform::ButtonBinding::Kind::Operation, 0, "Press", UINT32_MAX, {}};
    // Added after the button, which also makes it the second stop for Tab; the keyboard tests
    // count on that order.
    entry = b.add(home, "amount", ObjectKind::Entry, {{"hint", "Amount"}, {"keyboard", "digits"}});
    f.runtime->add_component(Probe::component_class(), canvas);
  }
  platform::Scene& scene() { return f.runtime->scene(); }
  // The cast is unchecked and relies on the Probe having index 0. A component added before it in
  // SetUp() would make this read the wrong object.
  Probe& probe() { return static_cast<Probe&>(f.runtime->component(0)); }
  UiSession& session() {
    if (!session_) {
      session_ = std::make_unique<UiSession>(*f.runtime, &store);
      // No scale is passed, so the phone's logical screen is fitted into the window. That screen
      // is 420 by 860, so here one logical pixel is one window pixel.
      EXPECT_EQ(session_->set_display(420, 860), "");
      frame();
    }
    return *session_;
  }
  // One frame of the window: input to the runtime, the runtime's frame, then a composed frame.
  Redraw frame() {
    // Goes through session_ directly, so session() must have been called before the first frame().
    // Input posted between two calls is seen by the runtime in the step below, while edits made
    // during compose() wait for the step of the next call.
    session_->before_frame();
    f.step();
    const Redraw r = session_->after_frame();
    // Composes whatever after_frame() answered. Each compose() takes one off the settle count, so
    // repeated calls on an untouched session end in Redraw::None.
    session_->compose(1.0f / 60);
    return r;
  }
  // Reads the last layout, so a change to the scene needs a frame() before its box is right. An
  // object that isn't laid out fails the test and gives an empty box instead of a null
  // dereference.
  Box pixel_box(std::uint32_t object) {
    const Placed* p = session().layout().find(object);
    EXPECT_NE(p, nullptr);
    return p != nullptr ? session().view().to_px(p->box) : Box{};
  }
  // Presses at the centre of the box; dx moves only the release. The height stays the same, so the
  // gesture can't turn into a panel drag, which is judged by vertical movement alone.
  void tap_at(const Box& at, float dx = 0) {
    session().pointer_pressed(at.x + at.w / 2, at.y + at.h / 2);
    session().pointer_released(at.x + at.w / 2 + dx, at.y + at.h / 2);
  }

  platform::testing::RuntimeFixture f;
  testing::SceneBuilder b{f.runtime->scene()};
  RecordingStore store;
  std::uint32_t canvas = 0, home = 0, button = 0, entry = 0;
  // Declared last so that it is destroyed first: the session's destructor still calls the store to
  // remove its handler, and it holds a reference to the runtime in f.
  std::unique_ptr<UiSession> session_;
};

TEST_F(UiSessionTest, ATapIsAPressAndAReleaseOnTheSameButton) {
  tap_at(pixel_box(button));
  frame();
  EXPECT_EQ(probe().presses, 1) << "the tap reached the runtime and ran the operation in the next frame";

  // The button starts 20 pixels from the left, so its centre plus 400 lies beyond the 420 pixels
  // of the screen. The release then finds no target, which differs from the pressed one.
  tap_at(pixel_box(button), 400);
  frame();
  EXPECT_EQ(probe().presses, 1) << "released off the button: no tap";
}

TEST_F(UiSessionTest, AWiderWindowLetterboxesThePhoneAndTapsStillLand) {
  session();
  ASSERT_EQ(session().set_display(1000, 1720), "");
  frame();
  // The width would allow 1000 / 420, about 2.38, but the height allows only 1720 / 860 = 2, and
  // the smaller one wins. The phone is then 840 pixels wide, which leaves 160 for the two bars.
  EXPECT_FLOAT_EQ(session().view().scale, 2) << "the height decides";
  EXPECT_FLOAT_EQ(session().view().ox, (1000 - 840) / 2) << "bars left and right";
  const Box b_px = pixel_box(button);
  EXPECT_FLOAT_EQ(b_px.x, 80 + 2 * 20);
  tap_at(b_px);
  frame();
  EXPECT_EQ(probe().presses, 1);
  // Pixel 10 lies within the 80-pixel bar, at logical x (10 - 80) / 2 = -35, to the left of
  // everything laid out.
  session().pointer_pressed(10, b_px.y + 5);
  session().pointer_released(10, b_px.y + 5);
  frame();
  EXPECT_EQ(probe().presses, 1) << "a tap on the bar beside the phone reaches nothing";
}

TEST_F(UiSessionTest, ADialogTakesThePointerFromWhatLiesUnderIt) {
  const auto quit = b.panel(canvas, "Quit", {{"placement", "dialog"}, {"background", "#1B2A44"}});
  b.label(quit, "QuitTitle", "Quit?");
  const Box under = pixel_box(button);
  tap_at(under);
  frame();
  EXPECT_EQ(probe().presses, 0);
  // Hits are tested against the last layout, so the frame after this is needed before the button
  // can be tapped again.
  scene().ref(quit).hide();
  frame();
  tap_at(under);
  frame();
  EXPECT_EQ(probe().presses, 1);
}

TEST_F(UiSessionTest, EscapeInAnEntryEndsOnlyTheEditAndTheNextEscapeIsTheBackKey) {
  tap_at(pixel_box(entry));
  // The tap only asks for the keyboard. The first compose() passes the request to the painter, and
  // the entry starts to read text a frame or two later.
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(session().editing()) << "a tap on an entry gives it the keyboard";
  session().text_input("12");
  // ImGui inserts the text in the first frame, but the edit is posted at the end of compose(),
  // after that frame's runtime step. The second frame gives the runtime a step to take it in.
  frame();
  frame();
  EXPECT_EQ(scene().at(entry).text, "12");

  session().key_down(Key::Back);
  session().key_up(Key::Back);
  frame();
  frame();
  EXPECT_FALSE(session().editing()) << "the first Escape ends the edit";
  EXPECT_EQ(probe().backs, 0) << "and goes no further, as a phone's back key first closes the keyboard";
  EXPECT_EQ(scene().at(entry).text, "12") << "without undoing what was typed";

  // Both calls come before the frame runs, so this also checks that the key latch still hands the
  // runtime a press that is already over.
  session().key_down(Key::Back);
  session().key_up(Key::Back);
  frame();
  EXPECT_EQ(probe().backs, 1) << "the next Escape is the back key";
}

// Tab onto the entry, then typing at once or between the frames in which the entry takes the
// keyboard: every character arrives, in order, and none is filtered away (not even in an entry
// whose keyboard is the digits one).
TEST_F(UiSessionTest, TextTypedRightAfterTabArrivesWholeAndUnfiltered) {
  struct Case {
    const char* text;
    int frames_between;  // frames run between two characters
  };
  // With no frames between, the whole text waits in typed_ahead_ and is handed over at once. With
  // one or two, the first characters wait there and later ones go through the ordinary input
  // queue, so the order must survive the switch.
  for (const Case c : {Case{"QZT1abc", 0}, Case{"QZT1abc", 1}, Case{"10.5", 0}, Case{"10.5", 2}}) {
    SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.frames_between) + " frames between");
    // A new session starts with no focus and a fresh ImGui context, so the first Tab lands on the
    // button again. The scene outlives it, which is why the entry's text is cleared separately.
    session_.reset();
    scene().ref(entry).set_text("");
    session();
    session().key_down(Key::Tab);  // the button
    frame();
    session().key_down(Key::Tab);  // the entry
    for (const char* ch = c.text; *ch != '\0'; ++ch) {
      // One byte is a whole UTF-8 character only because the cases are plain ASCII.
      const char one[2] = {*ch, '\0'};
      session().text_input(one);
      for (int i = 0; i < c.frames_between; ++i) frame();
    }
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(session().editing());
    EXPECT_EQ(scene().at(entry).text, c.text);
  }
}

// Ctrl+A pressed and released, and "7" typed, all between two frames (as fast typing or a tool
// sends them): ImGui still sees the press, and the "7" replaces the selection.
TEST_F(UiSessionTest, CtrlAAndATypedDigitBetweenTwoFramesReplaceTheText) {
  tap_at(pixel_box(entry));
  for (int i = 0; i < 3; ++i) frame();
  session().text_input("1234");
  for (int i = 0; i < 2; ++i) frame();
  ASSERT_EQ(scene().at(entry).text, "1234");
  // The session keeps its own ImGui context, and GetIO() reads whichever is current. No SDL
  // backend runs here to fill the key map, and without this entry ImGui wouldn't recognise Ctrl+A.
  ImGui::SetCurrentContext(session().imgui());
  ImGui::GetIO().KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;  // as the SDL backend maps it
  using K = UiSession::KeyChange;
  // The queue takes three frames to drain. The first takes Ctrl down and A down, then stops at A's
  // second change; the next takes A up and Ctrl up, then stops at the text; the third inserts "7"
  // over the selection. One more frame brings the edit to the scene.
  session().editing_key(K{SDL_SCANCODE_LCTRL, true, true});
  session().editing_key(K{SDL_SCANCODE_A, true, true});
  session().editing_key(K{SDL_SCANCODE_A, false, true});
  session().editing_key(K{SDL_SCANCODE_LCTRL, false, false});
  session().text_input("7");
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_EQ(scene().at(entry).text, "7");
}

// Enter in an entry does what its `enter` style says: the next entry, or a person's tap on the
// button it names, which asks first where that button's style says so.
TEST_F(UiSessionTest, EnterInAnEntryGoesToTheNextOrTapsItsButtonAskingFirst) {
  const std::uint32_t second = b.add(home, "second", ObjectKind::Entry, {{"enter", "PressButton"}});
  // Set before the first session() call. Submit treats "next" as a Tab, while any other value,
  // such as the "PressButton" above, is looked up as an object's name.
  scene().at(entry).style["enter"] = "next";
  scene().at(button).style["ask_first"] = "Probe.Ask";
  tap_at(pixel_box(entry));
  for (int i = 0; i < 3; ++i) frame();
  session().key_down(Key::Submit);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(session().editing(), true);
  // Going to the next entry must not post a tap, so neither the button's operation nor its
  // question has run yet.
  EXPECT_EQ(probe().presses + probe().asks, 0);
  session().text_input("x");
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(scene().at(second).text, "x") << "Enter moved the keyboard to the next entry";
  session().key_down(Key::Submit);
  // The first frame runs the posted tap and passes the release of the keyboard to the painter; the
  // second lets the edit end.
  for (int i = 0; i < 2; ++i) frame();
  EXPECT_EQ(probe().asks, 1) << "the button's ask_first, not its own operation";
  EXPECT_EQ(probe().presses, 0);
  EXPECT_FALSE(session().editing());
}

TEST_F(UiSessionTest, TabMovesTheFocusAndEnterTapsTheFocusedButton) {
  session().key_down(Key::Tab);
  frame();
  // Activate acts only while no entry has the keyboard, which holds here because the first Tab
  // stopped at the button.
  session().key_down(Key::Activate);
  frame();
  EXPECT_EQ(probe().presses, 1);
  session().key_down(Key::Tab);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(session().editing()) << "Tab onto an entry gives it the keyboard";
  session().key_down(Key::BackTab);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(session().editing());
}

TEST_F(UiSessionTest, TheStoreDialogCompletesCancelsOrFailsThePurchaseWithTheChosenReason) {
  session();
  ASSERT_TRUE(store.has_handler()) << "the session is the service's confirm dialog";
  // Taps one of the dialog's controls by id. The frame before it is needed because opening the
  // dialog only marks the layout stale, and its controls get their boxes with the next one. A
  // failed ASSERT leaves just this lambda, not the test.
  auto control = [&](std::uint32_t id) {
    frame();
    const auto box = session().dialog().control_box(id);
    ASSERT_TRUE(box.has_value());
    tap_at(session().view().to_px(*box));
    frame();
  };
  store.tap("rent_r2");
  frame();
  ASSERT_TRUE(session().dialog().is_open());
  EXPECT_EQ(session().dialog().product()->price, "$9.99");
  EXPECT_EQ(session().dialog().focus_order().front(), PurchaseDialog::kCancel);
  // By keyboard: the first Tab reaches Cancel, the second Buy.
  session().key_down(Key::Tab);
  frame();
  session().key_down(Key::Tab);
  frame();
  session().key_down(Key::Activate);
  frame();
  EXPECT_FALSE(session().dialog().is_open());
  EXPECT_EQ(session().dialog().outcome(), "") << "a completed purchase closes it: the app shows the grant";

  // A failure leaves the dialog open on its outcome until it is dismissed.
  store.tap("rent_r2");
  control(PurchaseDialog::kCancel);
  EXPECT_TRUE(session().dialog().is_open());
  EXPECT_EQ(session().dialog().outcome(), "Purchase cancelled");
  EXPECT_EQ(session().dialog().focus_order(), std::vector<std::uint32_t>{PurchaseDialog::kDismiss});
  control(PurchaseDialog::kDismiss);
  EXPECT_FALSE(session().dialog().is_open());

  // Without the setting there is no way to fail a purchase on purpose.
  store.tap("rent_r2");
  frame();
  EXPECT_FALSE(session().dialog().control_box(PurchaseDialog::kDeveloper).has_value());
  // Calls the dialog directly, since a control without a box can't be tapped. The dialog itself
  // must refuse the reason, and the list of outcomes at the end shows that nothing reached the
  // store.
  session().dialog().activate(PurchaseDialog::kFirstReason +
                              static_cast<std::uint32_t>(platform::FailureReason::PaymentDeclined));
  EXPECT_EQ(session().dialog().outcome(), "") << "a reason's control does nothing without the menu";
  // Cancel and then dismiss, so that the next purchase starts from a closed dialog. This is the
  // second UserCancelled in the final list.
  control(PurchaseDialog::kCancel);
  control(PurchaseDialog::kDismiss);
  session().dialog().set_test_menu(PurchaseDialog::TestMenu::Offered);
  store.tap("rent_r2");
  control(PurchaseDialog::kDeveloper);
  EXPECT_TRUE(session().dialog().developer_menu_open());
  // The reasons' controls are numbered from kFirstReason by the value of the enum.
  control(PurchaseDialog::kFirstReason + static_cast<std::uint32_t>(platform::FailureReason::PaymentDeclined));
  EXPECT_EQ(session().dialog().outcome(), "Payment declined");
  // The back key dismisses the outcome, as OK does.
  session().key_down(Key::Back);
  session().key_up(Key::Back);
  frame();
  EXPECT_FALSE(session().dialog().is_open());

  store.tap("rent_r2");
  frame();
  session().key_down(Key::Back);
  session().key_up(Key::Back);
  frame();
  frame();
  EXPECT_EQ(session().dialog().outcome(), "Purchase cancelled") << "the back key cancels";
  session().key_down(Key::Back);
  session().key_up(Key::Back);
  frame();
  EXPECT_FALSE(session().dialog().is_open());
  EXPECT_EQ(probe().backs, 0) << "the back key closed the dialog and went no further";
  // One entry per purchase, in order: bought by keyboard, cancelled by its control, cancelled
  // after the refused reason, declined from the menu, cancelled by the back key. Dismissing an
  // outcome adds none.
  EXPECT_EQ(store.outcomes,
            (std::vector<std::string>{"complete rent_r2", "fail rent_r2 UserCancelled", "fail rent_r2 UserCancelled",
                                      "fail rent_r2 PaymentDeclined", "fail rent_r2 UserCancelled"}));

  // A tap where the dialog was reaches the screen again.
  tap_at(pixel_box(button));
  frame();
  EXPECT_EQ(probe().presses, 1);
}

// Reads a raw 32-bit pixel. The pitch is in bytes and may include padding, so a row is pitch / 4
// pixels long. Nothing checks the bounds: x and y must lie on the surface.
std::uint32_t pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const std::uint32_t*>(
      s->pixels)[static_cast<std::size_t>(y) * (static_cast<std::size_t>(s->pitch) / 4) + static_cast<std::size_t>(x)];
}

TEST_F(UiSessionTest, AMovingTickerRepaintsOnlyItsStrip) {
  const auto strip =
      b.panel(home, "Strip", {{"role", "ticker"}, {"height", "32"}, {"background", "#101B2E"}, {"layout", "overlay"}});
  scene().at(strip).has_rect = true;
  scene().at(strip).rect = {0, 0, 420, 32};
  // The text is 24 pixels high in a strip of 32, which is what lets the test tell a repaint of the
  // text's rows from one of the whole strip.
  const auto text = b.label(strip, "tickerText", "News of the day", {{"role", "ticker"}});
  scene().at(text).has_rect = true;
  scene().at(text).rect = {0, 0, 300, 24};
  scene().at(text).transform.position = {0, 4, 0};

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 420, 860, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  {
    // Lives in an inner block so that the canvas is gone before the surface it draws on is freed.
    SoftwareCanvas canvas_(session().imgui());
    ASSERT_TRUE(canvas_.attach(surface));
    auto draw = [&](const std::vector<Box>* clips) {
      // The renderer's new frame has to come before compose(), which starts ImGui's own. Null
      // clips draw the whole surface.
      canvas_.new_frame();
      canvas_.render(session().compose(1.0f / 60), clips);
    };
    // The steps of frame() are written out because the composed frame must also be rendered. The
    // answer is Full since session() has used only one of the three settle frames.
    session().before_frame();
    f.step();
    EXPECT_EQ(session().after_frame(), Redraw::Full);
    draw(nullptr);
    const Box b_px = pixel_box(button);
    const std::uint32_t accent =
        SDL_MapRGBA(surface->format, palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 255);
    EXPECT_EQ(pixel(surface, static_cast<int>(b_px.x + 6), static_cast<int>(b_px.y + b_px.h / 2)), accent)
        << "a primary button is drawn in the accent colour";

    for (int i = 0; i < 4; ++i) frame();  // let the hover and the settle frames pass
    EXPECT_EQ(frame(), Redraw::None) << "nothing moves: nothing is drawn";

    const Box strip_px = pixel_box(strip);
    const int marker_y = static_cast<int>(strip_px.bottom()) + 40;
    // A pixel painted by hand, 40 rows below the strip. compose() fills the whole screen with the
    // backdrop, so the mark survives only if the clip boxes hold the drawing back.
    static_cast<std::uint32_t*>(surface->pixels)[static_cast<std::size_t>(marker_y) * (surface->pitch / 4) + 3] =
        0xFF00FF00u;
    const std::uint32_t text_before = pixel(surface, 20, static_cast<int>(strip_px.y + 16));
    scene().ref(text).translate_local({-200, 0, 0});
    session().before_frame();
    f.step();
    ASSERT_EQ(session().after_frame(), Redraw::Tickers);
    const std::vector<Box> dirty = session().dirty_boxes();
    ASSERT_EQ(dirty.size(), 1u);
    // A box that equals its own intersection with the strip lies wholly inside it.
    EXPECT_EQ(dirty[0].intersect(strip_px), dirty[0]) << "within the strip";
    EXPECT_EQ(dirty[0].x, strip_px.x) << "from where the text was to where it is, the strip's whole width";
    EXPECT_LT(dirty[0].h, strip_px.h) << "only the text's rows";
    draw(&dirty);
    EXPECT_EQ(pixel(surface, 3, marker_y), 0xFF00FF00u) << "outside the strip nothing was painted";
    EXPECT_NE(pixel(surface, 20, static_cast<int>(strip_px.y + 16)), text_before) << "inside it the text moved on";

    // The strip drawn from the last frame's vertices moved along (glyphs that were outside the
    // strip come back into it) is the strip of a frame built afresh.
    auto strip_pixels = [&] {
      std::vector<std::uint32_t> out;
      for (int y = static_cast<int>(strip_px.y); y < static_cast<int>(strip_px.bottom()); ++y)
        for (int x = static_cast<int>(strip_px.x); x < static_cast<int>(strip_px.right()); ++x)
          out.push_back(pixel(surface, x, y));
      return out;
    };
    // After -200, this leaves the text 50 to the left of where it began, so glyphs pushed out on
    // the left must come back.
    scene().ref(text).translate_local({150, 0, 0});
    session().before_frame();
    f.step();
    ASSERT_EQ(session().after_frame(), Redraw::Tickers);
    const std::vector<Box> again = session().dirty_boxes();
    ImDrawData* moved = session().moved_tickers();
    ASSERT_NE(moved, nullptr);
    // Rendered straight away, because the draw data belongs to ImGui and is good only until its
    // next frame begins, which the draw() below does. No new_frame() is needed, as moving the
    // tickers builds no frame.
    canvas_.render(moved, &again);
    const std::vector<std::uint32_t> from_moved = strip_pixels();
    draw(nullptr);  // the whole frame built afresh
    EXPECT_EQ(from_moved, strip_pixels());
    // Two blank strips would be equal as well, so the strip must hold more than one colour for the
    // comparison to mean anything.
    EXPECT_NE(from_moved, std::vector<std::uint32_t>(from_moved.size(), from_moved.front())) << "something drawn";
  }
  SDL_FreeSurface(surface);
}

TEST_F(UiSessionTest, ATextOrTypingThatNeedsNewLettersRebuildsTheAtlasBeforeItIsDrawn) {
  const auto label = b.label(home, "owner", "Ada");
  // set_display() built an atlas and raised the flag; taking it here makes the later checks see
  // only new builds.
  session().take_fonts_changed();  // the first atlas
  const ImFont* font = session().fonts().font(text_look(scene().at(label)).font);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FindGlyphNoFallback(0x141), nullptr) << "the atlas starts without Latin Extended-A";

  scene().ref(label).set_text("\u0141\u00f3d\u017a");
  session().before_frame();
  f.step();
  EXPECT_EQ(session().after_frame(), Redraw::Full);
  EXPECT_TRUE(session().take_fonts_changed()) << "the renderer must upload the new atlas";
  // Fetched again, because the earlier pointer came from the atlas before it was rebuilt.
  font = session().fonts().font(text_look(scene().at(label)).font);
  // The NoFallback lookup matters: the ordinary one would return the fallback glyph for a missing
  // letter and so hide the failure.
  for (ImWchar c : {0x141, 0xF3, 0x17A}) EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  frame();
  EXPECT_FALSE(session().take_fonts_changed()) << "letters already there build nothing";

  // No entry has the keyboard, so the text itself goes nowhere, but text_input() asks the fonts
  // for its glyphs before it checks that. The next after_frame() then rebuilds the atlas.
  session().text_input("\u20ac");
  frame();
  EXPECT_TRUE(session().take_fonts_changed()) << "typed text gets its glyph before the frame that shows it";
  EXPECT_NE(session().fonts().font(text_look(scene().at(label)).font)->FindGlyphNoFallback(0x20AC), nullptr);
}

}  // namespace
}  // namespace shell::window
