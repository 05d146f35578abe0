/*
 * Walks the live objects of a scene and records, for each text variant an object can show, its
 * colour, the colour behind it and their contrast ratio. Channels are linearised, weighted into a
 * luminance, and two luminances make the ratio.
 */
#include "shell/window/contrast.h"

#include <cmath>

namespace shell::window {

using platform::ObjectKind;

namespace {

// Channels up to 10 (10/255 = 0.0392) take the straight segment, 11 and above the power curve.
double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relative_luminance(const Color& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

// Grey 119 on white: luminance 0.1845, so 1.05 / 0.2345 = 4.48. The 0.05 also keeps black from
// dividing by zero.
double contrast_ratio(const Color& a, const Color& b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<TextSample> text_samples(const platform::Scene& scene) {
  std::vector<TextSample> out;
  auto add = [&](std::uint32_t index, std::string part, Color text, Color background) {
    // A translucent text colour is seen mixed into what it lies on.
    if (text.a != 255) text = background.mix(text.with_alpha(255), static_cast<float>(text.a) / 255.0f);
    out.push_back({index, std::move(part), text.with_alpha(255), background, contrast_ratio(text, background)});
  };
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    if (!scene.alive(i)) continue;
    const platform::Object& o = scene.at(i);
    const Color behind = backdrop_of(scene, i);
    switch (o.kind) {
      case ObjectKind::Label:
        add(i, "text", text_look(o).color, behind);
        // A label that can show a refusal is measured in the error style too, and its mark.
        if (!style_of(o, "error_when").empty()) {
          // The look is worked out from the object's text, so a copy carrying the refusal is
          // measured and the scene stays unchanged.
          platform::Object refused = o;
          refused.text = std::string(style_of(o, "error_when"));
          add(i, "error", text_look(refused).color, behind);
          // Here the refusal's text colour is the background, with the mark drawn on it.
          add(i, "mark", palette::kOnAccent, text_look(refused).color);
        }
        break;
      case ObjectKind::Entry:
        add(i, "text", text_look(o).color, behind);
        if (!style_of(o, "hint").empty()) add(i, "hint", palette::kTextFaint, behind);
        break;
      case ObjectKind::Button:
        if (is_tab(scene, i)) {
          add(i, "lit tab", palette::kAccent, behind);
          add(i, "tab", palette::kTextMuted, behind);
        } else {
          add(i, "text", text_look(o).color, behind);
        }
        break;
      case ObjectKind::PurchaseButton:
        add(i, "text", palette::kText, behind);
        if (!style_of(o, "caption").empty()) add(i, "caption", palette::kTextFaint, behind);
        // The price lies on the accent colour, not on the backdrop the title and caption use.
        add(i, "price", palette::kOnAccent, palette::kAccent);
        break;
      case ObjectKind::Panel:
      case ObjectKind::Template: break;
    }
  }
  return out;
}

}  // namespace shell::window
