#pragma once
// Store values as scenario scripts write and compare them.

#include <string>

#include "platform/prefs.h"
#include "shell/scenario_script.h"

namespace shell {

// "int 5", "float 1.3 (0x3FA66666)", "string \"abc\"" or "missing".
std::string describe(const platform::PrefValue* value);
std::string describe(const ScriptValue& value);
// Same kind and value; floats bit for bit.
bool same_value(const platform::PrefValue* value, const ScriptValue& expected);

}  // namespace shell
