// Every glyph the window draws is the font's own glyph, whole: drawn through the atlas, the
// painter's text placement, a clip as tight as the line and SDL's software renderer, at the
// scales a window or a screenshot uses, each glyph's rows must be those that stb_truetype
// rasterises for the same font and pixel size. A row lost at the bottom turns "E" into "F" and
// "2" into "?".

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shell/window/draw_kit.h"
#include "shell/window/font_book.h"
#include "shell/window/software_canvas.h"

namespace shell::window {
namespace {

// Coverage, 0..255 a pixel, of a glyph or of the drawn picture.
struct Coverage {
  int w = 0, h = 0;
  int left = 0, top = 0;  // where pixel (0, 0) lies: for a glyph, relative to its pen on the baseline
  std::vector<int> a;
  int at(int x, int y) const {  // in the coordinates of `left` and `top`; nothing outside
    const int u = x - left, v = y - top;
    return u < 0 || v < 0 || u >= w || v >= h
               ? 0
               : a[static_cast<std::size_t>(v) * static_cast<std::size_t>(w) + static_cast<std::size_t>(u)];
  }
};

// The font file's own rasterisation of `c` at `pixel_height`.
class Reference {
 public:
  explicit Reference(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), {});
    ok_ = !data_.empty() && stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0) != 0;
  }
  bool ok() const { return ok_; }
  Coverage glyph(char c, float pixel_height) const {
    const float s = stbtt_ScaleForPixelHeight(&info_, pixel_height);
    Coverage g;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&info_, s, s, c, &g.w, &g.h, &g.left, &g.top);
    g.a.assign(bitmap, bitmap + g.w * g.h);
    stbtt_FreeBitmap(bitmap, nullptr);
    return g;
  }

 private:
  std::string data_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
};

struct DrawnGlyph {
  char c;
  int pen_x, pen_y;  // the pen the painter used, in pixels
  Box cell;          // the pixels around it that nothing else drew in
};

// The largest difference between the drawn pixels of `g`'s cell and the font's glyph put on a
// baseline `dy` below the pen, `dx` to its right.
int mismatch(const Coverage& picture, const DrawnGlyph& g, const Coverage& want, int dx, int dy) {
  int worst = 0;
  for (int y = static_cast<int>(g.cell.y); y < static_cast<int>(g.cell.bottom()); ++y)
    for (int x = static_cast<int>(g.cell.x); x < static_cast<int>(g.cell.right()); ++x)
      worst = std::max(worst, std::abs(picture.at(x, y) - want.at(x - g.pen_x - dx, y - g.pen_y - dy)));
  return worst;
}

std::string describe(const Coverage& c, const Box& cell, int ox, int oy) {
  std::ostringstream out;
  for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.bottom()); ++y) {
    out << "\n  ";
    for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.right()); ++x) {
      const int v = c.at(x - ox, y - oy);
      out << (v > 160 ? '#' : v > 40 ? '+' : v > 0 ? ',' : '.');
    }
  }
  return out.str();
}

class GlyphRaster : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
  }
  void TearDown() override {
    ImGui::DestroyContext(imgui_);
    SDL_Quit();
  }
  ImGuiContext* imgui_ = nullptr;
};

TEST_P(GlyphRaster, EveryRowOfEveryGlyphIsDrawn) {
  const float scale = GetParam();
  // Small text of the screen's sizes; the characters have ink on their lowest rows at the
  // baseline (E, 2, the full stop) or below it (g, y).
  const std::vector<FontSpec> specs = {{FontFamily::Sans, 13}, {FontFamily::SansBold, 12}, {FontFamily::Sans, 15}};
  const std::string text = "Each 2. Rgy $4.99 QZT";
  FontBook book;
  book.want(text);
  ASSERT_EQ(book.build({specs.begin(), specs.end()}, scale), "");

  constexpr int kWidth = 1400, kHeight = 520;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  std::vector<DrawnGlyph> drawn;
  std::vector<std::pair<FontSpec, std::size_t>> spans;  // which spec each run of glyphs used
  {
    SoftwareCanvas canvas(imgui_);
    ASSERT_TRUE(canvas.attach(surface));
    canvas.new_frame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {kWidth, kHeight};
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Each glyph alone in a line box exactly as tall as the font, clipped to that box as a label
    // is where nothing else leaves it room, at logical positions off the pixel grid as a layout
    // gives them.
    float y = 3.3f;
    for (const FontSpec& spec : specs) {
      ImFont* font = book.font(spec);
      const float line = book.line_height(spec);
      for (int row = 0; row < 4; ++row, y += line + 4.17f) {
        float x = 5.6f;
        for (char c : text) {
          const float advance = book.text_width(std::string(1, c), spec);
          if (c != ' ') {
            const Box box{x * scale, y * scale, advance * scale, line * scale};
            // As tight as the line; sideways a label's box is wider than its text.
            const Box clip{box.x - 3 * scale, box.y, box.w + 6 * scale, box.h};
            dl->PushClipRect(draw::tl(clip), draw::br(clip), false);
            draw::text(dl, font, {255, 255, 255, 255}, box, std::string(1, c), Align::Left, false);
            dl->PopClipRect();
            const int px = static_cast<int>(std::round(box.x)), py = static_cast<int>(std::round(box.y));
            drawn.push_back({c, px, py, {std::floor(clip.x) - 1, std::floor(box.y) - 3, clip.w + 3, box.h + 7}});
          }
          x += advance + 9.31f;
        }
      }
      spans.emplace_back(spec, drawn.size());
    }
    ASSERT_LE(y * scale, kHeight);
    ImGui::Render();
    canvas.render(ImGui::GetDrawData());
  }
  Coverage picture{kWidth, kHeight, 0, 0, std::vector<int>(static_cast<std::size_t>(kWidth * kHeight))};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)  // red, of white text on black
      picture.a[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
          static_cast<const unsigned char*>(surface->pixels)[y * surface->pitch + 4 * x];
  SDL_FreeSurface(surface);

  std::size_t first = 0;
  for (const auto& [spec, end] : spans) {
    const Reference reference(font_directory() + "/" +
                              (spec.family == FontFamily::SansBold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    ASSERT_TRUE(reference.ok());
    const float pixel_height = std::round(static_cast<float>(spec.size) * scale);
    // Where the font's glyphs sit from the pen: found on its first glyph, the same for all.
    int dx = 0, dy = 0, best = INT32_MAX;
    const Coverage e = reference.glyph(drawn[first].c, pixel_height);
    for (int x = -2; x <= 2; ++x)
      for (int y = 0; y <= static_cast<int>(pixel_height); ++y)
        if (const int m = mismatch(picture, drawn[first], e, x, y); m < best) {
          best = m;
          dx = x;
          dy = y;
        }
    for (std::size_t i = first; i < end; ++i) {
      const DrawnGlyph& g = drawn[i];
      const Coverage want = reference.glyph(g.c, pixel_height);
      // The blend rounds by a unit or two; a row lost, squeezed or cut differs by far more.
      EXPECT_LE(mismatch(picture, g, want, dx, dy), 8)
          << "'" << g.c << "' at " << spec.size << " px, scale " << scale << ", pen " << g.pen_x << "," << g.pen_y
          << ", line " << g.pen_y << " to " << g.pen_y + static_cast<int>(pixel_height) << "\ndrawn"
          << describe(picture, g.cell, 0, 0) << "\nthe font's" << describe(want, g.cell, g.pen_x + dx, g.pen_y + dy);
    }
    first = end;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, GlyphRaster, ::testing::Values(1.0f, 1.5f, 2.0f));

}  // namespace
}  // namespace shell::window
