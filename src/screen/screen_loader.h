#pragma once
// Builds a screen into a runtime: the objects of every file, the cameras, the components in
// screen order with their fields wired and their values set, and the buttons bound.
//
// Loading is strict: the first thing that cannot be used stops it with one LoadError naming the
// file, the place (a JSON pointer) and what is wrong. After an error the runtime holds part of a
// screen and is meant to be thrown away.

#include <cstdint>
#include <vector>

#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "screen/component_catalogue.h"
#include "screen/load_error.h"
#include "screen/screen_source.h"

namespace screen {

struct LoadedScreen {
  int width = 0;  // logical pixels; the runtime's screen size when the file gives none
  int height = 0;
  // The purchase catalogue of every file, in file order, for the purchase service.
  std::vector<platform::Product> products;
  // Every purchase button, in creation order; each carries its PurchaseBinding.
  std::vector<std::uint32_t> purchase_buttons;
};

Loaded<LoadedScreen> build_screen(const ScreenSource& source, const ComponentCatalogue& catalogue,
                                  platform::Runtime& runtime);

// read_screen, then build_screen.
Loaded<LoadedScreen> load_screen(const std::string& main_file, const ComponentCatalogue& catalogue,
                                 platform::Runtime& runtime);

}  // namespace screen
