#include "screen/screen_loader.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/link_address.h"
#include "screen/json_place.h"

namespace screen {

namespace {

using detail::child_place;
using nlohmann::json;
using platform::ObjectKind;

constexpr int kMaxDepth = 64;  // deeper trees are a mistake, and recursion must stay bounded

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The texts bring their own article because they end sentences such as "must be a string, not a
// number". Integers and fractions are one type to the reader of the message.
std::string type_name(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a true/false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "an unusable value";
  }
}

// Joins the names for a message: two kinds give "A or B", three give "A, B or C". No kinds give an
// empty text, but wire_fields() asks for it only when the list of accepted kinds is not empty.
std::string kinds_text(const std::vector<ObjectKind>& kinds) {
  std::string out;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) out += i + 1 == kinds.size() ? " or " : ", ";
    out += platform::kind_name(kinds[i]);
  }
  return out;
}

// A button binding or purchase binding met while creating objects, resolved once every
// component exists.
struct PendingBinding {
  // Put back into file_ before the binding is resolved, so that an error names the file the
  // binding was written in.
  std::size_t file;
  std::string place;
  std::uint32_t object;
  // Points into the source's document, which must stay alive and unchanged until the bindings are
  // resolved.
  const json* node;
};

class Builder {
 public:
  Builder(const ScreenSource& source, const ComponentCatalogue& catalogue, platform::Runtime& runtime)
      : source_(source), catalogue_(catalogue), runtime_(runtime), scene_(runtime.scene()) {}

  Loaded<LoadedScreen> build() {
    out_.width = source_.width > 0 ? source_.width : runtime_.screen_width();
    out_.height = source_.height > 0 ? source_.height : runtime_.screen_height();
    // Objects already in the scene count when a name must be unique.
    for (std::uint32_t i = 0; i < scene_.slot_count(); ++i)
      if (scene_.alive(i)) names_[scene_.at(i).name].push_back(i);

    for (file_ = 0; file_ < source_.files.size(); ++file_) TRY(check_top_level());
    for (file_ = 0; file_ < source_.files.size(); ++file_) TRY(read_cameras());
    for (file_ = 0; file_ < source_.files.size(); ++file_) TRY(read_products());
    for (file_ = 0; file_ < source_.files.size(); ++file_) TRY(read_objects());
    if (source_.project_info) TRY(add_project_info(*source_.project_info));
    for (file_ = 0; file_ < source_.files.size(); ++file_) TRY(read_components());
    for (const PendingBinding& b : taps_) TRY(bind_tap(b));
    for (const PendingBinding& b : purchases_) TRY(bind_purchase(b));
    return std::move(out_);
  }

 private:
  // --- errors and typed access ----------------------------------------------------------------
  // Every step returns the first thing that cannot be used; TRY passes it up to build().
  LoadError fail(const std::string& place, std::string message) const {
    return LoadError{source_.files[file_].name, place, std::move(message)};
  }
  const json& document() const { return *source_.files[file_].document; }

  Loaded<void> check_keys(const json& j, const std::string& place,
                          std::initializer_list<std::string_view> allowed) const {
    for (const auto& item : j.items()) {
      bool known = false;
      for (std::string_view key : allowed) known = known || item.key() == key;
      if (!known) return fail(child_place(place, item.key()), "unknown key " + in_quotes(item.key()));
    }
    return {};
  }
  Loaded<const json*> object_at(const json& j, const std::string& place, std::string_view what) const {
    if (!j.is_object()) return fail(place, std::string(what) + " must be an object, not " + type_name(j));
    return &j;
  }
  Loaded<const json*> list_at(const json& j, const std::string& place) const {
    if (!j.is_array()) return fail(place, "must be a list, not " + type_name(j));
    return &j;
  }
  Loaded<const json*> required(const json& j, std::string_view key, const std::string& place) const {
    const auto it = j.find(key);
    if (it == j.end()) return fail(place, "missing " + in_quotes(key));
    return &*it;
  }
  Loaded<std::string> text_of(const json& j, const std::string& place) const {
    if (!j.is_string()) return fail(place, "must be a string, not " + type_name(j));
    return j.get_ref<const std::string&>();
  }
  Loaded<std::string> name_of(const json& j, const std::string& place) const {
    const std::string& s = TRY(text_of(j, place));
    if (s.empty()) return fail(place, "must not be empty");
    return s;
  }
  Loaded<bool> flag_of(const json& j, const std::string& place) const {
    if (!j.is_boolean()) return fail(place, "must be true or false, not " + type_name(j));
    return j.get<bool>();
  }
  Loaded<float> number_of(const json& j, const std::string& place) const {
    if (!j.is_number()) return fail(place, "must be a number, not " + type_name(j));
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return fail(place, "is out of range");
    return static_cast<float>(d);
  }
  Loaded<platform::Vec3> vec3_of(const json& j, const std::string& place) const {
    if (!j.is_array() || j.size() != 3) return fail(place, "must be a list of three numbers [x, y, z]");
    return platform::Vec3{TRY(number_of(j[0], child_place(place, 0))), TRY(number_of(j[1], child_place(place, 1))),
                          TRY(number_of(j[2], child_place(place, 2)))};
  }

