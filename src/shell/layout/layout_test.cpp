/*
 * Builds small scenes in memory, lays them out with fake text measurements and compares the
 * resulting boxes, clips, hit results and focus order with numbers worked out by hand. Most cases
 * go through LayoutTest: they add panels, labels and buttons under its canvas, call run(), and
 * look the placed objects up by scene index. A Layout is a snapshot, so a case that changes the
 * scene lays it out again or, for ticker texts, calls update_ticker_texts. The cases that need
 * other screen sizes, scroll offsets or store prices call lay_out directly. The focus ring, the
 * measuring of long documents and the splitting of a document into title and body are tested
 * without the fixture.
 */
#include "shell/layout/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/layout/testing/fake_metrics.h"
#include "shell/layout/testing/scene_builder.h"

namespace shell::layout {
namespace {

using platform::ObjectKind;
using testing::FakeMetrics;
using testing::SceneBuilder;

// The members are initialised in the order they are declared: the builder is made from the scene
// and the canvas from the builder, so scene must stay first and canvas after b. GoogleTest makes a
// new fixture for each test, so no scene carries over from one to the next.
class LayoutTest : public ::testing::Test {
 protected:
  // Passes default inputs, so panels stand at their top and purchase buttons have no price to make
  // room for. Call it after the scene is complete; later changes to the scene do not reach the
  // Layout it returned.
  Layout run() { return lay_out(scene, {0, 0, 420, 860}, metrics); }
  // Uses EXPECT rather than ASSERT because an ASSERT returns without a value, which a function
  // returning a Box cannot do. An object that was not placed fails the test and yields an all-zero
  // box, so the comparisons that follow still run without following a null pointer.
  Box box_of(const Layout& l, std::uint32_t o) {
    const Placed* p = l.find(o);
    EXPECT_NE(p, nullptr) << scene.at(o).name << " was not placed";
    return p != nullptr ? p->box : Box{};
  }
  platform::Scene scene;
  SceneBuilder b{scene};
  FakeMetrics metrics;
  std::uint32_t canvas = b.canvas();
};

// The bar has a background and touches the column's edges, while the title, the content and the
// button keep 20 px from the sides. The panel named Content gives no height, which makes it the
// one that stretches.
TEST_F(LayoutTest, ColumnStacksBarsFlushAndInsetsContentSharingTheRest) {
  const auto home = b.panel(canvas, "Home", {{"placement", "fill"}, {"layout", "column"}});
  const auto bar = b.panel(home, "Bar", {{"height", "48"}, {"background", "#15233A"}});
  const auto title = b.label(home, "Title", "Hi", {{"role", "title"}});
  const auto content = b.panel(home, "Content");
  const auto button = b.button(home, "Go", "Go");
  const Layout l = run();

  EXPECT_EQ(box_of(l, home), (Box{0, 0, 420, 860}));
  EXPECT_EQ(box_of(l, bar), (Box{0, 0, 420, 48})) << "a bar spans the column and sits at its top";
  EXPECT_EQ(box_of(l, title), (Box{20, 68, 380, 26})) << "content is inset by the screen's padding";
  // The flexible panel takes what the others leave: 860 - 48 - 26 - 48 - paddings and gaps.
  const Box c = box_of(l, content);
  EXPECT_EQ(c.y, 68 + 26 + 12);
  // This comes to 674: the content runs from 106 to 780, and a gap of 12 leads to the button at
  // 792, which ends at 840, 20 px above the bottom edge.
  EXPECT_EQ(c.h, 860 - 48 - 20 - 26 - 12 - 12 - 48 - 20);
  EXPECT_EQ(box_of(l, button), (Box{20, 860 - 20 - 48, 380, 48})) << "so the last button ends at the bottom padding";
}

TEST_F(LayoutTest, HiddenObjectsAndTemplatesTakeNoRoom) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto gone = b.label(home, "Gone", "x");
  scene.at(gone).active = false;
  b.add(home, "Card", ObjectKind::Template);
  const auto first = b.label(home, "First", "y");
  const Layout l = run();
  EXPECT_EQ(l.find(gone), nullptr);
  EXPECT_EQ(l.find(scene.find("Card").index()), nullptr);
  // 20 is the column's own padding. Had the hidden label or the template kept a place, even an
  // empty one, at least a gap would have pushed this label further down.
  EXPECT_EQ(box_of(l, first).y, 20);
}

TEST_F(LayoutTest, GridPlacesClonesBesideTheirTemplateInCreationOrder) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto grid = b.panel(home, "Cards", {{"layout", "grid:4"}, {"height", "260"}});
  const auto tpl = b.add(grid, "kelbm1miner", ObjectKind::Template, {{"role", "card"}});
  scene.at(tpl).has_rect = true;
  // The rectangle serves as a shape and not as a size: 96 by 60 is scaled to the width of the
  // grid's cell.
  scene.at(tpl).rect = {0, 0, 96, 60};
  std::vector<std::uint32_t> cards;
  cards.reserve(5);
  for (int i = 0; i < 5; ++i) cards.push_back(scene.instantiate(scene.ref(tpl), {0, 0, 0}).index());
  const Layout l = run();
  // The grid is 380 px wide inside the column's padding, and three gaps of 10 leave 350 px, so a
  // cell is 87.5 px wide and 54.6875 px high. The card with index 4 is back in column 0, at x 20.
  const float cell = (380 - 3 * 10) / 4.0f;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Box c = box_of(l, cards[i]);
    EXPECT_FLOAT_EQ(c.x, 20 + static_cast<float>(i % 4) * (cell + 10)) << "card " << i;
    EXPECT_FLOAT_EQ(c.w, cell);
    EXPECT_FLOAT_EQ(c.h, cell * 60 / 96) << "the template's rectangle gives the cards' shape";
  }
  EXPECT_GT(box_of(l, cards[4]).y, box_of(l, cards[3]).y) << "the fifth card starts a new row";
  EXPECT_EQ(l.find(cards[0])->visual, Visual::Card);
}

