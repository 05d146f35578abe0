/*
 * Stores screen objects in slots that are never reused and answers where they are and whether they
 * show. Handles check that their object lives, then change it and announce the change: raising the
 * transform or visibility counter makes kept answers stale, a text counter numbers the texts, and
 * touch() marks the drawing as changed. World maps and shown answers are worked out on demand up
 * the chain of parents and kept in each object with the counter's value, so a change made without
 * announcing it leaves stale answers behind.
 */
#include "platform/scene.h"

#include <array>
#include <bit>
#include <cstdint>

namespace platform {

namespace {
// Equal to the bit: a move from 0 to -0, or from one NaN to another, is still a move.
bool same_bits(Vec3 a, Vec3 b) {
  // With == a 0 and a -0 would be equal and a NaN unequal even to itself, so an object at NaN
  // would count as moved on every call.
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// In the order of ObjectKind's enumerators: both lookups below take the position as the kind's
// value, so a new kind needs its name at the matching place.
constexpr std::array<std::string_view, 6> kKindNames{"panel",  "label",           "entry",
                                                     "button", "purchase_button", "template"};
}  // namespace

std::string_view kind_name(ObjectKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)); }

std::optional<ObjectKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<ObjectKind>(i);
  return std::nullopt;
}

Vec3 Camera::screen_to_world(Vec3 screen) const {
  // With half_height 215 and pixel_height 860 a pixel is 0.5 units, so a point 210 pixels right of
  // the centre lies 105 units right of the camera. pixel_height must not be 0.
  const float units_per_pixel = 2 * half_height / static_cast<float>(pixel_height);
  return {position.x + (screen.x - static_cast<float>(pixel_width) / 2) * units_per_pixel,
          position.y + (screen.y - static_cast<float>(pixel_height) / 2) * units_per_pixel, position.z + screen.z};
}

// --- ObjectRef ---------------------------------------------------------------------------------

Object& ObjectRef::get() const {
  // The caller may write anything through the reference, so the kept answers are dropped
  // beforehand. A write made after a later read has kept a new answer goes unnoticed: take a fresh
  // reference for it.
  Object& o = checked();
  scene_->transforms_changed();
  scene_->visibility_changed();
  o.text_revision = ++scene_->text_revisions_;
  return o;
}

namespace {
// Out of line, so that the check of every handle use stays a few instructions.
[[noreturn, gnu::noinline, gnu::cold]] void raise_missing(const std::string& label, bool set) {
  throw MissingObject((label.empty() ? std::string("object") : label) + (set ? " has been removed" : " is not set"));
}
}  // namespace

void ObjectRef::throw_missing() const { raise_missing(label_, scene_ != nullptr); }

void ObjectRef::set_text(std::string_view text) const {
  Object& o = checked();
  if (o.text == text) return;
  o.text = text;
  o.text_revision = ++scene_->text_revisions_;
  scene_->touch();
}

void ObjectRef::set_active(bool active) const {
  Object& o = checked();
  if (o.active == active) return;
  o.active = active;
  scene_->visibility_changed();
  scene_->touch();
}

bool ObjectRef::shown() const {
  checked();
  return scene_->shown(index_);
}

Vec3 ObjectRef::world_position() const {
  checked();
  return scene_->world_affine(index_).origin;
}

void ObjectRef::set_world_position(Vec3 position) const {
  Object& o = checked();
  // Positions are stored relative to the parent: under an unrotated, unscaled parent at (100, 50,
  // 0), the world point (0, 0, 0) is stored as (-100, -50, 0).
  const Vec3 local = o.parent == UINT32_MAX ? position : scene_->world_affine(o.parent).invert(position);
  // A move to exactly where the object is changes nothing drawn: a ticker at speed 0 stays still
  // without making the front end look at the screen again every frame.
  if (same_bits(local, o.transform.position)) return;
  o.transform.position = local;
  scene_->transform_changed(index_);
  scene_->touch();
}

void ObjectRef::translate_local(Vec3 by) const {
  checked();
  const Affine world = scene_->world_affine(index_);
  const auto [c, s] = cos_sin_degrees(world.rotation_z);
  Vec3 p = world.origin;
  p.x += c * by.x - s * by.y;
  p.y += s * by.x + c * by.y;
  p.z += by.z;
  set_world_position(p);
}

std::array<Vec3, 4> ObjectRef::world_corners() const {
  const Object& o = checked();
  const Affine a = scene_->world_affine(index_);
  const Rect& r = o.rect;
  return {a.apply({r.x, r.y, 0}), a.apply({r.x, r.y + r.height, 0}), a.apply({r.x + r.width, r.y + r.height, 0}),
          a.apply({r.x + r.width, r.y, 0})};
}

// --- Scene -------------------------------------------------------------------------------------

