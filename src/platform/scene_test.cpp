/*
 * Checks the tree of screen objects through its handles: what is shown, where things are in the
 * world, cloning, removal, text stamps and the camera's mapping. Shown answers and world maps are
 * kept between reads, so several tests read a value first, change something by one route or
 * another and read again; without the first read a stale answer could not come to light. The
 * scene's revision is compared before and after a step to tell a real change from one that leaves
 * the drawing alone.
 */
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {
namespace {

Object make(std::string name, ObjectKind kind = ObjectKind::Panel, bool active = true) {
  Object o;
  o.name = std::move(name);
  o.kind = kind;
  o.active = active;
  return o;
}

TEST(Scene, ShownOnlyWhenEveryParentIsShown) {
  Scene scene;
  auto root = scene.create(make("Root"));
  auto panel = scene.create(make("Panel", ObjectKind::Panel, false), root);
  auto label = scene.create(make("Label", ObjectKind::Label), panel);
  EXPECT_FALSE(scene.ref(label).shown());
  scene.ref(panel).show();
  EXPECT_TRUE(scene.ref(label).shown());
  scene.ref(root).hide();
  EXPECT_FALSE(scene.ref(label).shown());
  // Hiding a parent writes nothing to what it holds: the label's own flag stays on.
  EXPECT_TRUE(scene.ref(label).active_self());
}

// Shown answers are kept between reads; every way of changing what is shown must show at once.
TEST(Scene, ShownFollowsEveryChangeAfterARead) {
  Scene scene;
  auto root = scene.create(make("Root"));
  auto panel = scene.create(make("Panel"), root);
  auto label = scene.create(make("Label", ObjectKind::Label), panel);
  // This read has the answers kept for the label and both its parents; each ASSERT below does so
  // again before the next change.
  ASSERT_TRUE(scene.shown(label));
  scene.ref(root).hide();
  EXPECT_FALSE(scene.shown(label)) << "a grandparent hidden";
  scene.ref(root).show();
  ASSERT_TRUE(scene.shown(label));
  // at() on a non-const scene drops the kept answers before it hands out the object, so a write
  // made straight through the reference counts.
  scene.at(panel).active = false;
  EXPECT_FALSE(scene.shown(label)) << "a parent changed directly";
  scene.ref(panel).get().active = true;
  ASSERT_TRUE(scene.shown(label));
  scene.ref(panel).get().kind = ObjectKind::Template;
  EXPECT_FALSE(scene.shown(label)) << "inside a template";
  scene.at(panel).kind = ObjectKind::Panel;
  ASSERT_TRUE(scene.shown(label));
  const ObjectRef clone = scene.instantiate(scene.ref(panel), {0, 0, 0});
  EXPECT_TRUE(scene.shown(clone.index()));
  scene.remove(scene.ref(panel));
  EXPECT_FALSE(scene.shown(label)) << "removed with its parent";
  EXPECT_TRUE(scene.shown(clone.index())) << "its clone beside it stays";
}

// A stamped set skips the texts' comparison only while the caller's source and the label's text
// are both as they were: any other change of the label's text makes the next set go through.
TEST(Scene, AStampedSetFollowsEveryOtherChangeOfTheText) {
  Scene scene;
  auto a = scene.create(make("A", ObjectKind::Label));
  auto b = scene.create(make("B", ObjectKind::Label));
  const ObjectRef label = scene.ref(a);
  TextStamp stamp;
  // A created object's text revision is at least 1, so a fresh stamp of zeros never matches and
  // the first set goes through.
  label.set_text("12.5 QZT", stamp, 1);
  EXPECT_EQ(label.text(), "12.5 QZT");
  const std::uint64_t drawn = scene.revision();
  label.set_text("12.5 QZT", stamp, 1);
  EXPECT_EQ(scene.revision(), drawn) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Change> changes = {
      {"a plain set", [&] { label.set_text("typed"); }},
      {"a text event's way, through the scene", [&] { scene.at(a).text = "typed"; }},
      {"a mutable access", [&] { label.get().text = "typed"; }},
  };
  for (const Change& c : changes) {
    c.change();
    // The source is still 1, so only the label's raised text revision can make this set go
    // through.
    label.set_text("12.5 QZT", stamp, 1);
    EXPECT_EQ(label.text(), "12.5 QZT") << c.what;
  }
  label.set_text("12.6 QZT", stamp, 2);
  EXPECT_EQ(label.text(), "12.6 QZT") << "a new source revision";

  // A stamp taken on one label never matches another, even one copied from it.
  scene.ref(b).set_text("other");
  // The stamp holds A's revision, so B's text is compared and replaced; afterwards the stamp holds
  // B's.
  scene.ref(b).set_text("12.6 QZT", stamp, 2);
  EXPECT_EQ(scene.ref(b).text(), "12.6 QZT");
  // A already has this text, so only the stamp changes, back to A's revision.
  label.set_text("12.6 QZT", stamp, 2);
  // as_const picks the at() that raises no revision, so the copy carries the very revision the
  // stamp holds. create() must give it a new one, or the set below would be skipped and leave the
  // changed text in place.
  Object copy = std::as_const(scene).at(a);
  copy.text = "copied, then changed";
  const ObjectRef twin = scene.ref(scene.create(std::move(copy)));
  TextStamp on_twin = stamp;
  twin.set_text("12.6 QZT", on_twin, 2);
  EXPECT_EQ(twin.text(), "12.6 QZT");

  scene.remove(label);
  // The stamp still matches here; the throw depends on the handle being checked before the stamp
  // is compared.
  EXPECT_THROW(label.set_text("12.6 QZT", stamp, 2), MissingObject) << "a dead label still throws";
}

TEST(Scene, FindGivesTheFirstLiveObjectInCreationOrder) {
  Scene scene;
  auto a = scene.create(make("card"));
  auto b = scene.create(make("card"));
  EXPECT_EQ(scene.find("card").index(), a);
  EXPECT_TRUE(scene.find("Card").empty()) << "names are exact";
  scene.remove(scene.ref(a));
  EXPECT_EQ(scene.find("card").index(), b);
  EXPECT_EQ(scene.count("card"), 1u);
}

TEST(Scene, InstantiateClonesDeeplyWithCloneNameAndNoRotation) {
  Scene scene;
  auto parent = scene.create(make("Holder"));
  scene.at(parent).transform.rotation_z = 30;
  // Hidden, a template, and turned by 45 degrees under a parent turned by 30: instantiate has to
  // undo each of these for the clone.
  Object t = make("kelbm1miner", ObjectKind::Template, false);
  t.transform.rotation_z = 45;
  auto templ = scene.create(std::move(t), parent);
  scene.create(make("caption", ObjectKind::Label), templ);

  ObjectRef clone = scene.instantiate(scene.ref(templ), {-999, -999, -999});
  EXPECT_EQ(clone.name(), "kelbm1miner(Clone)");
  EXPECT_TRUE(clone.active_self());
  EXPECT_EQ(scene.at(clone.index()).kind, ObjectKind::Panel);
  EXPECT_FALSE(scene.ref(templ).shown()) << "a template is never on screen";
  scene.ref(parent).show();
  EXPECT_TRUE(clone.shown());
  ASSERT_EQ(scene.at(clone.index()).children.size(), 1u);
  EXPECT_EQ(scene.at(scene.at(clone.index()).children[0]).name, "caption") << "only the clone itself is renamed";
  // The clone's own rotation is -30, which the parent's 30 cancels; the template's 45 is not kept.
  EXPECT_NEAR(scene.world_affine(clone.index()).rotation_z, 0, 1e-4);
  Vec3 p = clone.world_position();
  EXPECT_NEAR(p.x, -999, 1e-2);
  EXPECT_NEAR(p.y, -999, 1e-2);
  EXPECT_NEAR(p.z, -999, 1e-2);
}

TEST(Scene, RemovingNothingDoesNothingAndDeadHandlesThrowNamingTheField) {
  Scene scene;
  scene.remove(ObjectRef{});
  auto card = scene.create(make("card"));
  // The name belongs to this handle, not to the object: another ref() to the same card would not
  // carry it.
  ObjectRef ref = scene.ref(card);
  ref.set_label("balance1");
  scene.remove(ref);
  scene.remove(ref);  // a second removal is harmless
  EXPECT_FALSE(ref.alive());
  try {
    ref.set_text("x");
    FAIL() << "expected MissingObject";
  } catch (const MissingObject& e) {
    EXPECT_NE(std::string(e.what()).find("balance1"), std::string::npos);
  }
  ObjectRef empty;
  empty.set_label("supply");
  EXPECT_THROW(empty.text(), MissingObject);
}

TEST(Scene, RemovingAParentKillsItsChildren) {
  Scene scene;
  auto p = scene.create(make("p"));
  auto c = scene.create(make("c"), p);
  scene.remove(scene.ref(p));
  EXPECT_FALSE(scene.alive(c));
}

TEST(Scene, TranslateLocalTurnsByRotationButIgnoresScale) {
  Scene scene;
  Object o = make("text", ObjectKind::Label);
  o.transform.rotation_z = 90;
  o.transform.scale = {3, 3, 1};
  auto t = scene.create(std::move(o));
  // Turned by 90 degrees, a step left along the object's own axis is a step down in the world. If
  // the scale of 3 counted, y would be -3.
  scene.ref(t).translate_local({-1, 0, 0});
  Vec3 p = scene.ref(t).world_position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, -1, 1e-5);
}

TEST(Scene, WorldCornersFollowParentTransform) {
  Scene scene;
  Object parent = make("canvas");
  parent.transform.position = {100, 50, 0};
  auto p = scene.create(std::move(parent));
  Object label = make("ticker", ObjectKind::Label);
  label.has_rect = true;
  label.rect = {0, 0, 20, 10};
  label.transform.position = {5, 5, 0};
  auto l = scene.create(std::move(label), p);
  // The label's origin is (100 + 5, 50 + 5); its width of 20 and height of 10 are added to that.
  auto corners = scene.ref(l).world_corners();
  EXPECT_EQ(corners[0], (Vec3{105, 55, 0}));  // bottom-left
  EXPECT_EQ(corners[1], (Vec3{105, 65, 0}));  // top-left
  EXPECT_EQ(corners[2], (Vec3{125, 65, 0}));  // top-right
  EXPECT_EQ(corners[3], (Vec3{125, 55, 0}));  // bottom-right
  scene.ref(l).set_world_position({0, 0, 0});
  EXPECT_EQ(scene.at(l).transform.position, (Vec3{-100, -50, 0}));
}

TEST(Camera, MapsScreenCornersToTheVisibleWorld) {
  Camera camera;
  // A world height of 860 over 860 pixels is one unit a pixel, and the camera sits half a view
  // from the origin both ways, so pixels and world units coincide; z is the camera's.
  camera.position = {210, 430, -10};
  camera.half_height = 430;
  camera.pixel_width = 420;
  camera.pixel_height = 860;
  EXPECT_EQ(camera.screen_to_world({0, 0, 0}), (Vec3{0, 0, -10}));
  EXPECT_EQ(camera.screen_to_world({420, 860, 0}), (Vec3{420, 860, -10}));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// World maps are kept between reads; a transform changed in any way, on the object or on a
// parent, must show in the next read, and an unrotated object must map exactly as cos(0) would.
TEST(SceneWorldAffine, FollowsEveryChangeOfATransformAfterARead) {
  Scene scene;
  auto parent = scene.create(make("Parent"));
  Object child = make("Child");
  child.transform.position = {10, 0, 0};
  auto c = scene.create(std::move(child), parent);
  EXPECT_EQ(scene.ref(c).world_position(), (Vec3{10, 0, 0}));

  scene.at(parent).transform.position = {100, 50, 0};
  EXPECT_EQ(scene.ref(c).world_position(), (Vec3{110, 50, 0})) << "a parent moved directly";
  scene.at(parent).transform.rotation_z = 90;
  // A quarter turn takes the child's (10, 0) to (0, 10), which the parent's (100, 50) moves to
  // (100, 60).
  const Vec3 turned = scene.ref(c).world_position();
  EXPECT_NEAR(turned.x, 100, 1e-4);
  EXPECT_NEAR(turned.y, 60, 1e-4);
  scene.at(parent).transform.rotation_z = 0;
  scene.at(c).transform.scale = {2, 2, 1};
  scene.at(c).rect = {0, 0, 5, 5};
  EXPECT_EQ(scene.ref(c).world_corners()[2], (Vec3{120, 60, 0})) << "scale of the object itself";
  scene.ref(c).set_world_position({0, 0, 0});
  EXPECT_EQ(scene.ref(c).world_position(), (Vec3{0, 0, 0}));

  // A move drops the kept maps of the object and everything under it, not only its own.
  Object grandchild = make("Grandchild");
  grandchild.transform.position = {1, 2, 0};
  auto g = scene.create(std::move(grandchild), c);
  // The child sits at the world origin with scale 2, which doubles (1, 2).
  EXPECT_EQ(scene.ref(g).world_position(), (Vec3{2, 4, 0}));
  // The child's stored position is (-100, -50) since its own move, so under a parent at (200, 0)
  // it lands on (100, -50), and the grandchild lies (2, 4) beyond it.
  scene.ref(parent).set_world_position({200, 0, 0});
  EXPECT_EQ(scene.ref(c).world_position(), (Vec3{100, -50, 0})) << "a child of a moved parent";
  EXPECT_EQ(scene.ref(g).world_position(), (Vec3{102, -46, 0})) << "a grandchild of a moved parent";
}

// Only a move that changes the object's position is a change to draw: a still ticker (moved by
// nothing each frame) leaves the scene's revision alone, and a move by any amount does not.
TEST(Scene, AMoveToWhereTheObjectIsChangesNothing) {
  Scene scene;
  Object parent = make("Parent");
  parent.transform.position = {100, 50, 0};
  const auto p = scene.create(std::move(parent));
  Object child = make("Ticker", ObjectKind::Label);
  child.transform.position = {10, 0, 0};
  const ObjectRef ticker = scene.ref(scene.create(std::move(child), p));
  const Vec3 at = ticker.world_position();

  std::uint64_t drawn = scene.revision();
  // Adding -0 to 110 gives 110, and the parent's offset comes off exactly, so the stored 10 keeps
  // its bits.
  ticker.translate_local({-0.0f, 0, 0});
  ticker.set_world_position(at);
  EXPECT_EQ(scene.revision(), drawn) << "moved by nothing";
  EXPECT_EQ(ticker.world_position(), at);

  ticker.translate_local({-0.5f, 0, 0});
  EXPECT_GT(scene.revision(), drawn) << "a move";
  EXPECT_EQ(ticker.world_position(), (Vec3{109.5f, 50, 0}));
  drawn = scene.revision();
  // x and y are where they were; only the sign of z differs, which == would not see.
  ticker.set_world_position({109.5f, -0.0f + 50, -0.0f});
  EXPECT_GT(scene.revision(), drawn) << "z from 0 to -0 is a change of bits";
}

TEST(SceneWorldAffine, AnUnrotatedTransformMapsBitForBitAsTheGeneralFormula) {
  Transform t;
  t.position = {-0.0f, 3.5f, 1};
  t.scale = {1.25f, -0.75f, 2};
  const Affine a = Affine::of(t);
  const double r = 0.0;
  const auto c = static_cast<float>(std::cos(r));
  const auto s = static_cast<float>(std::sin(r));
  // Bits are compared because == takes 0 and -0 as equal: m01, for one, is -0 times -0.75, which
  // must come out as +0.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m00), std::bit_cast<std::uint32_t>(c * t.scale.x));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m01), std::bit_cast<std::uint32_t>(-s * t.scale.y));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m10), std::bit_cast<std::uint32_t>(s * t.scale.x));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m11), std::bit_cast<std::uint32_t>(c * t.scale.y));
}

}  // namespace
}  // namespace platform
