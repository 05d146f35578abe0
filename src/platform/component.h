#pragma once
// Screen components and the table each class gives of its fields and operations.
//
// Lifecycle within a frame (see Runtime::run_frame): start() once, in the frame's start-up step,
// before the first update(); update() once in every frame's per-frame step, in screen order.
// Public operations run when a button bound to them is tapped; any operation, public or
// private, can be invoked by name by a repeating invocation.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/purchasing.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace platform {

class Runtime;
class Component;

enum class Access { Public, Private };

// A field the screen wires to one of its objects.
struct FieldSpec {
  std::string name;
  std::vector<ObjectKind> kinds;  // the kinds of object it accepts
  // The component's member the field is kept in: every field the screen wires is kept, so a
  // script can address it as `Class.field` even when no operation of the class uses it.
  std::function<ObjectRef&(Component&)> ref;
};

// A plain value the screen sets (a speed, a flag).
using FieldValue = std::variant<bool, std::int64_t, double, std::string>;
struct ValueSpec {
  std::string name;
  std::function<bool(Component&, const FieldValue&)> set;  // false when the value has the wrong type
};

struct OperationSpec {
  std::string name;
  Access access = Access::Public;
  std::function<void(Component&)> call;
};

struct PurchaseHandlerSpec {
  std::string name;
  std::function<void(Component&, const Product&)> call;
};

struct FailureHandlerSpec {
  std::string name;
  std::function<void(Component&, const Product&, FailureReason)> call;
};

struct ComponentClass {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldSpec> fields;
  std::vector<ValueSpec> values;
  std::vector<OperationSpec> operations;
  std::vector<PurchaseHandlerSpec> purchase_handlers;
  std::vector<FailureHandlerSpec> failure_handlers;

  template <class Spec>
  static const Spec* lookup(const std::vector<Spec>& specs, std::string_view name) {
    for (const Spec& spec : specs)
      if (spec.name == name) return &spec;
    return nullptr;
  }
  const FieldSpec* field(std::string_view n) const { return lookup(fields, n); }
  const ValueSpec* value(std::string_view n) const { return lookup(values, n); }
  const OperationSpec* operation(std::string_view n) const { return lookup(operations, n); }
  const PurchaseHandlerSpec* purchase_handler(std::string_view n) const { return lookup(purchase_handlers, n); }
  const FailureHandlerSpec* failure_handler(std::string_view n) const { return lookup(failure_handlers, n); }
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;  // the runtime and the scene refer to it by address
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual void start() {}
  virtual void update() {}

  Runtime& rt() const { return *runtime_; }
  const ComponentClass& component_class() const { return *class_; }
  // The object the component sits on.
  ObjectRef object() const;

 protected:
  // Takes a routine whose first step has already run and keeps it until it ends.
  void start_routine(Routine routine, std::string_view name);
  WaitSeconds wait_seconds(double seconds) const;
  HttpWait wait_for(std::shared_ptr<HttpRequest> request) const;

 private:
  friend class Runtime;
  friend void resume_routine(Routine::Handle handle);
  void reap_routines();

  Runtime* runtime_ = nullptr;
  const ComponentClass* class_ = nullptr;
  std::uint32_t object_ = UINT32_MAX;
  bool started_ = false;
  std::vector<Routine> routines_;
};

// Builds a ComponentClass from member pointers; used inside each class so that private fields
// and operations can be named.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) {
    class_.name = std::move(name);
    class_.create = [] { return std::make_unique<C>(); };
  }
  ClassBuilder& field(std::string name, ObjectRef C::*member, std::vector<ObjectKind> kinds) {
    class_.fields.push_back({std::move(name), std::move(kinds),
                             [member](Component& c) -> ObjectRef& { return static_cast<C&>(c).*member; }});
    return *this;
  }
  // One element of an array member: the screen names each element on its own ("kelbm1pcs").
  template <std::size_t N>
  ClassBuilder& field(std::string name, std::array<ObjectRef, N> C::*member, std::size_t index,
                      std::vector<ObjectKind> kinds) {
    class_.fields.push_back({std::move(name), std::move(kinds), [member, index](Component& c) -> ObjectRef& {
                               return (static_cast<C&>(c).*member).at(index);
                             }});
    return *this;
  }
  template <class T>
  ClassBuilder& value(std::string name, T C::*member) {
    class_.values.push_back({std::move(name), [member](Component& c, const FieldValue& v) {
                               return assign(static_cast<C&>(c).*member, v);
                             }});
    return *this;
  }
  // `fn` is a member function or any callable taking (C&).
  template <class F>
  ClassBuilder& operation(std::string name, F fn, Access access = Access::Public) {
    class_.operations.push_back({std::move(name), access, [fn](Component& c) { std::invoke(fn, static_cast<C&>(c)); }});
    return *this;
  }
  // `fn` is a member function or any callable taking (C&, const Product&), so one table of
  // products can give every handler.
  template <class F>
  ClassBuilder& purchase_handler(std::string name, F fn) {
    class_.purchase_handlers.push_back(
        {std::move(name), [fn](Component& c, const Product& p) { std::invoke(fn, static_cast<C&>(c), p); }});
    return *this;
  }
  ClassBuilder& failure_handler(std::string name, void (C::*fn)(const Product&, FailureReason)) {
    class_.failure_handlers.push_back(
        {std::move(name), [fn](Component& c, const Product& p, FailureReason r) { (static_cast<C&>(c).*fn)(p, r); }});
    return *this;
  }
  ComponentClass build() { return std::move(class_); }

 private:
  static bool assign(bool& out, const FieldValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
    return false;
  }
  static bool assign(std::int32_t& out, const FieldValue& v) {
    auto* i = std::get_if<std::int64_t>(&v);
    if (i == nullptr || *i < INT32_MIN || *i > INT32_MAX) return false;
    out = static_cast<std::int32_t>(*i);
    return true;
  }
  static bool assign(float& out, const FieldValue& v) {
    if (auto* d = std::get_if<double>(&v)) return out = static_cast<float>(*d), true;
    if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<float>(*i), true;
    return false;
  }
  static bool assign(std::string& out, const FieldValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
    return false;
  }
  ComponentClass class_;
};

}  // namespace platform
