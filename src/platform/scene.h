#pragma once
// The scene: every screen object, owned in one place and reached through handles.
//
// Objects are never moved or reused once created, so an index orders them by creation and a
// generation-free handle is enough: removal marks the slot dead and frees the object.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"

namespace platform {

enum class ObjectKind { Panel, Label, Entry, Button, PurchaseButton, Template };

std::string_view kind_name(ObjectKind kind);
std::optional<ObjectKind> kind_from_name(std::string_view name);

// What a button does when tapped. The screen loader fills it; the runtime dispatches it.
struct ButtonBinding {
  enum class Kind { None, Operation, ShowPanel, HidePanel, OpenLink };
  Kind kind = Kind::None;
  int component = -1;                 // index of the component in screen order (Operation)
  std::string operation;              // public operation name (Operation)
  std::uint32_t target = UINT32_MAX;  // object index (ShowPanel, HidePanel)
  std::string address;                // an http(s) address for the desktop's browser (OpenLink)
};

// A purchase button's product and the handlers of the component it calls.
struct PurchaseBinding {
  std::string product;
  int component = -1;
  std::string complete_handler;
  std::string failure_handler;
};

// An orthographic camera through which a canvas renders. World units per pixel are uniform;
// screen pixel (0, 0) is the bottom-left corner of the view.
struct Camera {
  std::string name;
  Vec3 position;            // world point at the centre of the view
  float half_height = 430;  // half the view's height in world units
  int pixel_width = 420;
  int pixel_height = 860;
  Vec3 screen_to_world(Vec3 screen) const;
};

struct Object {
  std::string name;
  ObjectKind kind = ObjectKind::Panel;
  bool active = true;  // its own shown flag
  std::uint32_t parent = UINT32_MAX;
  std::vector<std::uint32_t> children;
  Transform transform;  // relative to the parent
  bool has_rect = false;
  Rect rect;  // in the object's own axes, relative to its position
  std::string text;
  ButtonBinding button;
  PurchaseBinding purchase;
  bool canvas = false;  // a user-interface canvas
  int camera = -1;      // for a canvas: index into the scene's cameras it renders through
  std::uint32_t cloned_from = UINT32_MAX;
  // Layout and look for the window shell, as the screen file gives them ("role", "color",
  // "font_size", "layout", ...). The runtime does not interpret them.
  std::unordered_map<std::string, std::string> style;

  // Scene::world_affine's last answer for this object, good while the scene's transform epoch
  // is the one it was made in and the object has not moved since (a move sets it to 0).
  mutable std::uint64_t world_epoch = 0;
  mutable Affine world;
  // Changes with every change of the text, and with every mutable access, which may change it.
  // Unique in the scene, so a TextStamp never matches another object's revision.
  std::uint64_t text_revision = 0;
  // Scene::shown's last answer, good while the scene's visibility epoch is the one it was made in.
  mutable std::uint64_t shown_epoch = 0;
  mutable bool shown_then = false;
};

// What one caller last gave a label through ObjectRef::set_text(text, stamp, source): the label's
// text revision just after and the caller's source revision then. Zero before the first set.
struct TextStamp {
  std::uint64_t text = 0;
  std::uint64_t source = 0;
};

class Scene;

// Thrown when an operation uses an empty handle or one whose object was removed.
class MissingObject : public std::runtime_error {
 public:
  explicit MissingObject(const std::string& what) : std::runtime_error(what) {}
};

// A non-owning handle to a screen object. It notices removal: using it afterwards throws
// MissingObject naming what it was meant to reach.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(Scene* scene, std::uint32_t index) : scene_(scene), index_(index) {}

  bool empty() const { return scene_ == nullptr; }
  bool alive() const;
  explicit operator bool() const { return alive(); }
  std::uint32_t index() const { return index_; }
  Scene* scene() const { return scene_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
    return a.scene_ == b.scene_ && a.index_ == b.index_;
  }

  // The label names the handle in a MissingObject message (the field it is wired to, say).
  void set_label(std::string_view label) { label_ = label; }
  const std::string& label() const { return label_; }

