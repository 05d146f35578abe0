#include "shell/window/software_canvas.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace shell::window {

namespace {

// SDL's software renderer draws a textured quad that is an upright rectangle (every glyph) as a
// copy of a source rectangle, which it takes back from the texture coordinates as
// (int)(v * height). With an atlas as tall as its glyphs, not a power of two, v = row / height
// is not exact, and a product a hair under the row truncates to the row above: the glyph is then
// copied from one row higher and one row taller, squeezed into its place, so its bottom row is
// lost ("Each" read "Fach"). Which glyphs it hit changed with the atlas's height, that is with
// the characters and sizes a run asked for. Each coordinate becomes the nearest float whose
// product reaches its texel, exactly (in double, where a float times a size is exact, so that
// the product rounded to float reaches it too); a few units in the last place that no sampling
// can see.
float reaching(float uv, int size) {
  const double texel = std::round(static_cast<double>(uv) * size);
  auto exact = static_cast<float>(texel / size);
  while (static_cast<double>(exact) * size < texel) exact = std::nextafter(exact, 2.0f);
  return exact;
}

void make_texels_exact(ImFontAtlas& atlas, int width, int height) {
  for (ImFont* font : atlas.Fonts)
    for (ImFontGlyph& g : font->Glyphs) {
      g.U0 = reaching(g.U0, width);
      g.U1 = reaching(g.U1, width);
      g.V0 = reaching(g.V0, height);
      g.V1 = reaching(g.V1, height);
    }
}

// The backend turns a clip rectangle into whole pixels by truncating its corner and its size,
// which moves a clip that starts between pixels up and left by up to a pixel: the bottom row of
// text drawn (at a rounded pen) against its lower edge was cut. Rounding each edge keeps the
// pixels whose centres the clip covers, the same rule as the pen's.
void round_clips(ImDrawData& data) {
  for (int n = 0; n < data.CmdListsCount; ++n)
    for (ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
      ImVec4& c = cmd.ClipRect;
      c = {std::round(c.x), std::round(c.y), std::round(c.z), std::round(c.w)};
    }
}

}  // namespace

SoftwareCanvas::~SoftwareCanvas() { detach(); }

void SoftwareCanvas::detach() {
  if (renderer_ == nullptr) return;
  ImGui::SetCurrentContext(imgui_);
  drop_fonts_texture();
  ImGui_ImplSDLRenderer_Shutdown();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

bool SoftwareCanvas::attach(SDL_Surface* surface) {
  detach();
  if (surface == nullptr) return false;
  renderer_ = SDL_CreateSoftwareRenderer(surface);
  if (renderer_ == nullptr) return false;
  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  return true;
}

void SoftwareCanvas::fonts_changed() {
  if (renderer_ == nullptr) return;
  ImGui::SetCurrentContext(imgui_);
  drop_fonts_texture();
}

void SoftwareCanvas::drop_fonts_texture() {
  if (fonts_texture_ == nullptr) return;
  ImGui::GetIO().Fonts->SetTexID(nullptr);
  SDL_DestroyTexture(fonts_texture_);
  fonts_texture_ = nullptr;
}

// The canvas makes the atlas's texture itself, in place of the backend's new frame (which does
// nothing else): the backend first converts the whole atlas to four bytes a pixel and then
// copies that into the texture, so the atlas would exist three times at once. Here the texture
// is filled straight from the one-byte pixels, the same white with the glyph's alpha.
void SoftwareCanvas::upload_fonts_texture() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsAlpha8(&alpha, &width, &height);
  if (alpha == nullptr) return;
  make_texels_exact(*atlas, width, height);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) return;  // text is then left undrawn, as with the backend
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(texture);
    return;
  }
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    const unsigned char* from = alpha + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
      row[4 * x + 3] = from[x];
    }
  }
  SDL_UnlockTexture(texture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  atlas->SetTexID(texture);
  fonts_texture_ = texture;
  // The texture holds the pixels now; a new one (new fonts, a new renderer) builds them again
  // from the fonts, which the atlas keeps.
  atlas->ClearTexData();
}

void SoftwareCanvas::new_frame() {
  ImGui::SetCurrentContext(imgui_);
  if (renderer_ != nullptr && fonts_texture_ == nullptr) upload_fonts_texture();
}

