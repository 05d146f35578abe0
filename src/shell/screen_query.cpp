/*
 * Answers a script's questions about the scene: which object a target means, what is shown, and
 * why something is not. Target lookups first try the word as a component's field through
 * field_target and fall back to an object's name when that gives nothing. Failures come back as an
 * expectation error with an expected and a found part, and nothing here changes the scene.
 */
#include "shell/screen_query.h"

#include <vector>

namespace shell {

namespace {

struct FieldTarget {
  platform::Component* component = nullptr;
  std::string class_name;
  std::string field;
};

// The component and field a bare `Class.field` word names, when Class is on the screen.
std::optional<FieldTarget> field_target(platform::Runtime& runtime, const Word& target) {
  // Quoting is how a script reaches an object whose own name contains a dot.
  if (target.quoted) return std::nullopt;
  const std::size_t dot = target.text.find('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  FieldTarget t;
  t.class_name = target.text.substr(0, dot);
  t.field = target.text.substr(dot + 1);
  t.component = runtime.find_component(t.class_name);
  // Not an error: a dotted word whose class is not on the screen may still be an object's name.
  if (t.component == nullptr) return std::nullopt;
  return t;
}

}  // namespace

platform::Error expectation(const std::string& expected, const std::string& found) {
  return platform::Error::of(platform::ErrorKind::Unexpected, "expected: " + expected + "\n  found: " + found);
}

platform::ErrorOr<std::uint32_t> resolve_target(platform::Runtime& runtime, const Word& target) {
  if (const auto f = field_target(runtime, target)) {
    // Once the class is found there is no falling back to a name, so a misspelt field is reported
    // as such.
    const platform::FieldSpec* field = f->component->component_class().field(f->field);
    const std::string expected = "the object wired into " + target.text;
    if (field == nullptr) return expectation(expected, f->class_name + " has no field " + quote_text(f->field));
    const platform::ObjectRef& ref = field->ref(*f->component);
    // Asked before alive() to tell a field that was never wired from one whose object is gone.
    if (ref.empty()) return expectation(expected, "the field is not wired");
    if (!ref.alive()) return expectation(expected, "its object has been removed");
    return ref.index();
  }
  platform::Scene& scene = runtime.scene();
  const std::size_t count = scene.count(target.text);
  // The count comes first because find alone would not reveal that several objects share the name.
  if (count == 1) return scene.find(target.text).index();
  const std::string expected = "one live object named " + quote_text(target.text);
  if (count > 1) return expectation(expected, std::to_string(count) + " live objects of that name");
  std::string found = "no live object of that name";
  const std::size_t dot = target.text.find('.');
  if (!target.quoted && dot != std::string::npos && dot > 0)
    found += ", and no " + target.text.substr(0, dot) + " component is on the screen";
  return expectation(expected, found);
}

std::string counted_name(platform::Runtime& runtime, const Word& target) {
  if (const auto f = field_target(runtime, target)) {
    const platform::FieldSpec* field = f->component->component_class().field(f->field);
    // An unknown field is no failure here: the word as written becomes the name to count.
    if (field == nullptr) return target.text;
    const platform::ObjectRef& ref = field->ref(*f->component);
    return ref.alive() ? ref.name() : std::string();
  }
  return target.text;
}

void dump_screen(const platform::Scene& scene, TextOut& out) {
  std::vector<std::uint32_t> stack;
  // Roots are live objects without a live parent. They are pushed from the highest slot down, so
  // the stack hands them out in slot order.
  for (std::uint32_t i = static_cast<std::uint32_t>(scene.slot_count()); i-- > 0;)
    if (scene.alive(i) && !scene.alive(scene.at(i).parent)) stack.push_back(i);
  while (!stack.empty()) {
    const std::uint32_t index = stack.back();
    stack.pop_back();
    const platform::Object& o = scene.at(index);
    // Skipping here, before the children are pushed, leaves out the whole subtree under a hidden
    // object or a template.
    if (!o.active || o.kind == platform::ObjectKind::Template) continue;
    out << o.name;
    if (o.kind == platform::ObjectKind::Label || o.kind == platform::ObjectKind::Entry || !o.text.empty())
      out << ": " << quote_text(o.text);
    out << '\n';
    // Pushed in reverse so that the first child is popped next: children 4, 7 go on as 7, 4 and
    // print as 4, 7, each followed by its own subtree.
    for (auto it = o.children.rbegin(); it != o.children.rend(); ++it)
      if (scene.alive(*it)) stack.push_back(*it);
  }
}

// The object's own flag wins over its parents', and the walk upwards names the nearest hidden
// parent. "shown" means that no flag on the path is off.
std::string hidden_reason(const platform::Scene& scene, std::uint32_t index) {
  if (!scene.at(index).active) return "hidden: its own shown flag is off";
  for (std::uint32_t p = scene.at(index).parent; scene.alive(p); p = scene.at(p).parent)
    if (!scene.at(p).active) return "hidden: its parent " + quote_text(scene.at(p).name) + " is hidden";
  return "shown";
}

}  // namespace shell