// The order in which the three panels are added to the canvas decides the outcome. Home comes
// before the menu and stops at 796, where the menu starts; Rules comes after it and takes the full
// 860. Swapping these lines would change what is tested.
TEST_F(LayoutTest, FillPanelsLeaveRoomForABarAboveThemButNotForOneBelow) {
  const auto home = b.panel(canvas, "Home", {{"placement", "fill"}});
  const auto menu = b.panel(canvas, "Menu", {{"placement", "bottom"}, {"height", "64"}, {"layout", "row"}});
  const auto rules = b.panel(canvas, "Rules", {{"placement", "fill"}});
  const Layout l = run();
  EXPECT_EQ(box_of(l, home), (Box{0, 0, 420, 860 - 64}));
  EXPECT_EQ(box_of(l, menu), (Box{0, 860 - 64, 420, 64}));
  EXPECT_EQ(box_of(l, rules), (Box{0, 0, 420, 860})) << "a panel stacked above the menu covers it";
}

TEST_F(LayoutTest, RowSharesWidthAndCentresLabelsAndButtons) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}, {"padding", "0"}});
  const auto row = b.panel(home, "Row", {{"layout", "row"}, {"height", "60"}, {"gap", "0"}});
  const auto a = b.button(row, "A", "A");
  const auto c = b.label(row, "C", "C", {{"font_size", "20"}});
  const Layout l = run();
  // With no padding and no gap the two children get 210 px each. Both are centred in the row's 60
  // px: (60 - 48) / 2 = 6 for the button, and (60 - 20) / 2 = 20 for the label below.
  EXPECT_EQ(box_of(l, a), (Box{0, 6, 210, 48})) << "a button keeps its own height, clear of the row's edges";
  EXPECT_EQ(box_of(l, c), (Box{210, 20, 210, 20}));
}

