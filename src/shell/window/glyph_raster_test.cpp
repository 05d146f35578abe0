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

// One glyph's coverage, cropped to its ink: rows top to bottom, 0..255 a pixel.
struct Ink {
  int w = 0, h = 0;
  int top = 0, left = 0;  // where the crop starts, relative to the pen
  std::vector<int> a;
  int at(int x, int y) const { return a[static_cast<std::size_t>(y * w + x)]; }
};

std::string describe(const Ink& ink) {
  std::ostringstream out;
  for (int y = 0; y < ink.h; ++y) {
    out << "\n  ";
    for (int x = 0; x < ink.w; ++x) out << (ink.at(x, y) > 160 ? '#' : ink.at(x, y) > 40 ? '+' : '.');
  }
  return out.str();
}

Ink crop(const std::vector<int>& pixels, int width, int x0, int y0, int x1, int y1, int pen_x, int pen_y) {
  int l = x1, t = y1, r = x0 - 1, b = y0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (pixels[static_cast<std::size_t>(y * width + x)] > 0) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  Ink ink;
  if (r < l) return ink;
  ink.w = r - l + 1, ink.h = b - t + 1, ink.left = l - pen_x, ink.top = t - pen_y;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) ink.a.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
  return ink;
}

// The font file's own rasterisation of `c` at `pixel_height`, cropped like a drawn glyph.
class Reference {
 public:
  explicit Reference(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), {});
    ok_ = !data_.empty() && stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0) != 0;
  }
  bool ok() const { return ok_; }
  Ink glyph(char c, float pixel_height) const {
    const float s = stbtt_ScaleForPixelHeight(&info_, pixel_height);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&info_, s, s, c, &w, &h, &xoff, &yoff);
    std::vector<int> pixels(static_cast<std::size_t>(w * h));
    for (int i = 0; i < w * h; ++i) pixels[static_cast<std::size_t>(i)] = bitmap[i];
    stbtt_FreeBitmap(bitmap, nullptr);
    Ink ink = crop(pixels, w, 0, 0, w, h, -xoff, -yoff);  // relative to the baseline's pen
    return ink;
  }

 private:
  std::string data_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
};

struct DrawnGlyph {
  char c;
  int pen_x, pen_y;  // the pen the painter used, in pixels
  int cell_x0, cell_y0, cell_x1, cell_y1;
};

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
            drawn.push_back({c, px, py, static_cast<int>(clip.x) - 1, static_cast<int>(box.y) - 3,
                             static_cast<int>(clip.right()) + 1, static_cast<int>(box.bottom()) + 4});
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
  std::vector<int> pixels(static_cast<std::size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<const unsigned char*>(surface->pixels)[y * surface->pitch + 4 * x];  // red: white text on black
  SDL_FreeSurface(surface);

  std::size_t first = 0;
  for (const auto& [spec, end] : spans) {
    const Reference reference(font_directory() + "/" +
                              (spec.family == FontFamily::SansBold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    ASSERT_TRUE(reference.ok());
    const float pixel_height = std::round(static_cast<float>(spec.size) * scale);
    int baseline = INT32_MIN;  // the pen's distance to the baseline, the same for every glyph of a font
    for (std::size_t i = first; i < end; ++i) {
      const DrawnGlyph& g = drawn[i];
      const Ink want = reference.glyph(g.c, pixel_height);
      const Ink got = crop(pixels, kWidth, g.cell_x0, g.cell_y0, g.cell_x1, g.cell_y1, g.pen_x, g.pen_y);
      const std::string where = std::string("'") + g.c + "' at " + std::to_string(spec.size) + " px, scale " +
                                std::to_string(scale) + ", pen " + std::to_string(g.pen_x) + "," +
                                std::to_string(g.pen_y);
      ASSERT_EQ(got.h, want.h) << where << ": rows drawn" << describe(got) << "\nthe font's" << describe(want);
      ASSERT_EQ(got.w, want.w) << where << ": columns drawn" << describe(got) << "\nthe font's" << describe(want);
      if (baseline == INT32_MIN) baseline = got.top - want.top;
      EXPECT_EQ(got.top - want.top, baseline) << where << ": off the baseline of the others";
      int worst = 0;
      for (int yy = 0; yy < want.h; ++yy)
        for (int xx = 0; xx < want.w; ++xx) worst = std::max(worst, std::abs(got.at(xx, yy) - want.at(xx, yy)));
      // The blend rounds a little; a wrong or missing row differs by far more.
      EXPECT_LE(worst, 8) << where << describe(got) << "\nthe font's" << describe(want);
    }
    first = end;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, GlyphRaster, ::testing::Values(1.0f, 1.5f, 2.0f));

}  // namespace
}  // namespace shell::window
