// Fuzz target: the scenario-script parser takes any bytes without crashing, and what it accepts
// it can quote back.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "shell/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = shell::parse_script(text);
  if (parsed) {
    for (const shell::Command& c : parsed.value().commands) {
      (void)shell::quote_text(c.text);
      (void)shell::quote_text(c.target.text);
      if (c.op == shell::Op::Wait) (void)c.seconds.frames(1000);
    }
  }
  return 0;
}