  // Each of these throws MissingObject for an empty or dead handle. get() gives the object to
  // change as the caller likes, so the scene assumes its transform may change.
  Object& get() const;
  const std::string& name() const { return checked().name; }
  const std::string& text() const { return checked().text; }
  void set_text(std::string_view text) const;
  // The same for a caller that knows when its text may differ: `source` is a number that changes
  // whenever the text given may have changed (a store's revision, a cache's). While it and the
  // label's text revision are those of the stamp, the texts are not even compared.
  void set_text(std::string_view text, TextStamp& stamp, std::uint64_t source) const;
  void set_active(bool active) const;
  void show() const { set_active(true); }
  void hide() const { set_active(false); }
  bool active_self() const { return get().active; }
  bool shown() const;  // it and every parent shown, none of them a template

  Vec3 world_position() const;
  void set_world_position(Vec3 position) const;
  // Moves by a vector in the object's own axes: turned by its world rotation, not scaled.
  void translate_local(Vec3 by) const;
  // World corners of the rectangle: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> world_corners() const;

 private:
  // The object, for the handle's own operations, which say themselves what they change.
  Object& checked() const;
  [[noreturn, gnu::cold]] void throw_missing() const;
  Scene* scene_ = nullptr;
  std::uint32_t index_ = 0;
  std::string label_;
};

class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Creates an object under `parent` (UINT32_MAX for the root); returns its index.
  std::uint32_t create(Object object, std::uint32_t parent = UINT32_MAX);
  bool alive(std::uint32_t index) const { return index < objects_.size() && objects_[index] != nullptr; }
  // A mutable object may get a new transform: world maps are made afresh after it.
  Object& at(std::uint32_t index) {
    transforms_changed();
    visibility_changed();
    Object& o = *objects_.at(index);
    o.text_revision = ++text_revisions_;
    return o;
  }
  const Object& at(std::uint32_t index) const { return *objects_.at(index); }
  std::size_t slot_count() const { return objects_.size(); }
  ObjectRef ref(std::uint32_t index) { return ObjectRef(this, index); }

  // The first live object with exactly this name, in creation order; empty when there is none.
  ObjectRef find(std::string_view name);
  std::size_t count(std::string_view name) const;
  // A deep clone of `source` beside it (same parent), named after it with "(Clone)", shown,
  // at the world position `position` with no rotation. Throws MissingObject for a dead source.
  ObjectRef instantiate(const ObjectRef& source, Vec3 position);
  // Removes the object and its children; an empty or dead handle does nothing.
  void remove(const ObjectRef& ref);

  // Kept per object until anything that may change what is shown: a shown flag set, a new or
  // removed object, a mutable access.
  bool shown(std::uint32_t index) const;
  void visibility_changed() { ++visibility_epoch_; }
  // The object's map to world coordinates. Kept per object until any transform may have
  // changed (a move, a new or removed object, a mutable access), so the ticker's three uses in
  // a frame compute its chain of parents once.
  Affine world_affine(std::uint32_t index) const;
  void transforms_changed() { ++transform_epoch_; }
  // One object's own transform changed: only its map and its descendants' are made again.
  void transform_changed(std::uint32_t index);

  std::vector<Camera>& cameras() { return cameras_; }
  // The canvas on the object or, failing that, on its nearest ancestor; nothing when none is.
  std::optional<std::uint32_t> enclosing_canvas(std::uint32_t index) const;
  // The camera a canvas renders through, if it has one.
  const Camera* camera_of_canvas(std::uint32_t canvas) const;

  // Grows with every change that can alter what is drawn.
  std::uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

 private:
  friend class ObjectRef;
  std::uint32_t clone_into(std::uint32_t source, std::uint32_t parent, bool rename);
  void remove_index(std::uint32_t index);

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Camera> cameras_;
  std::uint64_t revision_ = 0;
  std::uint64_t transform_epoch_ = 1;   // an object's world_epoch 0 is never current
  std::uint64_t text_revisions_ = 0;    // the last text revision given to any object
  std::uint64_t visibility_epoch_ = 1;  // an object's shown_epoch 0 is never current
};

// Inline: every label of the screen goes through these in every frame.
inline bool ObjectRef::alive() const { return scene_ != nullptr && scene_->alive(index_); }

inline Object& ObjectRef::checked() const {
  if (!alive()) [[unlikely]]
    throw_missing();
  return *scene_->objects_[index_];
}

inline void ObjectRef::set_text(std::string_view text, TextStamp& stamp, std::uint64_t source) const {
  Object& o = checked();
  if (stamp.text == o.text_revision && stamp.source == source) return;
  set_text(text);
  stamp = {o.text_revision, source};
}

}  // namespace platform
