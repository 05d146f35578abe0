#pragma once
// The app's component classes: what assets/screen.json may name.

#include "screen/component_catalogue.h"

namespace screen {

const ComponentCatalogue& app_catalogue();

}  // namespace screen