TEST_F(LayoutTest, DialogIsCentredOverAScrimThatTakesEveryPointer) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto under = b.button(home, "Under", "Under");
  const auto quit = b.panel(canvas, "Quit", {{"placement", "dialog"}, {"background", "#1B2A44"}});
  scene.at(quit).has_rect = true;
  scene.at(quit).rect = {0, 0, 340, 200};
  const auto ok = b.button(quit, "OK", "OK");
  const Layout l = run();
  const Box d = box_of(l, quit);
  // The rectangle gives the dialog its width, and (420 - 340) / 2 puts it at x 40. Its height of
  // 200 is not used: one button of 48 between paddings of 22 makes 92, so the dialog runs from 384
  // to 476.
  EXPECT_EQ(d.w, 340);
  EXPECT_FLOAT_EQ(d.x, 40);
  EXPECT_FLOAT_EQ(d.y + d.h / 2, 430) << "centred";
  EXPECT_EQ(d.h, 22 + 48 + 22) << "as tall as its content";

  const Box u = box_of(l, under);
  // The point is (21, 21), far above the dialog's top at 384, so it is the scrim and not the
  // dialog's own box that stops the hit here.
  EXPECT_EQ(l.hit(u.x + 1, u.y + 1), nullptr) << "the scrim takes the pointer from what lies under the dialog";
  const Box o = box_of(l, ok);
  ASSERT_NE(l.hit(o.x + 5, o.y + 5), nullptr);
  EXPECT_EQ(l.hit(o.x + 5, o.y + 5)->object, ok);
  EXPECT_EQ(l.focus_order(), std::vector<std::uint32_t>{ok}) << "the keyboard reaches only the dialog";

  // A hidden dialog must take its scrim with it. The layout in l still has both, so the scene is
  // laid out again before the same point is tried.
  scene.at(quit).active = false;
  const Layout open = run();
  ASSERT_NE(open.hit(u.x + 1, u.y + 1), nullptr);
  EXPECT_EQ(open.hit(u.x + 1, u.y + 1)->object, under);
}

TEST_F(LayoutTest, AnOpaquePanelAboveHidesButtonsFromPointerAndKeyboard) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto go = b.button(home, "Go", "Go");
  const auto shop = b.panel(canvas, "Shop", {{"background", "#101C30"}});
  const auto buy = b.button(shop, "Buy", "Buy");
  const Layout l = run();
  const Box g = box_of(l, go);
  EXPECT_EQ(l.hit(g.x + 1, g.y + 1)->object, buy) << "the shop's button lies on top at the same place";
  EXPECT_EQ(l.focus_order(), std::vector<std::uint32_t>{buy});
  EXPECT_EQ(l.hit(410, 850), nullptr) << "the shop's background blocks the rest";
}

TEST_F(LayoutTest, TickerTextFollowsItsWorldPositionClippedToTheStrip) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto bar = b.panel(home, "Top", {{"height", "48"}, {"background", "#15233A"}, {"layout", "overlay"}});
  // World y grows upwards while layout y grows downwards: 812 is 860 - 48, the bottom edge of a
  // bar at the top of the screen. The text's own 12 is measured up from that edge, so its box ends
  // at 48 - 12 = 36 and, being 24 high, starts at 12.
  scene.at(bar).transform.position = {0, 812, 0};
  const auto strip = b.panel(bar, "Strip", {{"role", "ticker"}, {"layout", "overlay"}, {"height", "48"}});
  scene.at(strip).has_rect = true;
  scene.at(strip).rect = {0, 0, 420, 48};
  const auto text = b.label(strip, "tickerText", "News", {{"role", "ticker"}});
  scene.at(text).has_rect = true;
  scene.at(text).rect = {0, 0, 900, 24};
  scene.at(text).transform.position = {419, 12, 0};

  // Not const, unlike the layouts of the other tests, because update_ticker_texts moves the text
  // inside it.
  Layout l = run();
  const Placed* t = l.find(text);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->visual, Visual::TickerText);
  EXPECT_EQ(t->box, (Box{419, 12, 900, 24})) << "12 up from the strip's bottom edge at y 48";
  EXPECT_EQ(t->clip, (Box{0, 0, 420, 48}));
  ASSERT_EQ(l.ticker_texts.size(), 1u);

  // Moves the object in the scene alone. The box in the layout stays at 419 until
  // update_ticker_texts copies the new position over, which gives 319 without a new layout pass.
  scene.ref(text).translate_local({-100, 0, 0});
  update_ticker_texts(l, scene);
  EXPECT_EQ(l.find(text)->box.x, 319);

  // On a screen twice as wide the run spans it, and the text keeps its place in the strip's height.
  const Layout wide = lay_out(scene, {0, 0, 840, 390}, metrics);
  // The strip was made for 420 px and is now 840 wide, so horizontal measures double: x 319
  // becomes 638 and the width 900 becomes 1800. Vertical ones are not scaled, which keeps y 12 and
  // height 24.
  EXPECT_EQ(wide.find(text)->box, (Box{638, 12, 1800, 24}));
}