namespace {

// Keeps, of each command's triangles, those whose bounds reach its clip rectangle, compacting
// the index buffer in place (a command's kept indices never pass its original ones). SDL's
// software renderer handles every triangle it is given, even one wholly clipped away: for a
// strip of the window that was the whole screen's geometry, each frame the ticker moves.
void keep_triangles_inside(ImDrawList& list) {
  ImDrawIdx* idx = list.IdxBuffer.Data;
  unsigned int out = 0;
  for (ImDrawCmd& cmd : list.CmdBuffer) {
    const unsigned int first = cmd.IdxOffset, count = cmd.ElemCount;
    cmd.IdxOffset = out;
    if (cmd.UserCallback != nullptr || cmd.ClipRect.z <= cmd.ClipRect.x || cmd.ClipRect.w <= cmd.ClipRect.y) {
      cmd.ElemCount = 0;
      if (cmd.UserCallback == nullptr) cmd.ClipRect = {0, 0, 0, 0};
      continue;
    }
    const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
    for (unsigned int i = first; i + 2 < first + count; i += 3) {
      const ImVec2 a = v[idx[i]].pos, b = v[idx[i + 1]].pos, c = v[idx[i + 2]].pos;
      if (std::max({a.x, b.x, c.x}) <= cmd.ClipRect.x || std::min({a.x, b.x, c.x}) >= cmd.ClipRect.z ||
          std::max({a.y, b.y, c.y}) <= cmd.ClipRect.y || std::min({a.y, b.y, c.y}) >= cmd.ClipRect.w)
        continue;
      idx[out] = idx[i];
      idx[out + 1] = idx[i + 1];
      idx[out + 2] = idx[i + 2];
      out += 3;
    }
    cmd.ElemCount = out - cmd.IdxOffset;
    if (cmd.ElemCount == 0) cmd.ClipRect = {0, 0, 0, 0};  // the backend skips an empty clip
  }
}

}  // namespace

void SoftwareCanvas::render(ImDrawData* data, const std::vector<Box>* clips) {
  if (renderer_ == nullptr || data == nullptr) return;
  ImGui::SetCurrentContext(imgui_);
  round_clips(*data);
  if (clips == nullptr) {
    ImGui_ImplSDLRenderer_RenderDrawData(data);
  } else {
    // The backend sets each command's clip rectangle itself, so the dirty box is folded into
    // them; a command wholly outside it ends up empty and the backend skips it. What each clip
    // changes (clip rectangles, the index buffers) is put back before the next and at the end.
    saved_cmds_.clear();
    saved_indices_.clear();
    for (int n = 0; n < data->CmdListsCount; ++n) {
      const ImDrawList& list = *data->CmdLists[n];
      for (const ImDrawCmd& cmd : list.CmdBuffer) saved_cmds_.push_back({cmd.ClipRect, cmd.IdxOffset, cmd.ElemCount});
      saved_indices_.insert(saved_indices_.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
    }
    auto restore = [&] {
      std::size_t k = 0, i = 0;
      for (int n = 0; n < data->CmdListsCount; ++n) {
        ImDrawList& list = *data->CmdLists[n];
        for (ImDrawCmd& cmd : list.CmdBuffer) {
          cmd.ClipRect = saved_cmds_[k].clip;
          cmd.IdxOffset = saved_cmds_[k].offset;
          cmd.ElemCount = saved_cmds_[k].count;
          ++k;
        }
        std::copy_n(saved_indices_.begin() + static_cast<std::ptrdiff_t>(i), list.IdxBuffer.Size, list.IdxBuffer.Data);
        i += static_cast<std::size_t>(list.IdxBuffer.Size);
      }
    };
    for (const Box& clip : *clips) {
      for (int n = 0; n < data->CmdListsCount; ++n) {
        ImDrawList& list = *data->CmdLists[n];
        for (ImDrawCmd& cmd : list.CmdBuffer) {
          const ImVec4 c = cmd.ClipRect;
          cmd.ClipRect = {std::max(c.x, clip.x), std::max(c.y, clip.y), std::min(c.z, clip.right()),
                          std::min(c.w, clip.bottom())};
        }
        keep_triangles_inside(list);
      }
      ImGui_ImplSDLRenderer_RenderDrawData(data);
      restore();
    }
  }
  SDL_RenderFlush(renderer_);
}

}  // namespace shell::window
