#include "shell/window/font_book.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/window/draw_kit.h"

namespace shell::window {

namespace {

const char* file_of(FontFamily family) {
  switch (family) {
    case FontFamily::Sans: return "DejaVuSans.ttf";
    case FontFamily::SansBold: return "DejaVuSans-Bold.ttf";
    case FontFamily::Mono: return "DejaVuSansMono.ttf";
  }
  return "DejaVuSans.ttf";
}

// The characters the fonts are asked to draw: Latin with its supplements, the punctuation and
// symbols a text of the app may hold. Others are drawn as the fallback glyph.
struct Block {
  char32_t first, last;
  bool whole;  // letters come as a block; a symbol alone
};
constexpr Block kBlocks[] = {
    {0x00A0, 0x00FF, true},   // Latin-1 Supplement
    {0x0100, 0x017F, true},   // Latin Extended-A
    {0x2010, 0x205E, false},  // dashes, quotes, bullets, ellipsis
    {0x20A0, 0x20CF, false},  // currency
    {0x2190, 0x2199, false},  // arrows
    {0x25B2, 0x25C0, false},  // triangles
    {0x2713, 0x2716, false},  // check marks
};

// The next code point of UTF-8 text from `i` on; a broken sequence gives U+FFFD for its first byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return extra == 0 && b < 0x80 ? b : 0xFFFD;
  }
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

// The atlas puts a font's baseline a rounded pixel below its ascent, where the ascent is padded
// by a pixel first: the descenders of a 13 px font then reached a 14th row, under the line box
// the layout gives each line (the font's size), and a clip at its edge cut them. The baseline
// goes to the font's own ascent rounded down, so that everything down to the font's descent
// lies inside the line; only the tops of accented capitals may reach the pixel above it.
void seat_on_own_baseline(ImFont& font, const MappedFile& file) {
  stbtt_fontinfo info;
  const unsigned char* data = file.data();
  if (stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) return;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float own = std::floor(static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, font.FontSize));
  const float dy = own - std::round(font.Ascent);
  if (dy == 0) return;
  for (ImFontGlyph& g : font.Glyphs) {
    g.Y0 += dy;
    g.Y1 += dy;
  }
  font.Ascent += dy;
  font.Descent += dy;
}

}  // namespace

std::bitset<0x10000> FontBook::base_glyphs() {
  std::bitset<0x10000> glyphs;
  for (char32_t c = 0x20; c < 0x7F; ++c) glyphs.set(c);
  glyphs.set(0x2026);  // the ellipsis of a text cut short
  return glyphs;
}

void FontBook::want(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    // ASCII, which the atlas always holds, eight bytes at a time: every text of the scene is
    // looked through after each change, a document of megabytes among them.
    if (i + 8 <= utf8.size()) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, utf8.data() + i, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = next_code_point(utf8, i);
    if (has_glyph(c)) continue;
    for (const Block& block : kBlocks) {
      if (c < block.first || c > block.last) continue;
      if (block.whole)
        for (char32_t k = block.first; k <= block.last; ++k) glyphs_.set(k);
      else glyphs_.set(c);
      lacking_ = true;
    }
  }
}

