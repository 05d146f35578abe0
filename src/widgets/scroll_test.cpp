#include "widgets/scroll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/runtime_fixture.h"

namespace widgets {
namespace {

using platform::FieldValue;
using platform::Object;
using platform::ObjectKind;
using platform::Vec3;
using platform::testing::RuntimeFixture;

constexpr std::uint32_t kNone = UINT32_MAX;

// A 420 x 860 canvas seen through an orthographic camera that shows exactly world (0, 0) to
// (420, 860), a strip near its top and a 100 x 20 text in the strip. At 64 frames a second each
// frame is 1/64 s exactly, so a speed of 64 moves the text one world unit a frame.
class ScrollTest : public ::testing::Test {
 protected:
  ScrollTest() {
    f.fps = 64;
    scene().cameras().push_back(platform::Camera{"UICamera", {210, 430, -10}, 430, 420, 860});
    Object c;
    c.name = "Canvas";
    c.canvas = true;
    c.camera = 0;
    canvas = scene().create(c);
    strip = add("TickerStrip", canvas, {0, 800, 0});
    text = add("tickerText", strip, {0, 0, 0}, platform::Rect{0, 0, 100, 20});
  }

  platform::Scene& scene() { return f.runtime->scene(); }
  platform::ObjectRef ref(std::uint32_t index) { return scene().ref(index); }

  std::uint32_t add(const std::string& name, std::uint32_t parent, Vec3 position,
                    std::optional<platform::Rect> rect = std::nullopt) {
    Object o;
    o.name = name;
    o.kind = rect ? ObjectKind::Label : ObjectKind::Panel;
    o.transform.position = position;
    o.has_rect = rect.has_value();
    if (rect) o.rect = *rect;
    return scene().create(o, parent);
  }

  // The ticker on `on`, its values set as the screen sets them.
  Scroll& ticker(std::int64_t speed, bool repeat, std::uint32_t on = kNone, std::uint32_t moved = kNone) {
    const platform::ComponentClass& klass = Scroll::component_class();
    const int i = f.runtime->add_component(klass, on == kNone ? strip : on);
    auto& s = static_cast<Scroll&>(f.runtime->component(static_cast<std::size_t>(i)));
    EXPECT_TRUE(klass.value("scrollSpeed")->set(s, FieldValue{speed}));
    EXPECT_TRUE(klass.value("repeat")->set(s, FieldValue{repeat}));
    klass.field("textToScroll")->ref(s) = ref(moved == kNone ? text : moved);
    return s;
  }

  Vec3 where() { return ref(text).world_position(); }
  void place(float x, float y = 800) { ref(text).set_world_position({x, y, 0}); }

