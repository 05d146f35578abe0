#pragma once
// Where qzt-miner finds its files when no setting says.

#include <string>

namespace shell {

// The installed screen (<prefix>/share/qzt-miner/screen.json beside <prefix>/bin/qzt-miner),
// else the source tree's assets/screen.json.
std::string default_screen_path();

}  // namespace shell