std::string font_directory() {
  if (const char* dir = std::getenv("QZT_FONT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return QZT_FONT_DIR;
}

std::string FontBook::build(const std::set<FontSpec>& specs, float scale) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  fonts_.clear();
  scale_ = scale;
  lacking_ = false;
  ranges_.clear();
  for (std::size_t c = 0; c < glyphs_.size(); ++c) {
    if (!glyphs_[c]) continue;
    const auto code = static_cast<ImWchar>(c);
    if (!ranges_.empty() && ranges_.back() + 1 == code) ranges_.back() = code;
    else ranges_.insert(ranges_.end(), {code, code});
  }
  ranges_.push_back(0);
  const std::string dir = font_directory();
  for (const FontSpec& spec : specs) {
    const std::string path = dir + "/" + file_of(spec.family);
    MappedFile& file = files_[spec.family];
    if (file.empty()) {
      if (!std::filesystem::exists(path)) return "font file not found: " + path;
      file = MappedFile::open(path);
      if (file.empty()) return "font file cannot be read: " + path;
    }
    ImFontConfig config;
    // Handed over as owned, so that the atlas does not copy the whole file for every size (a
    // dozen sizes made 10 MiB of copies); then taken back at once, so that it never frees the
    // file, which this book keeps and which outlives the atlas.
    config.FontDataOwnedByAtlas = true;
    // No oversampling: glyphs are drawn at whole pixels (PixelSnapH), where a second column a
    // pixel would only double the atlas, which the window holds as four bytes a pixel.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* f =
        io.Fonts->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()),
                                       std::round(static_cast<float>(spec.size) * scale), &config, ranges_.data());
    if (!io.Fonts->ConfigData.empty()) io.Fonts->ConfigData.back().FontDataOwnedByAtlas = false;
    if (f == nullptr) return "font file cannot be read: " + path;
    fonts_[spec] = f;
  }
  // The atlas as tall as its glyphs need, not rounded up to a power of two: the software
  // renderer has no use for that, and the rounding nearly doubled it.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  ++builds_;
  if (!io.Fonts->Build()) return "the font atlas cannot be built";
  for (const auto& [spec, f] : fonts_) seat_on_own_baseline(*f, files_[spec.family]);
  built_ = glyphs_;
  // The glyphs are rasterised: until the next build nothing reads the files.
  for (const auto& [family, file] : files_) file.release_pages();
  return {};
}

std::string FontBook::add_wanted(const std::set<FontSpec>& specs) {
  std::string error = build(specs, scale_);
  if (error.empty()) return {};
  glyphs_ = built_;
  build(specs, scale_);
  return error;
}

ImFont* FontBook::font(const FontSpec& spec) const {
  if (auto it = fonts_.find(spec); it != fonts_.end()) return it->second;
  ImFont* best = nullptr;
  int best_score = 1 << 30;
  for (const auto& [s, f] : fonts_) {
    const int score = std::abs(s.size - spec.size) + (s.family == spec.family ? 0 : 1000);
    if (score < best_score) {
      best_score = score;
      best = f;
    }
  }
  return best != nullptr ? best : ImGui::GetFont();
}

float FontBook::text_height(std::string_view text, const FontSpec& spec, float wrap_width) const {
  // The same line breaking as the painter's, so that a label gets exactly the room it draws in.
  return measured_.height(text, spec, wrap_width, builds_, [&] {
    return draw::text_height(font(spec), wrap_width * scale_, text, wrap_width > 0) / scale_;
  });
}

float FontBook::text_width(std::string_view text, const FontSpec& spec) const {
  ImFont* f = font(spec);
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x / scale_;
}

float FontBook::line_height(const FontSpec& spec) const { return font(spec)->FontSize / scale_; }

std::set<FontSpec> fonts_in_use(platform::Scene& scene) {
  std::set<FontSpec> specs = {
      {FontFamily::SansBold, 20}, {FontFamily::Sans, 15},     {FontFamily::Sans, 13},     {FontFamily::SansBold, 16},
      {FontFamily::SansBold, 13}, {FontFamily::SansBold, 12}, {FontFamily::SansBold, 26}, {FontFamily::Mono, 13},
  };
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    if (!scene.alive(i)) continue;
    const platform::Object& o = scene.at(i);
    using K = platform::ObjectKind;
    if (o.kind == K::Label || o.kind == K::Button || o.kind == K::PurchaseButton || o.kind == K::Entry)
      specs.insert(text_look(o).font);
    if (style_of(o, "art") == "coin") specs.insert(coin_font(style_number(o, "art_size", 48)));
  }
  return specs;
}

}  // namespace shell::window