  // The one live object named `name`; with `before`, among objects created before that index.
  Loaded<std::uint32_t> unique_object(const std::string& name, const std::string& place, std::string_view role,
                                      std::uint32_t before = UINT32_MAX) const {
    std::uint32_t found = UINT32_MAX;
    std::size_t count = 0;
    if (const auto it = names_.find(name); it != names_.end())
      for (std::uint32_t index : it->second)
        if (index < before && scene_.alive(index)) {
          if (count++ == 0) found = index;
        }
    if (count == 0)
      return fail(place, before == UINT32_MAX ? "no object is named " + in_quotes(name)
                                              : "no object of an earlier file is named " + in_quotes(name));
    if (count > 1)
      return fail(place, in_quotes(name) + " names " + std::to_string(count) + " objects; " + std::string(role) +
                             " must name exactly one");
    return found;
  }

  Loaded<const platform::ComponentClass*> catalogued(const std::string& name, const std::string& place) const {
    const platform::ComponentClass* klass = catalogue_.find(name);
    if (klass == nullptr) return fail(place, "unknown component class " + in_quotes(name));
    return klass;
  }
  // The first component of the class on the screen (a binding means the first of its class).
  Loaded<int> first_component(const std::string& class_name, const std::string& place) const {
    TRY(catalogued(class_name, place));
    for (std::size_t i = 0; i < runtime_.component_count(); ++i)
      if (runtime_.component(i).component_class().name == class_name) return static_cast<int>(i);
    return fail(place, "no " + class_name + " component is on the screen");
  }

  // --- top level --------------------------------------------------------------------------------
  Loaded<void> check_top_level() const {
    if (file_ == 0)
      TRY(check_keys(document(), "",
                     {"include", "screen", "project_info", "cameras", "products", "objects", "components"}));
    else TRY(check_keys(document(), "", {"cameras", "products", "objects", "components"}));
    return {};
  }