std::uint32_t Scene::create(Object object, std::uint32_t parent) {
  const auto index = static_cast<std::uint32_t>(objects_.size());
  object.parent = alive(parent) ? parent : UINT32_MAX;
  // A copied object still lists its source's children; clone_into adds the clone's own afterwards.
  object.children.clear();
  object.text_revision = ++text_revisions_;  // not the revision of the object it was copied from
  // Each object has its own allocation, so references to objects stay valid when the vector grows.
  objects_.push_back(std::make_unique<Object>(std::move(object)));
  if (alive(parent)) objects_[parent]->children.push_back(index);
  transforms_changed();  // a copied object brings its source's world map along
  visibility_changed();
  touch();
  return index;
}

ObjectRef Scene::find(std::string_view name) {
  for (std::uint32_t i = 0; i < objects_.size(); ++i)
    if (objects_[i] && objects_[i]->name == name) return ObjectRef(this, i);
  return {};
}

std::size_t Scene::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& o : objects_)
    if (o && o->name == name) ++n;
  return n;
}

std::uint32_t Scene::clone_into(std::uint32_t source, std::uint32_t parent, bool rename) {
  Object copy = *objects_[source];
  copy.cloned_from = source;
  if (rename) copy.name += "(Clone)";
  // Taken before the move: create() empties the child list of the object it is given.
  const std::vector<std::uint32_t> children = copy.children;
  const std::uint32_t index = create(std::move(copy), parent);
  for (std::uint32_t child : children)
    if (alive(child)) clone_into(child, index, false);
  return index;
}

ObjectRef Scene::instantiate(const ObjectRef& source, Vec3 position) {
  source.get();
  const std::uint32_t index = clone_into(source.index(), objects_[source.index()]->parent, true);
  Object& clone = *objects_[index];
  if (clone.kind == ObjectKind::Template) clone.kind = ObjectKind::Panel;
  clone.active = true;
  visibility_changed();
  // Cancels the parent's turn: under a parent at 30 degrees the clone gets -30 and ends at 0 in
  // the world.
  clone.transform.rotation_z = clone.parent == UINT32_MAX ? 0 : -world_affine(clone.parent).rotation_z;
  // The rotation was written directly, and set_world_position drops no map when the position
  // already matches.
  transforms_changed();
  ObjectRef ref(this, index);
  ref.set_world_position(position);
  return ref;
}

// Leaves the parent's child list alone: remove() unlinks the top object, and the lists below go
// with their owners.
void Scene::remove_index(std::uint32_t index) {
  if (!alive(index)) return;
  const std::vector<std::uint32_t> children = objects_[index]->children;
  for (std::uint32_t child : children) remove_index(child);
  objects_[index].reset();
}

void Scene::remove(const ObjectRef& ref) {
  if (ref.scene() != this || !alive(ref.index())) return;
  const std::uint32_t parent = objects_[ref.index()]->parent;
  if (alive(parent)) std::erase(objects_[parent]->children, ref.index());
  remove_index(ref.index());
  transforms_changed();
  visibility_changed();
  touch();
}

// The recursion also fills in the answers of the parents it asks, so siblings reuse them. A dead
// index is simply not shown; nothing is thrown.
bool Scene::shown(std::uint32_t index) const {
  if (!alive(index)) return false;
  const Object& o = *objects_[index];
  if (o.shown_epoch == visibility_epoch_) return o.shown_then;
  // A template is a pattern for clones, never on screen itself, and neither is what it holds.
  o.shown_then = o.active && o.kind != ObjectKind::Template && (o.parent == UINT32_MAX || shown(o.parent));
  o.shown_epoch = visibility_epoch_;
  return o.shown_then;
}

Affine Scene::world_affine(std::uint32_t index) const {
  // The slot must be live: at() catches an index out of range, not a removed object.
  const Object& o = *objects_.at(index);
  if (o.world_epoch == transform_epoch_) return o.world;
  const Affine local = Affine::of(o.transform);
  o.world = alive(o.parent) ? world_affine(o.parent).then_inner(local) : local;
  o.world_epoch = transform_epoch_;
  return o.world;
}

void Scene::transform_changed(std::uint32_t index) {
  // Only the object and what it holds move: their kept maps are dropped, every other stays.
  Object& o = *objects_.at(index);
  o.world_epoch = 0;
  for (std::uint32_t child : o.children)
    if (alive(child)) transform_changed(child);
}

std::optional<std::uint32_t> Scene::enclosing_canvas(std::uint32_t index) const {
  while (alive(index)) {
    if (objects_[index]->canvas) return index;
    index = objects_[index]->parent;
  }
  return std::nullopt;
}

const Camera* Scene::camera_of_canvas(std::uint32_t canvas) const {
  // Gives nullptr for a dead canvas, for camera -1 and for an index past the end. The pointer goes
  // into cameras_ and is good only until that vector changes size.
  if (!alive(canvas)) return nullptr;
  const int c = objects_[canvas]->camera;
  return c >= 0 && static_cast<std::size_t>(c) < cameras_.size() ? &cameras_[static_cast<std::size_t>(c)] : nullptr;
}

}  // namespace platform
