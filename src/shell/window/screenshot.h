#pragma once
// Screenshots without a display: the screen drawn once into a PNG through SDL's software
// renderer, exactly as the window draws it.
//
// Make the Screenshot before the scenario runs, so that its dialog is the purchase service's
// confirm handler: a script's tap on a purchase button then leaves the store's dialog open in
// the picture.

#include <memory>
#include <string>

#include "platform/error_or.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "shell/window/ui_session.h"

namespace shell::window {

class Screenshot {
 public:
  Screenshot(platform::Runtime& runtime, platform::PurchaseService* purchases);
  // Draws the screen as it is now at `scale` pixels per logical pixel and writes `path`.
  platform::ErrorOr<void> write(const std::string& path, float scale = 2);
  UiSession& session() { return session_; }

 private:
  platform::Runtime& runtime_;
  UiSession session_;
};

}  // namespace shell::window