// The text would be 3200 px wide on one line, against the 380 px the column offers, so the two
// labels differ in nothing but their overflow setting.
TEST_F(LayoutTest, AnEllipsisLabelTakesOneLineHoweverLongItsText) {
  const auto home = b.panel(canvas, "Home", {{"placement", "fill"}, {"layout", "column"}});
  const std::string long_text(400, 'x');
  const auto wrapped = b.label(home, "Wrapped", long_text, {{"role", "body"}});
  const auto cut = b.label(home, "Cut", long_text, {{"role", "body"}, {"overflow", "ellipsis"}});
  const Layout l = run();
  EXPECT_GT(box_of(l, wrapped).h, 16) << "a plain label wraps and grows";
  EXPECT_EQ(box_of(l, cut).h, 16) << "one line of the body font";
}

TEST_F(LayoutTest, AColumnTallerThanItsBoxScrollsWithRoomAfterItsLastLine) {
  const auto home = b.panel(canvas, "Home", {{"placement", "fill"}, {"layout", "column"}});
  std::vector<std::uint32_t> buttons;
  buttons.reserve(20);
  for (int i = 0; i < 20; ++i) buttons.push_back(b.button(home, "B" + std::to_string(i), "Go"));
  // Padding, twenty buttons, nineteen gaps and padding again make 1228 px, well over the 860 px of
  // the panel. With the extra 16 px the content is 1244 px high.
  const float content = 20 + 20 * 48 + 19 * 12 + 20;

  const Layout top = run();
  const Placed* panel = top.find(home);
  ASSERT_TRUE(panel->scrolls());
  EXPECT_EQ(panel->content_h, content + 16) << "its padding and room beyond it after the last line";
  EXPECT_EQ(box_of(top, buttons[19]).y, 20 + 19 * 60);
  EXPECT_EQ(top.find(buttons[19])->clip, (Box{0, 0, 420, 860})) << "clipped to the panel's view";
  EXPECT_EQ(top.focus_order().size(), 20u) << "a control out of view can be reached, to be scrolled to";
  // The furthest the panel can scroll: 1244 - 860 = 384. Showing the last button whole takes less,
  // 1208 - 860 = 348, because the padding and the extra room below it may stay out of view.
  const float end = content + 16 - 860;
  EXPECT_EQ(top.offset_showing(*top.find(buttons[0])), 0.0f);
  EXPECT_EQ(top.offset_showing(*top.find(buttons[19])), box_of(top, buttons[19]).bottom() - 860);

  // Offsets outside the range are pulled back into it: -50 becomes 0 and 5000 becomes 384, while
  // 100 is kept. Boxes move up by the kept offset and not by the one asked for.
  for (const auto& [asked, kept] : {std::pair{100.0f, 100.0f}, {-50.0f, 0.0f}, {5000.0f, end}}) {
    // LayoutInputs holds a plain pointer to the offsets, so the map needs a name and must live
    // until lay_out returns.
    const ScrollOffsets scroll{{home, asked}};
    const Layout l = lay_out(scene, {0, 0, 420, 860}, metrics, {.scroll = &scroll});
    EXPECT_EQ(l.find(home)->scrolled, kept) << asked;
    EXPECT_EQ(box_of(l, buttons[0]).y, 20 - kept) << asked;
  }
  const ScrollOffsets bottom{{home, 5000}};
  const Layout l = lay_out(scene, {0, 0, 420, 860}, metrics, {.scroll = &bottom});
  EXPECT_EQ(box_of(l, buttons[19]).bottom(), 860 - 20 - 16) << "the last control clears the edge";
  ASSERT_NE(l.scroller_at(200, 400), nullptr);
  EXPECT_EQ(l.scroller_at(200, 400)->object, home);
}