  Loaded<void> read_cameras() {
    const auto it = document().find("cameras");
    if (it == document().end()) return {};
    const json& list = *TRY(list_at(*it, "/cameras"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = child_place("/cameras", i);
      const json& j = *TRY(object_at(list[i], place, "a camera"));
      TRY(check_keys(j, place, {"name", "position", "half_height"}));
      platform::Camera camera;
      camera.name = TRY(name_of(*TRY(required(j, "name", place)), place + "/name"));
      if (cameras_.contains(camera.name))
        return fail(place + "/name", "a second camera named " + in_quotes(camera.name));
      camera.position = TRY(vec3_of(*TRY(required(j, "position", place)), place + "/position"));
      camera.half_height = TRY(number_of(*TRY(required(j, "half_height", place)), place + "/half_height"));
      if (!(camera.half_height > 0)) return fail(place + "/half_height", "must be above 0");
      // The camera maps the runtime's pixels: the window shell sizes the runtime to its window.
      camera.pixel_width = runtime_.screen_width();
      camera.pixel_height = runtime_.screen_height();
      cameras_[camera.name] = static_cast<int>(scene_.cameras().size());
      scene_.cameras().push_back(std::move(camera));
    }
    return {};
  }

  Loaded<void> read_products() {
    const auto it = document().find("products");
    if (it == document().end()) return {};
    const json& list = *TRY(list_at(*it, "/products"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = child_place("/products", i);
      const json& j = *TRY(object_at(list[i], place, "a product"));
      TRY(check_keys(j, place, {"id", "title", "price"}));
      platform::Product product;
      product.id = TRY(name_of(*TRY(required(j, "id", place)), place + "/id"));
      product.title = TRY(text_of(*TRY(required(j, "title", place)), place + "/title"));
      product.price = TRY(text_of(*TRY(required(j, "price", place)), place + "/price"));
      // The purchase service records an id between tabs and line breaks.
      if (product.id.find_first_of("\t\n") != std::string::npos)
        return fail(place + "/id", "must not hold a tab or a line break");
      for (const platform::Product& p : out_.products)
        if (p.id == product.id) return fail(place + "/id", "a second product " + in_quotes(product.id));
      out_.products.push_back(std::move(product));
    }
    return {};
  }

  // --- objects ----------------------------------------------------------------------------------
  Loaded<void> read_objects() {
    const auto it = document().find("objects");
    if (it == document().end()) return {};
    const json& list = *TRY(list_at(*it, "/objects"));
    const auto first_of_file = static_cast<std::uint32_t>(scene_.slot_count());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = child_place("/objects", i);
      const json& j = *TRY(object_at(list[i], place, "an object"));
      std::uint32_t parent = UINT32_MAX;
      if (const auto p = j.find("parent"); p != j.end()) {
        if (file_ == 0) return fail(place + "/parent", "only a fragment's top-level objects may name a parent");
        parent = TRY(unique_object(TRY(name_of(*p, place + "/parent")), place + "/parent", "a parent", first_of_file));
      }
      TRY(create_object(j, place, parent, 0));
    }
    return {};
  }

  Loaded<void> create_object(const json& j, const std::string& place, std::uint32_t parent, int depth) {
    TRY(object_at(j, place, "an object"));
    if (depth >= kMaxDepth) return fail(place, "objects are nested deeper than " + std::to_string(kMaxDepth));
    TRY(check_keys(j, place,
                   {"name", "kind", "parent", "shown", "text", "position", "rotation", "scale", "rect", "canvas",
                    "camera", "style", "on_tap", "purchase", "children"}));
    if (depth > 0 && j.contains("parent"))
      return fail(place + "/parent", "only a fragment's top-level objects may name a parent");

    platform::Object o;
    o.name = TRY(name_of(*TRY(required(j, "name", place)), place + "/name"));
    if (const auto it = j.find("kind"); it != j.end()) {
      const std::string& kind = TRY(text_of(*it, place + "/kind"));
      const auto parsed = platform::kind_from_name(kind);
      if (!parsed) return fail(place + "/kind", "unknown kind " + in_quotes(kind));
      o.kind = *parsed;
    }
    if (const auto it = j.find("shown"); it != j.end()) o.active = TRY(flag_of(*it, place + "/shown"));
    if (const auto it = j.find("text"); it != j.end()) o.text = TRY(text_of(*it, place + "/text"));
    if (const auto it = j.find("position"); it != j.end())
      o.transform.position = TRY(vec3_of(*it, place + "/position"));
    if (const auto it = j.find("rotation"); it != j.end())
      o.transform.rotation_z = TRY(number_of(*it, place + "/rotation"));
    if (const auto it = j.find("scale"); it != j.end()) o.transform.scale = TRY(vec3_of(*it, place + "/scale"));
    if (const auto it = j.find("rect"); it != j.end()) {
      if (!it->is_array() || it->size() != 4) return fail(place + "/rect", "must be a list [x, y, width, height]");
      const std::string r = place + "/rect";
      o.rect = {TRY(number_of((*it)[0], child_place(r, 0))), TRY(number_of((*it)[1], child_place(r, 1))),
                TRY(number_of((*it)[2], child_place(r, 2))), TRY(number_of((*it)[3], child_place(r, 3)))};
      if (o.rect.width < 0 || o.rect.height < 0) return fail(r, "width and height must not be below 0");
      o.has_rect = true;
    }
    if (const auto it = j.find("canvas"); it != j.end()) o.canvas = TRY(flag_of(*it, place + "/canvas"));
    if (const auto it = j.find("camera"); it != j.end()) {
      if (!o.canvas) return fail(place + "/camera", "only a canvas renders through a camera");
      const std::string& camera = TRY(name_of(*it, place + "/camera"));
      const auto c = cameras_.find(camera);
      if (c == cameras_.end()) return fail(place + "/camera", "no camera is named " + in_quotes(camera));
      o.camera = c->second;
    }
    if (const auto it = j.find("style"); it != j.end()) TRY(read_style(*it, place + "/style", o));

    const bool has_tap = j.contains("on_tap");
    const bool has_purchase = j.contains("purchase");
    if (has_tap && o.kind != ObjectKind::Button)
      return fail(place + "/on_tap",
                  "only a button has \"on_tap\"; this is a " + std::string(platform::kind_name(o.kind)));
    if (has_purchase && o.kind != ObjectKind::PurchaseButton)
      return fail(place + "/purchase",
                  "only a purchase_button has \"purchase\"; this is a " + std::string(platform::kind_name(o.kind)));
    if (o.kind == ObjectKind::PurchaseButton && !has_purchase)
      return fail(place, "a purchase_button needs \"purchase\"");

    const std::uint32_t index = scene_.create(std::move(o), parent);
    names_[scene_.at(index).name].push_back(index);
    if (has_tap) taps_.push_back({file_, place + "/on_tap", index, &j.at("on_tap")});
    if (has_purchase) {
      purchases_.push_back({file_, place + "/purchase", index, &j.at("purchase")});
      out_.purchase_buttons.push_back(index);
    }

    if (const auto it = j.find("children"); it != j.end()) {
      const json& children = *TRY(list_at(*it, place + "/children"));
      for (std::size_t i = 0; i < children.size(); ++i)
        TRY(create_object(children[i], child_place(place + "/children", i), index, depth + 1));
    }
    return {};
  }

  Loaded<void> read_style(const json& j, const std::string& place, platform::Object& o) const {
    TRY(object_at(j, place, "\"style\""));
    for (const auto& [key, value] : j.items()) {
      const std::string at = child_place(place, key);
      if (value.is_string()) o.style[key] = value.get<std::string>();
      else if (value.is_number()) o.style[key] = value.dump();
      else return fail(at, "a style value must be a string or a number, not " + type_name(value));
    }
    return {};
  }

  // --- project information ------------------------------------------------------------------------
  // Data only: the file's icon, title and sections become objects of the panel the main file
  // names, each section a card with a heading, a text and a link button; the version follows the
  // title. The layout flag is kept in the file and given no behaviour.
  static LoadError fail_in(const ScreenFile& file, const std::string& place, std::string message) {
    return LoadError{file.name, place, std::move(message)};
  }
  static Loaded<std::string> info_text(const ScreenFile& file, const json& j, std::string_view key,
                                       const std::string& place) {
    const auto it = j.find(key);
    if (it == j.end()) return fail_in(file, place, "missing " + in_quotes(key));
    if (!it->is_string())
      return fail_in(file, child_place(place, std::string(key)), "must be a string, not " + type_name(*it));
    return it->get_ref<const std::string&>();
  }
  std::uint32_t info_object(std::string name, ObjectKind kind, std::uint32_t parent, std::string text,
                            std::initializer_list<std::pair<const char*, const char*>> style) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = kind;
    o.text = std::move(text);
    for (const auto& [k, v] : style) o.style[k] = v;
    const std::uint32_t index = scene_.create(std::move(o), parent);
    names_[scene_.at(index).name].push_back(index);
    return index;
  }

