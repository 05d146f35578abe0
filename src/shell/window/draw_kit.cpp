#include "shell/window/draw_kit.h"

#include "shell/window/word_break.h"

#include <algorithm>

namespace shell::window::draw {

void fill(ImDrawList* dl, const Box& b, const Color& c, float radius) {
  if (b.empty() || c.a == 0) return;
  dl->AddRectFilled(tl(b), br(b), col(c), radius);
}

void outline(ImDrawList* dl, const Box& b, const Color& c, float radius, float thickness) {
  if (b.empty()) return;
  dl->AddRect(tl(b), br(b), col(c), radius, 0, thickness);
}

void shadow(ImDrawList* dl, const Box& b, float radius, float spread) {
  // A few translucent rings are enough at phone sizes and cost little in software.
  for (int i = 3; i >= 1; --i) {
    const float d = spread * static_cast<float>(i) / 3;
    const Box s{b.x - d, b.y - d + spread / 2, b.w + 2 * d, b.h + 2 * d};
    fill(dl, s, Color{0, 0, 0, static_cast<std::uint8_t>(28)}, radius + d);
  }
}

namespace {

// Calls `line(begin, end)` for each line of `text` as it wraps at `width` pixels, in one pass:
// the end of the paragraph is found once per paragraph, not once per line (which rescanned the
// rest of a long paragraph for every line it wrapped), and the font's word wrap stops at the
// first word that no longer fits.
template <class F>
void for_each_line(ImFont* font, float width, std::string_view text, bool wrap, F&& line) {
  const char* p = text.data();
  const char* end = text.data() + text.size();
  const float size = font->FontSize;
  const char* nl = std::find(p, end, '\n');
  while (p < end) {
    if (nl < p) nl = std::find(p, end, '\n');
    const char* stop = nl;
    if (wrap && width > 0) {
      const char* w = break_at_blank(p, font->CalcWordWrapPositionA(1.0f, p, nl, width), nl);
      if (w == p) w = p + 1;  // one glyph wider than the box: still make progress
      if (w < nl) stop = w;
    }
    const char* trimmed = stop;
    while (trimmed > p && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) --trimmed;
    line(p, trimmed, size);
    p = stop;
    if (p == nl) {
      ++p;
    } else {
      while (p < end && *p == ' ') ++p;  // the blank that the line broke at
    }
  }
}

}  // namespace

float text(ImDrawList* dl, ImFont* font, const Color& c, const Box& box, std::string_view s, Align align, bool wrap,
           float line_gap) {
  float y = box.y;
  for_each_line(font, box.w, s, wrap, [&](const char* a, const char* b, float size) {
    float x = box.x;
    if (align != Align::Left) {
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x;
      x = align == Align::Center ? box.x + (box.w - w) / 2 : box.x + box.w - w;
    }
    if (a != b) dl->AddText(font, size, {std::round(x), std::round(y)}, col(c), a, b);
    y += size + line_gap;
  });
  return y - box.y;
}

std::vector<Line> wrap_lines(ImFont* font, float width, std::string_view s, bool wrap) {
  std::vector<Line> lines;
  for_each_line(font, width, s, wrap, [&](const char* a, const char* b, float) {
    lines.push_back({static_cast<std::size_t>(a - s.data()), static_cast<std::size_t>(b - s.data())});
  });
  return lines;
}

void lines(ImDrawList* dl, ImFont* font, const Color& c, float x, float y, std::string_view text,
           const std::vector<Line>& lines, std::size_t first, std::size_t last, float pitch) {
  for (std::size_t k = first; k < std::min(last, lines.size()); ++k) {
    const Line& l = lines[k];
    if (l.begin == l.end) continue;
    dl->AddText(font, font->FontSize, {std::round(x), std::round(y + static_cast<float>(k) * pitch)}, col(c),
                text.data() + l.begin, text.data() + l.end);
  }
}

float text_height(ImFont* font, float width, std::string_view s, bool wrap, float line_gap) {
  float h = 0;
  for_each_line(font, width, s, wrap, [&](const char*, const char*, float size) { h += size + line_gap; });
  return h;
}

std::string ellipsize(ImFont* font, std::string_view text, float width) {
  auto measure = [font](std::string_view t) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
  };
  if (measure(text) <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "\u2026";
  std::string_view kept = text;
  while (!kept.empty()) {
    // Drop one whole UTF-8 character from the end: its continuation bytes, then its lead byte.
    std::size_t end = kept.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
    kept = kept.substr(0, end);
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    if (measure(kept) + measure(kEllipsis) <= width) break;
  }
  return std::string(kept) + std::string(kEllipsis);
}

}  // namespace shell::window::draw
