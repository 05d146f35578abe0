#pragma once
// Draws ImGui's draw data into an SDL surface with SDL's software renderer: the window's own
// surface, or an off-screen surface for a screenshot.
//
// The surface keeps its pixels between frames, which is what makes a strip-only redraw work:
// every draw command is clipped to the dirty boxes, so only their pixels are painted again.

#include <imgui.h>

#include <vector>

#include "shell/layout/layout.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct ImDrawData;
struct ImGuiContext;

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

class SoftwareCanvas {
 public:
  explicit SoftwareCanvas(ImGuiContext* imgui) : imgui_(imgui) {}
  ~SoftwareCanvas();
  SoftwareCanvas(const SoftwareCanvas&) = delete;  // owns the renderer and ImGui's backend data
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  // Draws into `surface` from now on (the window's surface changes when it is resized).
  // Returns false when SDL cannot make a renderer for it.
  bool attach(SDL_Surface* surface);
  // The font atlas changed: its texture is made again at the next new_frame().
  void fonts_changed();
  void new_frame();
  // Draws everything, or with `clips` only what falls inside those pixel boxes.
  void render(ImDrawData* data, const std::vector<Box>* clips = nullptr);

 private:
  void detach();
  void upload_fonts_texture();
  void drop_fonts_texture();
  ImGuiContext* imgui_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* fonts_texture_ = nullptr;  // the atlas's pixels, owned here, not by the backend
  // What a clipped render changes in the draw data, to put it back (kept to reuse their room).
  struct SavedCmd {
    ImVec4 clip;
    unsigned int offset, count;
  };
  std::vector<SavedCmd> saved_cmds_;
  std::vector<ImDrawIdx> saved_indices_;
};

}  // namespace shell::window