  Loaded<void> add_project_info(const ScreenFile& file) {
    const json& j = *file.document;
    if (!j.is_object()) return fail_in(file, "", "the top level must be an object");
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      if (key != "icon" && key != "title" && key != "sections" && key != "loaded_layout")
        return fail_in(file, child_place("", key), "unknown key " + in_quotes(key));
    }
    const std::string& icon = TRY(info_text(file, j, "icon", ""));
    const std::string& title = TRY(info_text(file, j, "title", ""));
    const auto flag = j.find("loaded_layout");
    if (flag == j.end()) return fail_in(file, "", "missing \"loaded_layout\"");
    if (!flag->is_boolean()) return fail_in(file, "/loaded_layout", "must be true or false, not " + type_name(*flag));
    const auto sections = j.find("sections");
    if (sections == j.end()) return fail_in(file, "", "missing \"sections\"");
    if (!sections->is_array()) return fail_in(file, "/sections", "must be a list, not " + type_name(*sections));

    file_ = 0;  // the panel is named by the main file
    const std::uint32_t panel =
        TRY(unique_object(source_.project_info_panel, "/project_info/panel", "the project information's panel"));
    const std::uint32_t header =
        info_object("AboutHeader", ObjectKind::Panel, panel, "", {{"layout", "row"}, {"height", "80"}, {"gap", "14"}});
    info_object("AboutIcon", ObjectKind::Panel, header, "",
                {{"art", icon.c_str()}, {"art_size", "48"}, {"width", "80"}});
    const std::uint32_t titles =
        info_object("AboutTitles", ObjectKind::Panel, header, "", {{"layout", "column"}, {"gap", "2"}});
    info_object("AboutTitle", ObjectKind::Label, titles, title, {{"role", "heading"}, {"font_size", "22"}});
    const std::string version = runtime_.setting("version");
    if (!version.empty())
      info_object("AboutVersion", ObjectKind::Label, titles, "Version " + version, {{"role", "caption"}});
    for (std::size_t i = 0; i < sections->size(); ++i) {
      const std::string place = child_place("/sections", i);
      const json& section = (*sections)[i];
      if (!section.is_object()) return fail_in(file, place, "a section must be an object, not " + type_name(section));
      for (const auto& item : section.items()) {
        const std::string& key = item.key();
        if (key != "heading" && key != "text" && key != "link_text" && key != "link_address")
          return fail_in(file, child_place(place, key), "unknown key " + in_quotes(key));
      }
      const std::string name = "AboutSection" + std::to_string(i + 1);
      const std::uint32_t card = info_object(name, ObjectKind::Panel, panel, "",
                                             {{"role", "card"},
                                              {"layout", "column"},
                                              {"height", "auto"},
                                              {"align", "left"},
                                              {"padding", "14"},
                                              {"gap", "6"}});
      info_object(name + "Heading", ObjectKind::Label, card, TRY(info_text(file, section, "heading", place)),
                  {{"role", "heading"}});
      info_object(name + "Text", ObjectKind::Label, card, TRY(info_text(file, section, "text", place)),
                  {{"role", "body"}});
      const std::string& link_text = TRY(info_text(file, section, "link_text", place));
      const std::string& address = TRY(info_text(file, section, "link_address", place));
      if (link_text.empty() != address.empty())
        return fail_in(file, place, "\"link_text\" and \"link_address\" are both given or both empty");
      if (address.empty()) continue;
      if (!platform::is_link_address(address))
        return fail_in(file, place + "/link_address", in_quotes(address) + " is not an http or https address");
      const std::uint32_t link =
          info_object(name + "Link", ObjectKind::Button, card, link_text, {{"role", "secondary"}});
      platform::ButtonBinding binding;
      binding.kind = platform::ButtonBinding::Kind::OpenLink;
      binding.address = address;
      scene_.at(link).button = std::move(binding);
    }
    return {};
  }

  // --- components -------------------------------------------------------------------------------
  Loaded<void> read_components() {
    const auto it = document().find("components");
    if (it == document().end()) return {};
    const json& list = *TRY(list_at(*it, "/components"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = child_place("/components", i);
      const json& j = *TRY(object_at(list[i], place, "a component"));
      TRY(check_keys(j, place, {"class", "object", "fields", "values"}));
      const platform::ComponentClass& klass =
          *TRY(catalogued(TRY(name_of(*TRY(required(j, "class", place)), place + "/class")), place + "/class"));
      const std::uint32_t on = TRY(unique_object(TRY(name_of(*TRY(required(j, "object", place)), place + "/object")),
                                                 place + "/object", "a component's object"));
      platform::Component& component = runtime_.component(static_cast<std::size_t>(runtime_.add_component(klass, on)));
      // Unwired fields too: a MissingObject then names the field that was left out.
      for (const platform::FieldSpec& field : klass.fields) field.ref(component).set_label(field.name);
      if (const auto f = j.find("fields"); f != j.end()) TRY(wire_fields(*f, place + "/fields", klass, component));
      if (const auto v = j.find("values"); v != j.end()) TRY(set_values(*v, place + "/values", klass, component));
    }
    return {};
  }

  Loaded<void> wire_fields(const json& j, const std::string& place, const platform::ComponentClass& klass,
                           platform::Component& component) const {
    TRY(object_at(j, place, "\"fields\""));
    for (const auto& [name, value] : j.items()) {
      const std::string at = child_place(place, name);
      const platform::FieldSpec* field = klass.field(name);
      if (field == nullptr) return fail(at, klass.name + " has no field " + in_quotes(name));
      const std::uint32_t index = TRY(unique_object(TRY(name_of(value, at)), at, "a wired field"));
      const ObjectKind kind = scene_.at(index).kind;
      bool accepted = field->kinds.empty();
      for (ObjectKind k : field->kinds) accepted = accepted || k == kind;
      if (!accepted)
        return fail(at, "field " + in_quotes(name) + " of " + klass.name + " takes a " + kinds_text(field->kinds) +
                            "; " + in_quotes(value.get<std::string>()) + " is a " +
                            std::string(platform::kind_name(kind)));
      platform::ObjectRef& ref = field->ref(component);
      ref = scene_.ref(index);
      ref.set_label(name);
    }
    return {};
  }

  Loaded<void> set_values(const json& j, const std::string& place, const platform::ComponentClass& klass,
                          platform::Component& component) const {
    TRY(object_at(j, place, "\"values\""));
    for (const auto& [name, value] : j.items()) {
      const std::string at = child_place(place, name);
      const platform::ValueSpec* setter = klass.value(name);
      if (setter == nullptr) return fail(at, klass.name + " has no value " + in_quotes(name));
      platform::FieldValue v;
      if (value.is_boolean()) v = value.get<bool>();
      else if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX))
        v = value.get<std::int64_t>();
      else if (value.is_number()) v = value.get<double>();
      else if (value.is_string()) v = value.get<std::string>();
      else return fail(at, "a value must be true/false, a number or a string, not " + type_name(value));
      if (!setter->set(component, v))
        return fail(at, "value " + value.dump() + " has the wrong type or range for " + in_quotes(name));
    }
    return {};
  }

  Loaded<std::string> link_address(const json& j, const std::string& place) const {
    const std::string& address = TRY(text_of(j, place));
    if (!platform::is_link_address(address))
      return fail(place, in_quotes(address) + " is not an http or https address");
    return address;
  }

  // --- bindings ---------------------------------------------------------------------------------
  Loaded<void> bind_tap(const PendingBinding& b) {
    file_ = b.file;
    const json& j = *TRY(object_at(*b.node, b.place, "\"on_tap\""));
    TRY(check_keys(j, b.place, {"component", "operation", "show", "hide", "open"}));
    platform::ButtonBinding binding;
    const bool op = j.contains("component") || j.contains("operation");
    const int forms =
        (op ? 1 : 0) + (j.contains("show") ? 1 : 0) + (j.contains("hide") ? 1 : 0) + (j.contains("open") ? 1 : 0);
    if (forms != 1)
      return fail(
          b.place,
          "must be one of {\"component\", \"operation\"}, {\"show\": NAME}, {\"hide\": NAME} or {\"open\": ADDRESS}");
    if (j.contains("open")) {
      binding.kind = platform::ButtonBinding::Kind::OpenLink;
      binding.address = TRY(link_address(j.at("open"), b.place + "/open"));
    } else if (op) {
      const std::string& class_name = TRY(name_of(*TRY(required(j, "component", b.place)), b.place + "/component"));
      const std::string& operation = TRY(name_of(*TRY(required(j, "operation", b.place)), b.place + "/operation"));
      binding.kind = platform::ButtonBinding::Kind::Operation;
      binding.component = TRY(first_component(class_name, b.place + "/component"));
      const platform::OperationSpec* entry = catalogue_.find(class_name)->operation(operation);
      if (entry == nullptr)
        return fail(b.place + "/operation", class_name + " has no operation " + in_quotes(operation));
      if (entry->access == platform::Access::Private)
        return fail(b.place + "/operation",
                    class_name + "." + operation + " is private; a button calls only public operations");
      binding.operation = operation;
    } else {
      const bool show = j.contains("show");
      const std::string key = show ? "show" : "hide";
      binding.kind = show ? platform::ButtonBinding::Kind::ShowPanel : platform::ButtonBinding::Kind::HidePanel;
      binding.target =
          TRY(unique_object(TRY(name_of(j.at(key), b.place + "/" + key)), b.place + "/" + key, "a button's target"));
    }
    scene_.at(b.object).button = std::move(binding);
    return {};
  }

  Loaded<void> bind_purchase(const PendingBinding& b) {
    file_ = b.file;
    const json& j = *TRY(object_at(*b.node, b.place, "\"purchase\""));
    TRY(check_keys(j, b.place, {"product", "component", "complete", "failure"}));
    platform::PurchaseBinding binding;
    binding.product = TRY(name_of(*TRY(required(j, "product", b.place)), b.place + "/product"));
    bool known = false;
    for (const platform::Product& p : out_.products) known = known || p.id == binding.product;
    if (!known) return fail(b.place + "/product", "no product " + in_quotes(binding.product) + " is in the catalogue");
    const std::string& class_name = TRY(name_of(*TRY(required(j, "component", b.place)), b.place + "/component"));
    binding.component = TRY(first_component(class_name, b.place + "/component"));
    const platform::ComponentClass& klass = *catalogue_.find(class_name);
    binding.complete_handler = TRY(name_of(*TRY(required(j, "complete", b.place)), b.place + "/complete"));
    if (klass.purchase_handler(binding.complete_handler) == nullptr)
      return fail(b.place + "/complete",
                  class_name + " has no purchase handler " + in_quotes(binding.complete_handler));
    binding.failure_handler = TRY(name_of(*TRY(required(j, "failure", b.place)), b.place + "/failure"));
    if (klass.failure_handler(binding.failure_handler) == nullptr)
      return fail(b.place + "/failure", class_name + " has no failure handler " + in_quotes(binding.failure_handler));
    scene_.at(b.object).purchase = std::move(binding);
    return {};
  }

  const ScreenSource& source_;
  const ComponentCatalogue& catalogue_;
  platform::Runtime& runtime_;
  platform::Scene& scene_;
  // Index of the current file in source_.files, used by document() and fail(). The passes and the
  // binding steps move it.
  std::size_t file_ = 0;
  LoadedScreen out_;
  // Every index filed under a name, including objects that were in the scene before the load.
  // Entries are not taken out, so unique_object() asks the scene whether each is still alive.
  std::unordered_map<std::string, std::vector<std::uint32_t>> names_;
  // Camera name to its index in the scene's camera list.
  std::map<std::string, int, std::less<>> cameras_;
  std::vector<PendingBinding> taps_;
  std::vector<PendingBinding> purchases_;
};

}  // namespace

Loaded<LoadedScreen> build_screen(const ScreenSource& source, const ComponentCatalogue& catalogue,
                                  platform::Runtime& runtime) {
  return Builder(source, catalogue, runtime).build();
}

Loaded<LoadedScreen> load_screen(const std::string& main_file, const ComponentCatalogue& catalogue,
                                 platform::Runtime& runtime) {
  Loaded<ScreenSource> source = read_screen(main_file);
  if (!source) return source.error();
  return build_screen(source.value(), catalogue, runtime);
}

}  // namespace screen