  RuntimeFixture f;
  std::uint32_t canvas = 0, strip = 0, text = 0;
};

TEST_F(ScrollTest, MovesLeftAtItsSpeedWhileOnTheScreen) {
  place(100);
  ticker(64, false);
  f.step();  // start-up; the first frame has no frame time
  EXPECT_EQ(where().x, 100);
  f.step(10);
  EXPECT_EQ(where().x, 90);
  EXPECT_EQ(where().y, 800);
}

TEST_F(ScrollTest, SpeedZeroNeverMoves) {
  place(100);
  ticker(0, true);
  f.step(200);
  EXPECT_EQ(where().x, 100);
}

TEST_F(ScrollTest, ANegativeSpeedMovesRightAndRepeatsFromTheRightEdge) {
  place(300);
  ticker(-640, true);  // ten units a frame
  f.step();
  f.step(12);
  EXPECT_EQ(where().x, 420) << "left edge on the screen's right edge";
  f.step();
  EXPECT_EQ(where().x, 300) << "off the screen: back at its start, without moving this frame";
  f.step();
  EXPECT_EQ(where().x, 310);
}

// The text is put at (x, y) after start-up; the ticker started it at (50, 800).
struct EdgeCase {
  const char* what;
  float x, y;
  bool repeat;
  float x_after, y_after;  // after one frame at one unit a frame
};

class OverlapIsStrict : public ScrollTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(OverlapIsStrict, TouchingTheScreenIsOffIt) {
  const EdgeCase& c = GetParam();
  place(50);
  ticker(64, c.repeat);
  f.step();
  place(c.x, c.y);
  f.step();
  EXPECT_EQ(where().x, c.x_after);
  EXPECT_EQ(where().y, c.y_after);
}

INSTANTIATE_TEST_SUITE_P(Edges, OverlapIsStrict,
                         ::testing::Values(EdgeCase{"right_edge_on_left_edge_repeats", -100, 800, true, 50, 800},
                                           EdgeCase{"right_edge_on_left_edge_stays", -100, 800, false, -100, 800},
                                           EdgeCase{"just_inside_the_left_edge_moves", -99.5f, 800, false, -100.5f,
                                                    800},
                                           EdgeCase{"left_edge_on_right_edge_repeats", 420, 800, true, 50, 800},
                                           EdgeCase{"just_inside_the_right_edge_moves", 419.5f, 800, true, 418.5f, 800},
                                           EdgeCase{"bottom_on_top_edge_repeats", 100, 860, true, 50, 800},
                                           EdgeCase{"top_on_bottom_edge_stays", 100, -20, false, 100, -20},
                                           EdgeCase{"just_below_the_top_edge_moves", 100, 859.5f, true, 99, 859.5f}),
                         [](const ::testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.what); });

TEST_F(ScrollTest, StartingOffTheScreenWithRepeatItIsPutBackEveryFrame) {
  place(500);
  ticker(64, true);
  f.step(20);
  EXPECT_EQ(where().x, 500);
  place(600);  // anything that moves it is undone at the next frame
  f.step();
  EXPECT_EQ(where().x, 500);
}

TEST_F(ScrollTest, StartingOffTheScreenWithoutRepeatItStaysWhereItIs) {
  place(500);
  ticker(64, false);
  f.step(20);
  EXPECT_EQ(where().x, 500);
  place(600);
  f.step();
  EXPECT_EQ(where().x, 600);
}

TEST_F(ScrollTest, LeavingWithoutRepeatStaysOffForGood) {
  place(-90);
  ticker(640, false);
  f.step();
  f.step();
  EXPECT_EQ(where().x, -100) << "its right edge now on the screen's left edge";
  f.step(50);
  EXPECT_EQ(where().x, -100);
}

TEST_F(ScrollTest, ALongFrameMovesTheWholeDistanceAndTheNextFrameResets) {
  place(10);
  ticker(40, true);
  f.step();                                          // frame 0 at 0 s
  f.runtime->run_frame(5 * platform::kNsPerSecond);  // a five-second frame: 200 units
  EXPECT_EQ(where().x, -190) << "moved in one step, off the screen, and not yet reset";
  f.runtime->run_frame(5 * platform::kNsPerSecond + platform::kNsPerSecond / 64);
  EXPECT_EQ(where().x, 10);
  f.runtime->run_frame(5 * platform::kNsPerSecond + 2 * platform::kNsPerSecond / 64);
  EXPECT_EQ(where().x, 9.375f);
}

// The move is along the text's own x axis, turned by its world rotation and never scaled.
struct AxisCase {
  const char* what;
  float parent_rotation, text_rotation;
  float parent_scale, text_scale;
  float dx, dy;  // world move after one frame at one unit a frame
};

class MovesAlongItsOwnAxis : public ScrollTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(MovesAlongItsOwnAxis, OneUnitAFrame) {
  const AxisCase& c = GetParam();
  const std::uint32_t parent = add("Tilted", canvas, {200, 400, 0});
  scene().at(parent).transform.rotation_z = c.parent_rotation;
  scene().at(parent).transform.scale = {c.parent_scale, c.parent_scale, 1};
  const std::uint32_t moved = add("tilted text", parent, {0, 0, 0}, platform::Rect{0, 0, 100, 20});
  scene().at(moved).transform.rotation_z = c.text_rotation;
  scene().at(moved).transform.scale = {c.text_scale, c.text_scale, 1};
  ticker(64, false, parent, moved);
  f.step();
  const Vec3 before = ref(moved).world_position();
  f.step();
  const Vec3 after = ref(moved).world_position();
  EXPECT_NEAR(after.x - before.x, c.dx, 1e-4);
  EXPECT_NEAR(after.y - before.y, c.dy, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Transforms, MovesAlongItsOwnAxis,
                         ::testing::Values(AxisCase{"unrotated", 0, 0, 1, 1, -1, 0},                         //
                                           AxisCase{"rotated_90", 0, 90, 1, 1, 0, -1},                       //
                                           AxisCase{"rotated_180", 0, 180, 1, 1, 1, 0},                      //
                                           AxisCase{"rotated_45", 0, 45, 1, 1, -0.70710678f, -0.70710678f},  //
                                           AxisCase{"parent_rotated_90", 90, 0, 1, 1, 0, -1},                //
                                           AxisCase{"scaled_3", 0, 0, 1, 3, -1, 0},                          //
                                           AxisCase{"parent_scaled_2", 0, 0, 2, 1, -1, 0}),
                         [](const ::testing::TestParamInfo<AxisCase>& p) { return std::string(p.param.what); });

// Turned a quarter, the text's rectangle from corner 0 to corner 2 has a negative width, and the
// overlap test takes it as it comes: from x 10 it spans world x -10 to 10 and still counts as off.
TEST_F(ScrollTest, ANegativeWidthIsUsedAsItComes) {
  const std::uint32_t straddling = add("straddling", canvas, {10, 400, 0}, platform::Rect{0, 0, 100, 20});
  const std::uint32_t inside = add("inside", canvas, {30, 400, 0}, platform::Rect{0, 0, 100, 20});
  scene().at(straddling).transform.rotation_z = 90;
  scene().at(inside).transform.rotation_z = 90;
  ticker(64, false, canvas, straddling);
  ticker(64, false, canvas, inside);
  f.step(2);
  EXPECT_NEAR(ref(straddling).world_position().y, 400, 1e-4);
  EXPECT_NEAR(ref(inside).world_position().y, 399, 1e-4);
}

TEST_F(ScrollTest, TheScreenIsWhatTheCameraShows) {
  // The camera looks at world x 1000 to 1420: the text at x 100 is off that screen.
  scene().cameras()[0].position = {1210, 430, -10};
  place(100);
  const std::uint32_t second = add("second text", strip, {0, 0, 0}, platform::Rect{0, 0, 100, 20});
  ref(second).set_world_position({1100, 800, 0});
  ticker(64, false);
  ticker(64, false, strip, second);
  f.step(11);
  EXPECT_EQ(where().x, 100);
  EXPECT_EQ(ref(second).world_position().x, 1090);
}

TEST_F(ScrollTest, WithoutACanvasOneLineAndNoMovement) {
  const std::uint32_t loose = add("Loose", kNone, {0, 0, 0});
  place(100);
  ticker(64, true, loose);
  f.step(30);
  EXPECT_EQ(where().x, 100);
  EXPECT_EQ(f.lines->lines(), (std::vector<std::string>{"Scroll: no canvas encloses the ticker; it stays still."}));
}

TEST_F(ScrollTest, TheNearestCanvasWithoutACameraOneLineAndNoMovement) {
  // An inner canvas with no camera hides the outer one that has a camera.
  scene().at(strip).canvas = true;
  scene().at(strip).camera = -1;
  place(100);
  ticker(64, true);
  f.step(30);
  EXPECT_EQ(where().x, 100);
  const std::string line = "Scroll: the canvas \"TickerStrip\" renders through no camera; the ticker stays still.";
  EXPECT_EQ(f.lines->lines(), std::vector<std::string>{line});
}

TEST_F(ScrollTest, WithoutATextOneLineAtStartUpAndNothingAfter) {
  const int i = f.runtime->add_component(Scroll::component_class(), strip);
  auto& s = static_cast<Scroll&>(f.runtime->component(static_cast<std::size_t>(i)));
  s.scrollSpeed = 64;
  s.textToScroll.set_label("textToScroll");
  f.step(30);
  EXPECT_EQ(f.lines->lines(), (std::vector<std::string>{"Scroll.Start: missing object: textToScroll is not set"}));
}

TEST_F(ScrollTest, ValuesOfTheWrongTypeAreRefused) {
  const platform::ComponentClass& klass = Scroll::component_class();
  const int i = f.runtime->add_component(klass, strip);
  auto& s = f.runtime->component(static_cast<std::size_t>(i));
  EXPECT_FALSE(klass.value("repeat")->set(s, FieldValue{std::int64_t{1}}));
  EXPECT_FALSE(klass.value("scrollSpeed")->set(s, FieldValue{40.5}));
  EXPECT_FALSE(klass.value("scrollSpeed")->set(s, FieldValue{std::int64_t{1} << 40}));
}

}  // namespace
}  // namespace widgets