TEST_F(LayoutTest, BoxesGrowToHoldTheirWrappedTexts) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const std::string text(100, 'x');  // 800 px of body text, one word that breaks where it must
  const auto card = b.panel(home, "Card", {{"role", "card"}, {"height", "40"}, {"layout", "column"}});
  const auto in_card = b.label(card, "InCard", text, {{"role", "body"}});
  const auto row = b.panel(home, "Row", {{"layout", "row"}, {"height", "28"}});
  const auto in_row = b.label(row, "InRow", text, {{"role", "body"}});
  const auto button = b.button(row, "Button", "Go", {{"width", "100"}});
  const Layout l = run();
  // The column gives the card 380 px and the card's padding of 10 on both sides leaves 360, so 800
  // px of text needs three lines. The card becomes 68 px high although it asks for 40.
  EXPECT_EQ(box_of(l, in_card).h, 3 * 16) << "wrapped inside the card's padding";
  EXPECT_EQ(box_of(l, card).h, 3 * 16 + 2 * 10) << "the card's height is its least";
  EXPECT_EQ(box_of(l, in_row).h, 3 * 16);
  // The wrapped label and the button both need 48 px here, so the row grows past the 28 it asks
  // for.
  EXPECT_EQ(box_of(l, row).h, 48) << "as tall as its tallest child";
  EXPECT_EQ(box_of(l, button).h, 48);
}

// The same scene is laid out at two widths. Five counts of 64 px and four gaps of 10 make 360 px,
// which fits the 380 px of the wide screen but not the 280 px of the narrow one.
TEST_F(LayoutTest, ARowThatDoesNotFitWrapsOntoMoreLinesAndAGridTakesFewerColumns) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto row = b.panel(home, "Counts", {{"layout", "row"}, {"height", "28"}});
  std::vector<std::uint32_t> counts;
  for (int i = 1; i <= 5; ++i) counts.push_back(b.label(row, "C" + std::to_string(i), "R1 : 13x"));  // 64 px
  const auto grid = b.panel(home, "Cards", {{"layout", "grid:4"}, {"gap", "8"}});
  std::vector<std::uint32_t> cards;
  for (int i = 0; i < 4; ++i) {
    const auto card = b.panel(grid, "Card" + std::to_string(i), {{"role", "card"}, {"layout", "column"}});
    b.label(card, "Rate" + std::to_string(i), "0.00002 QZT/s", {{"role", "caption"}});  // 84.5 px and padding
    cards.push_back(card);
  }

  const Layout wide = run();
  for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(box_of(wide, counts[i]).y, box_of(wide, counts[0]).y);
  // Four cells of 89 px would cut the rates; three of 121 hold them.
  EXPECT_EQ(box_of(wide, cards[2]).y, box_of(wide, cards[0]).y);
  EXPECT_GT(box_of(wide, cards[3]).y, box_of(wide, cards[0]).y);

  const Layout narrow = lay_out(scene, {0, 0, 320, 568}, metrics);
  // 280 px: three counts of 64 and their gaps on the first line, two on the second.
  EXPECT_EQ(box_of(narrow, counts[2]).y, box_of(narrow, counts[0]).y);
  // Three counts take 212 px with their gaps and a fourth would make 286, over the 280 available,
  // so the fourth count opens the second line.
  EXPECT_GT(box_of(narrow, counts[3]).y, box_of(narrow, counts[0]).y);
  for (std::uint32_t c : counts) EXPECT_GE(box_of(narrow, c).w, 64) << "no count is cut";
  EXPECT_GE(box_of(narrow, row).h, 2 * 16 + 10);
  // In 280 px, three cells of 88 would cut them too: two.
  EXPECT_EQ(box_of(narrow, cards[1]).y, box_of(narrow, cards[0]).y);
  EXPECT_GT(box_of(narrow, cards[2]).y, box_of(narrow, cards[0]).y);
  // A rate of 84.5 px with the card's padding on both sides needs 104.5 px. Three columns would
  // give 88 px and two give 136, so the grid stops at two although it asks for four.
  EXPECT_EQ(box_of(narrow, cards[0]).w, (280 - 8) / 2.0f);
}

