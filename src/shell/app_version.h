#pragma once
// The app's version, as the build gives it ("0.1.0"): for --version and the About panel.

#include <string_view>

namespace shell {

std::string_view app_version();

}  // namespace shell
