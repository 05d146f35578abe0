#pragma once
// The headless runner: runs the app on virtual time, driven by a scenario script.
//
// Frame k of a start runs at k * 1e9 / fps nanoseconds, computed from k. A `restart` ends the
// app as a killed process ends (nothing more is saved), builds a fresh runtime on the same
// store, loads the screen again and begins at frame 0. When the app quits in an orderly way
// the runner saves the store, as the platform does at an orderly end; when the script ends,
// nothing more is saved.
//
// Exit status: 0 when every expectation held, 1 when one failed, 2 for a script, screen or
// setting that cannot be used. Standard output gets "log: TEXT" for every log line, in order,
// and what `dump` prints; the error stream names the line, what was expected and what was found.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "screen/component_catalogue.h"
#include "shell/app_services.h"
#include "shell/settings.h"
#include "shell/text_out.h"

namespace shell {

struct HeadlessOptions {
  // What the runner reads: script ("-" reads HeadlessIo::in), screen, store (empty: an
  // in-memory store), seed (empty: seeded by the system), now (empty: the system's local time
  // at start), culture, fps; the session takes the app's own settings from it too.
  Settings settings;
  // For a front end that draws the headless app (the window's screenshots): on_start after each
  // start with the app's runtime and purchase service (null when none); on_teardown before that
  // app is torn down, however the run ends; at_end when the script has run to its end, before
  // the teardown, giving the exit status (0 to go on as usual).
  std::function<void(platform::Runtime&, platform::PurchaseService*)> on_start;
  std::function<void()> on_teardown;
  std::function<int(platform::Runtime&, TextOut& err)> at_end;

  static HeadlessOptions from(const Settings& settings);
};

struct HeadlessIo {
  std::FILE* in;  // the script when it is "-"
  TextOut& out;
  TextOut& err;
};

int run_headless(const HeadlessOptions& options, const screen::ComponentCatalogue& catalogue,
                 const AppServices& services, HeadlessIo io);

}  // namespace shell
