#include "shell/window/software_canvas.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

namespace shell::window {

SoftwareCanvas::~SoftwareCanvas() { detach(); }

void SoftwareCanvas::detach() {
  if (renderer_ == nullptr) return;
  ImGui::SetCurrentContext(imgui_);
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
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
}

void SoftwareCanvas::new_frame() {
  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplSDLRenderer_NewFrame();
  // Once the renderer holds the atlas as its texture, the atlas's own pixels (one byte and four
  // bytes a pixel) are not needed: some 15 MiB at the app's font sizes. A new texture (a new
  // renderer) builds them again from the fonts, which the atlas keeps.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (atlas->TexID != nullptr && (atlas->TexPixelsAlpha8 != nullptr || atlas->TexPixelsRGBA32 != nullptr))
    atlas->ClearTexData();
}

void SoftwareCanvas::render(ImDrawData* data, const std::vector<Box>* clips) {
  if (renderer_ == nullptr || data == nullptr) return;
  ImGui::SetCurrentContext(imgui_);
  if (clips == nullptr) {
    ImGui_ImplSDLRenderer_RenderDrawData(data);
  } else {
    // The backend sets each command's clip rectangle itself, so the dirty box is folded into
    // them; a command wholly outside it ends up empty and the backend skips it.
    std::vector<ImVec4> saved;
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer) saved.push_back(cmd.ClipRect);
    for (const Box& clip : *clips) {
      std::size_t k = 0;
      for (int n = 0; n < data->CmdListsCount; ++n)
        for (ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer) {
          const ImVec4& c = saved[k++];
          cmd.ClipRect = {std::max(c.x, clip.x), std::max(c.y, clip.y), std::min(c.z, clip.right()),
                          std::min(c.w, clip.bottom())};
        }
      ImGui_ImplSDLRenderer_RenderDrawData(data);
    }
    std::size_t k = 0;
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer) cmd.ClipRect = saved[k++];
  }
  SDL_RenderFlush(renderer_);
}

}  // namespace shell::window