// A store with a single product, enough for lay_out to look up a price. Purchases cannot be
// completed or failed through it, and a confirm handler is dropped without being called.
class OneProduct final : public platform::PurchaseService {
 public:
  const std::vector<platform::Product>& catalogue() const override { return products_; }
  // The pointer leads into products_, so it is good for as long as the store lives. An unknown id
  // gives null.
  const platform::Product* product(std::string_view id) const override {
    return id == products_[0].id ? &products_[0] : nullptr;
  }
  bool complete(std::string_view) override { return false; }
  bool fail(std::string_view, platform::FailureReason) override { return false; }
  void set_confirm_handler(std::function<void(const platform::Product&)>) override {}

 private:
  std::vector<platform::Product> products_{{"coins_50", "50 QZT", "$44.99"}};
};

// The same two buttons are laid out three times, so that first the width of the screen and then
// the price decides the number of columns. The phone offers (380 - 8) / 2 = 186 px a cell, less
// than the 195.5 needed; the wide screen offers 398.
TEST_F(LayoutTest, PurchaseButtonsTakeOneColumnWhenTwoWouldCutTheirTextsOrPrice) {
  const auto home = b.panel(canvas, "Home", {{"layout", "column"}});
  const auto grid = b.panel(home, "TopUps", {{"layout", "grid:2"}, {"gap", "8"}});
  std::vector<std::uint32_t> buttons;
  for (int i = 0; i < 2; ++i) {
    const auto p = b.add(grid, "Coins" + std::to_string(i), ObjectKind::PurchaseButton, {{"caption", "Coin top-up"}});
    scene.at(p).text = "50 QZT";
    scene.at(p).purchase.product = "coins_50";
    buttons.push_back(p);
  }
  const OneProduct store;
  // 16 + 71.5 (the caption) + 12 + 8 + 72 (the price) + 16 = 195.5 px a cell.
  const Layout phone = lay_out(scene, {0, 0, 420, 860}, metrics, {.purchases = &store});
  EXPECT_EQ(box_of(phone, buttons[0]).w, 380) << "two cells of 186 px would cut them";
  const Layout wide = lay_out(scene, {0, 0, 844, 390}, metrics, {.purchases = &store});
  EXPECT_EQ(box_of(wide, buttons[1]).y, box_of(wide, buttons[0]).y);
  const Layout unpriced = lay_out(scene, {0, 0, 420, 860}, metrics);
  // Both buttons still name their product, but with no store passed in there is no price to show.
  // Without its 72 px a cell needs at most 123.5, which fits in 186.
  EXPECT_EQ(box_of(unpriced, buttons[1]).y, box_of(unpriced, buttons[0]).y) << "without a price, two fit";
}

TEST(FocusRingBox, StaysInsideThePhoneScreen) {
  const Box screen{0, 0, 420, 860};
  EXPECT_EQ(focus_ring_box({100, 100, 50, 40}, screen, 3), (Box{97, 97, 56, 46})) << "room around it: outside the item";
  // A tab of the bottom bar touches the screen's edges: the ring is pulled in to lie inside.
  const Box tab = focus_ring_box({0, 796, 140, 64}, screen, 3);
  // Going 3 px outwards gives x from -3 to 143 and y from 793 to 863. The left edge is pulled in
  // to 1 and the bottom to 859, one pixel inside the screen, while the top and right edges keep
  // their full gap.
  EXPECT_EQ(tab, (Box{1, 793, 142, 66}));
  EXPECT_EQ(tab.intersect(screen), tab);
}

// Counts the bytes of the longest text measured.
class RecordingMetrics final : public TextMetrics {
 public:
  // Remembers the longest text across calls, since a document may be measured several times with
  // longer and longer prefixes. The member is mutable because the interface measures through const
  // methods.
  float text_height(std::string_view text, const FontSpec& font, float wrap_width) const override {
    longest = std::max(longest, text.size());
    return fake.text_height(text, font, wrap_width);
  }
  float text_width(std::string_view text, const FontSpec& font) const override { return fake.text_width(text, font); }
  float line_height(const FontSpec& font) const override { return fake.line_height(font); }
  FakeMetrics fake;
  mutable std::size_t longest = 0;
};

