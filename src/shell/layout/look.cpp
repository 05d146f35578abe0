#include "shell/layout/look.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace shell::layout {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint8_t lerp(std::uint8_t a, std::uint8_t b, float t) {
  // The subtraction is done in int, so going down works as well as going up: from 245 to 21 at 0.5
  // gives 133. Keep t within 0 to 1, or the result may not fit a byte.
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

struct RoleName {
  std::string_view name;
  Role role;
};
// role_of matches these spellings exactly, case included. A Role without an entry here can never
// be returned by it.
constexpr RoleName kRoles[] = {
    {"title", Role::Title},         {"heading", Role::Heading}, {"body", Role::Body},     {"caption", Role::Caption},
    {"balance", Role::Balance},     {"card", Role::Card},       {"menu", Role::Menu},     {"tabbar", Role::Tabbar},
    {"document", Role::Document},   {"receipt", Role::Receipt}, {"ticker", Role::Ticker}, {"primary", Role::Primary},
    {"secondary", Role::Secondary},
};

}  // namespace

Color Color::mix(const Color& other, float t) const {
  return {lerp(r, other.r, t), lerp(g, other.g, t), lerp(b, other.b, t), lerp(a, other.a, t)};
}

std::optional<Color> parse_color(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::uint8_t parts[4] = {0, 0, 0, 255};
  // Seven characters give three rounds and nine give four, so the short form keeps the 255 preset
  // as its alpha. A pair such as "F5" becomes 15 * 16 + 5 = 245.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = hex_digit(text[1 + 2 * i]);
    const int lo = hex_digit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

// The view borrows the characters of the style value, so it must not outlive them.
std::string_view style_of(const platform::Object& object, std::string_view key) {
  auto it = object.style.find(std::string(key));
  return it == object.style.end() ? std::string_view{} : std::string_view(it->second);
}

float style_number(const platform::Object& object, std::string_view key, float fallback) {
  const std::string_view text = style_of(object, key);
  if (text.empty()) return fallback;
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12px" stops at the "p" and yields the fallback. from_chars
  // also accepts "inf" and "nan", which the last test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return fallback;
  return value;
}

std::optional<Color> style_color(const platform::Object& object, std::string_view key) {
  return parse_color(style_of(object, key));
}

Role role_of(const platform::Object& object) {
  const std::string_view name = style_of(object, "role");
  for (const RoleName& r : kRoles)
    if (r.name == name) return r.role;
  return Role::None;
}

TextLook text_look(const platform::Object& object) {
  TextLook look{{FontFamily::Sans, 16}, palette::kTextMuted, Align::Left};
  switch (role_of(object)) {
    case Role::Title: look = {{FontFamily::SansBold, 26}, palette::kText, Align::Left}; break;
    case Role::Heading: look = {{FontFamily::SansBold, 18}, palette::kText, Align::Left}; break;
    case Role::Caption: look = {{FontFamily::Sans, 13}, palette::kTextFaint, Align::Left}; break;
    case Role::Balance: look = {{FontFamily::SansBold, 34}, palette::kAccent, Align::Left}; break;
    case Role::Document: look = {{FontFamily::Sans, 15}, palette::kTextMuted, Align::Left}; break;
    case Role::Receipt: look = {{FontFamily::Mono, 15}, palette::kText, Align::Left}; break;
    case Role::Ticker: look = {{FontFamily::Sans, 16}, palette::kAccent, Align::Left}; break;
    default: break;
  }
  if (object.kind == platform::ObjectKind::Button || object.kind == platform::ObjectKind::PurchaseButton) {
    look.font = {FontFamily::SansBold, 16};
    look.align = Align::Center;
    look.color = role_of(object) == Role::Primary ? palette::kOnAccent : palette::kText;
  }
  if (object.kind == platform::ObjectKind::Entry) look = {{FontFamily::Sans, 16}, palette::kText, Align::Left};
  const float size = style_number(object, "font_size", static_cast<float>(look.font.size));
  if (size >= 6 && size <= 96) look.font.size = static_cast<int>(std::lround(size));
  if (auto c = style_color(object, "color")) look.color = *c;
  const std::string_view weight = style_of(object, "weight");
  if (weight == "bold" && look.font.family == FontFamily::Sans) look.font.family = FontFamily::SansBold;
  if (weight == "regular" && look.font.family == FontFamily::SansBold) look.font.family = FontFamily::Sans;
  if (shows_error(object)) look = {{FontFamily::SansBold, std::max(look.font.size, 15)}, palette::kDanger, look.align};
  const std::string_view align = style_of(object, "align");
  if (align == "left") look.align = Align::Left;
  if (align == "center") look.align = Align::Center;
  if (align == "right") look.align = Align::Right;
  return look;
}

bool shows_error(const platform::Object& object) {
  const std::string_view when = style_of(object, "error_when");
  return !when.empty() && std::string_view(object.text).starts_with(when);
}

// Both parts are views into `text`. "Terms\n\nPay now" gives the title "Terms" and the body "Pay
// now"; with a single line break the whole text is the body.
DocumentParts document_parts(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return {{}, text};
  std::string_view first = text.substr(0, end);
  if (first.ends_with('\r')) first.remove_suffix(1);
  std::string_view rest = text.substr(end + 1);
  if (rest.starts_with("\r\n")) rest.remove_prefix(2);
  else if (rest.starts_with('\n')) rest.remove_prefix(1);
  else return {{}, text};
  const bool short_line =
      !first.empty() && first.size() <= 60 && first.find_first_not_of(' ') != std::string_view::npos;
  if (!short_line || first.ends_with('.') || first.ends_with(':')) return {{}, text};
  return {first, rest};
}

bool is_tab(const platform::Scene& scene, std::uint32_t index) {
  const platform::Object& o = scene.at(index);
  // Only the direct parent counts, so a button nested in a panel inside the bar is not a tab.
  if (o.kind != platform::ObjectKind::Button || !scene.alive(o.parent)) return false;
  const Role parent = role_of(scene.at(o.parent));
  return parent == Role::Menu || parent == Role::Tabbar;
}

std::optional<Color> surface_of(const platform::Scene& scene, std::uint32_t index) {
  using platform::ObjectKind;
  const platform::Object& o = scene.at(index);
  const std::optional<Color> own = style_color(o, "background");
  switch (o.kind) {
    case ObjectKind::Label:
      if (role_of(o) == Role::Document) return own.value_or(palette::kSurface);
      return std::nullopt;
    // An entry's own `background` is read above but has no effect on its fill.
    case ObjectKind::Entry: return palette::kEntryFill;
    case ObjectKind::Button:
      if (is_tab(scene, index)) return std::nullopt;
      return own.value_or(role_of(o) == Role::Primary ? palette::kAccent : palette::kSurfaceRaised);
    case ObjectKind::PurchaseButton: return own.value_or(palette::kSurface);
    case ObjectKind::Panel:
    case ObjectKind::Template:
      if (role_of(o) == Role::Card || style_of(o, "placement") == "dialog") return own.value_or(palette::kSurface);
      return own;
  }
  return std::nullopt;
}

Color backdrop_of(const platform::Scene& scene, std::uint32_t index) {
  if (!scene.alive(index)) return palette::kBackdrop;
  const std::optional<Color> surface = surface_of(scene, index);
  // An object that paints nothing passes the question to its parent. The climb ends at an index
  // that is not alive, which is how a root's missing parent has to answer.
  if (!surface) return backdrop_of(scene, scene.at(index).parent);
  if (surface->a == 255) return *surface;
  const Color below = backdrop_of(scene, scene.at(index).parent);
  // The surface's alpha serves only as the mixing weight, and `below` is already opaque. White at
  // alpha 128 over (14, 23, 38) gives (135, 139, 147).
  return below.mix(surface->with_alpha(255), static_cast<float>(surface->a) / 255.0f).with_alpha(255);
}

bool tab_selected(platform::Scene& scene, const platform::Object& o) {
  const std::string_view rule = style_of(o, "selected_when");
  if (rule.empty()) return false;
  std::size_t start = 0;
  // For "Shop,!Cart" the rounds start at 0 and 5, and the next start, 11, is past the size of 10.
  // Spaces around a name are not trimmed.
  while (start <= rule.size()) {
    const std::size_t comma = std::min(rule.find(',', start), rule.size());
    std::string_view name = rule.substr(start, comma - start);
    const bool negate = name.starts_with('!');
    if (negate) name.remove_prefix(1);
    const platform::ObjectRef ref = scene.find(name);
    const bool shown = ref && ref.shown();
    // Fails on a plain name that is not shown or a negated one that is. A name the scene cannot
    // find counts as not shown, so its negated form holds.
    if (shown == negate) return false;
    start = comma + 1;
  }
  return true;
}

}  // namespace shell::layout
