#pragma once
// The look of the screen, in the window and in the web page: colours, type and the style keys of
// screen objects.
//
// A screen object names its role and may override colours and sizes in its `style`; everything
// else comes from here, so that the fragments only say what an object is, not how it looks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace shell::layout {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
  Color with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
  // Mixes towards `other` by `t` (0 keeps this colour, 1 gives `other`).
  Color mix(const Color& other, float t) const;
};

// "#RRGGBB" or "#RRGGBBAA"; nothing for anything else.
std::optional<Color> parse_color(std::string_view text);

enum class Role {
  None,
  Title,
  Heading,
  Body,
  Caption,
  Balance,
  Card,
  Menu,
  Tabbar,
  Document,
  Receipt,
  Ticker,
  Primary,
  Secondary
};
Role role_of(const platform::Object& object);

// The style value of `key`, empty when the object has none.
std::string_view style_of(const platform::Object& object, std::string_view key);
// A numeric style value, or `fallback` when missing or not a number.
float style_number(const platform::Object& object, std::string_view key, float fallback);
std::optional<Color> style_color(const platform::Object& object, std::string_view key);

enum class FontFamily : std::uint8_t { Sans, SansBold, Mono };
struct FontSpec {
  FontFamily family = FontFamily::Sans;
  int size = 16;  // logical pixels
  friend auto operator<=>(const FontSpec&, const FontSpec&) = default;
};

enum class Align : std::uint8_t { Left, Center, Right };

struct TextLook {
  FontSpec font;
  Color color;
  Align align = Align::Left;
};

// The text look of a label, entry or button: its role's defaults, then its style; a label in
// the error style (below) takes the error colour and weight over both.
TextLook text_look(const platform::Object& object);
// A label whose style names `error_when` and whose text begins with it ("Failed"): drawn in
// the error style, the danger colour with a warning mark before the text.
bool shows_error(const platform::Object& object);

// A long text's title: its first line, when it is short, does not end a sentence and a blank
// line follows it. A document draws it as a heading above the rest. No title: all is body.
struct DocumentParts {
  std::string_view title;
  std::string_view body;
};
DocumentParts document_parts(std::string_view text);

// What an object paints under its own content, when it paints anything: the painter fills it and
// the contrast check measures the object's texts against it. A tab paints nothing (it lies on its
// bar); a plain panel paints only a `background` of its own.
std::optional<Color> surface_of(const platform::Scene& scene, std::uint32_t index);
// The opaque colour behind the texts of `index`: the nearest surface among it and its ancestors,
// a translucent one laid over what lies beneath it.
Color backdrop_of(const platform::Scene& scene, std::uint32_t index);
// A button of a `menu` or `tabbar` row: drawn as a tab, without a face of its own.
bool is_tab(const platform::Scene& scene, std::uint32_t index);
// A tab shows itself chosen when its `selected_when` holds: a comma list of object names that
// are all shown, or (with a leading "!") all hidden.
bool tab_selected(platform::Scene& scene, const platform::Object& object);

// The palette every part of the window draws with.
namespace palette {
inline constexpr Color kBackdrop{7, 12, 22};  // letterbox bars around the phone
inline constexpr Color kCanvas{14, 23, 38};
inline constexpr Color kSurface{21, 35, 58};  // cards, documents
inline constexpr Color kSurfaceRaised{30, 47, 76};
inline constexpr Color kOutline{46, 66, 99};
inline constexpr Color kText{236, 241, 248};
inline constexpr Color kTextMuted{169, 183, 204};
inline constexpr Color kTextFaint{148, 165, 189};
inline constexpr Color kEntryFill{11, 17, 29};  // the well of a text entry
inline constexpr Color kAccent{245, 196, 81};   // gold: balance, primary actions
inline constexpr Color kOnAccent{26, 20, 4};
inline constexpr Color kFocus{110, 168, 255};
inline constexpr Color kScrim{3, 6, 12, 170};
inline constexpr Color kDanger{232, 98, 98};
}  // namespace palette

// Corner radii and sizes shared by the layout and the painter (logical pixels).
namespace metrics {
inline constexpr float kButtonHeight = 48;
inline constexpr float kEntryHeight = 48;
inline constexpr float kPurchaseHeight = 64;
inline constexpr float kRadius = 12;
inline constexpr float kCardRadius = 14;
inline constexpr float kDialogRadius = 18;
inline constexpr float kDocumentPadding = 14;
}  // namespace metrics

}  // namespace shell::layout
