// The ticker as the app's screen sets it up: the screen file, its camera and canvas, the text's
// place and the speed and repeat values it gives. The ticker's own cases are in
// src/widgets/scroll_test.cpp on a hand-made screen; this checks that the real one runs.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/runtime_fixture.h"
#include "screen/app_catalogue.h"
#include "screen/screen_loader.h"

namespace {

class TickerOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    f.fps = 64;  // 1/64 s frames: 40 units a second move exactly 0.625 units a frame
    const auto loaded =
        screen::load_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json", screen::app_catalogue(), *f.runtime);
    ASSERT_TRUE(loaded) << loaded.error().text();
    text = f.runtime->scene().find("tickerText");
    ASSERT_TRUE(text.alive());
  }

  float x() const { return text.world_position().x; }

  platform::testing::RuntimeFixture f;
  platform::ObjectRef text;
};

TEST_F(TickerOnScreen, MovesLeftFromItsStartAndComesBackOnceOffTheScreen) {
  const platform::Vec3 start = text.world_position();
  f.step();  // start-up: the first frame has no frame time
  EXPECT_EQ(x(), start.x);
  f.step(64);
  EXPECT_FLOAT_EQ(x(), start.x - 40) << "40 units a second, to the left";
  EXPECT_EQ(text.world_position().y, start.y);

  // It starts on the screen, so it moves until its right edge has passed the left one.
  const float width = text.world_corners()[2].x - text.world_corners()[0].x;
  ASSERT_GT(width, 0);
  ASSERT_LT(start.x, 420) << "a text starting off the screen would never move";
  const int frames_to_leave = static_cast<int>((start.x + width) / 0.625f) + 2;
  float lowest = x();
  int frame = 0;
  for (; frame < frames_to_leave && x() <= lowest; ++frame) {
    lowest = x();
    f.step();
  }
  EXPECT_LE(lowest + width, 0) << "off the screen before it came back";
  EXPECT_EQ(x(), start.x) << "back at its start after " << frame << " frames";

  // And it runs again from there.
  f.step(64);
  EXPECT_FLOAT_EQ(x(), start.x - 40);
}

}  // namespace