// The box height shows how many lines the document was given, and the longest text measured shows
// how much work that took. A megabyte of text must not be measured whole when a short prefix
// already fills the view.
TEST(DocumentLayout, ADocumentIsAsTallAsItsTextUpToAScrollingHeightAndMeasuresOnlyThatMuch) {
  struct Case {
    float screen_w;
    std::size_t bytes;
    int lines;  // of its whole text at that width (0: more than it shows)
    std::size_t most_measured;
  };
  // A document's glyphs are 7.5 px wide: 46 a line at 420 px, 26,656 at 200,000.
  const Case cases[] = {
      {420, 15, 1, 15},
      {420, 1 << 20, 0, 1024},
      {200000, 100000, 4, 100000},      // wider than the first prefixes, shorter than the limit
      {200000, 8 << 20, 0, 256 << 10},  // prefixes grow until their lines fill the view
      {200000, 200000, 0, 200000},      // the whole text once a prefix would be longer
  };
  for (const Case& c : cases) {
    platform::Scene scene;
    SceneBuilder b{scene};
    const auto home = b.panel(b.canvas(), "Home", {{"layout", "column"}});
    const auto doc = b.label(home, "Doc", std::string(c.bytes, 'x'), {{"role", "document"}});
    // The buttons alone are taller than the 860 px screen, so the column has no spare height to
    // give and the document gets just the height it asks for.
    for (int i = 0; i < 20; ++i) b.button(home, "B" + std::to_string(i), "Go");  // the column scrolls
    RecordingMetrics metrics;
    const Layout l = lay_out(scene, {0, 0, c.screen_w, 860}, metrics);
    const float f = static_cast<float>(text_look(scene.at(doc)).font.size);
    // A glyph 7.5 px wide means a 15 px font here, so a line is 19 px and 14 px of room lies above
    // and below the text. One line gives 47 and four give 104; a fifth would make 123, so the
    // height stops at 120.
    const float expected = c.lines == 0 ? 120 : 2 * 14 + static_cast<float>(c.lines) * (f + 4);
    ASSERT_NE(l.find(doc), nullptr);
    EXPECT_EQ(l.find(doc)->box.h, expected) << c.bytes << " bytes at " << c.screen_w;
    EXPECT_EQ(metrics.longest, c.most_measured) << c.bytes << " bytes at " << c.screen_w;
  }
}

// The expected split of one text. Where no title is found, body repeats the text unchanged,
// leading blank lines included.
struct TitleCase {
  const char* text;
  const char* title;
  const char* body;
};

// When a title is found, the blank line after it belongs to neither part, with either style of
// line ending. The rows with no title each break one condition, so a change to the rule shows
// which one it touched.
TEST(DocumentParts, AShortFirstLineBeforeABlankLineIsTheTitle) {
  const TitleCase cases[] = {
      {"Privacy\n\nWhat stays.", "Privacy", "What stays."},
      {"Terms of use\r\n\r\nBy using it.", "Terms of use", "By using it."},
      {"Privacy\nWhat stays.", "", "Privacy\nWhat stays."},            // no blank line: a paragraph
      {"It is simulated.\n\nMore.", "", "It is simulated.\n\nMore."},  // a sentence, not a title
      {"Tiers:\n\nR1", "", "Tiers:\n\nR1"},                            // introduces what follows
      {"One line only", "", "One line only"},
      {"", "", ""},
      {"\n\nBody", "", "\n\nBody"},
  };
  for (const TitleCase& c : cases) {
    const DocumentParts parts = document_parts(c.text);
    EXPECT_EQ(parts.title, c.title) << c.text;
    EXPECT_EQ(parts.body, c.body) << c.text;
  }
  // This line is followed by a blank one and ends in neither a full stop nor a colon, so its 61
  // characters are the one thing that keeps it from being a title.
  const std::string paragraph = std::string(61, 'a') + "\n\nb";
  EXPECT_TRUE(document_parts(paragraph).title.empty()) << "longer than a heading";
}

}  // namespace
}  // namespace shell::layout
