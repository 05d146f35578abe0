#pragma once
// What a scenario script asks of the screen: which object a TARGET names, and the dump.

#include <cstdint>
#include <string>
#include <variant>

#include "platform/error_or.h"
#include "platform/runtime.h"
#include "shell/scenario_script.h"
#include "shell/text_out.h"

namespace shell {

// Why a target named no object, as an expectation that failed.
// A script's expectation that the screen did not meet: kind Unexpected, worded as the runner
// reports it ("expected: ...", then "found: ..." on the next line).
platform::Error expectation(const std::string& expected, const std::string& found);

// `Component.field` (a bare word whose part before the first dot is the class of a component
// on the screen): the object wired into that field of the first component of the class.
// Anything else: the exact name of exactly one live object.
platform::ErrorOr<std::uint32_t> resolve_target(platform::Runtime& runtime, const Word& target);

// The name that `expect count` counts: the wired object's name for `Component.field`, else the
// word itself. Empty when the field's object is gone, which counts 0.
std::string counted_name(platform::Runtime& runtime, const Word& target);

// Every shown object in screen order (depth first, children in order; templates are never
// drawn), one a line: NAME, or NAME: "TEXT" for labels, entries and objects that have text.
void dump_screen(const platform::Scene& scene, TextOut& out);

// Why an object is not shown: its own flag, or the first hidden parent.
std::string hidden_reason(const platform::Scene& scene, std::uint32_t index);

}  // namespace shell
