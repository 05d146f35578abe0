/*
 * Takes one RedrawPlanner through a chain of scene changes and checks how much it wants redrawn
 * after each. Every after_frame call sets the baseline for the next, so the steps depend on their
 * order.
 */
#include "shell/layout/redraw_plan.h"

#include <gtest/gtest.h>

#include "shell/layout/testing/scene_builder.h"

namespace shell::layout {

namespace {

TEST(RedrawPlanner, SortsEachFrameByWhatItChangedOnScreen) {
  platform::Scene scene;
  testing::SceneBuilder b(scene);
  const auto canvas = b.canvas();
  const auto label = b.label(canvas, "balance1", "0 QZT");
  const auto ticker = b.label(canvas, "tickerText", "News", {{"role", "ticker"}});
  const auto panel = b.panel(canvas, "Shop");
  RedrawPlanner planner;

  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "the first frame draws everything";
  EXPECT_EQ(planner.after_frame(scene), Redraw::None) << "nothing changed";

  scene.ref(ticker).translate_local({-1, 0, 0});
  EXPECT_EQ(planner.after_frame(scene), Redraw::Tickers) << "only the ticker moved";

  scene.ref(label).set_text("1E-05 QZT");
  scene.ref(ticker).translate_local({-1, 0, 0});
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "a text changed as the ticker moved";

  // Gets the planner past its early return on an equal revision, so None has to come from
  // comparing the slots.
  scene.touch();
  EXPECT_EQ(planner.after_frame(scene), Redraw::None) << "a revision that changed nothing drawn";

  scene.ref(panel).hide();
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full);
  scene.instantiate(scene.ref(panel), {0, 0, 0});
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "a new object";
  scene.remove(scene.find("Shop(Clone)"));
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "a removed object";

  const auto hidden = b.label(scene.find("Shop").index(), "ShopNote", "Closed");
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "a new object, on a hidden panel";
  scene.ref(hidden).set_text("Open");
  EXPECT_EQ(planner.after_frame(scene), Redraw::None) << "a text that is not shown changed";
  // The planner still holds "Closed" for the label, since hidden text is not compared. This frame
  // stores "Open", which the next step is then measured against.
  scene.ref(panel).show();
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "the panel shows with it";
  scene.ref(hidden).set_text("Open late");
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "a shown text changed";

  // The scene has not changed since the last call, so Full can come only from the planner's
  // cleared valid_ flag.
  planner.invalidate();
  EXPECT_EQ(planner.after_frame(scene), Redraw::Full) << "after an expose or a resize";
}

}  // namespace
}  // namespace shell::layout
