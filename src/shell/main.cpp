// qzt-miner: the app in a window, or headless driven by a scenario script.
//
// Built twice: qzt-miner-window holds the window front end (QZT_WITH_WINDOW); qzt-miner runs
// headless scripts itself and hands a window or a screenshot over to qzt-miner-window beside
// it (QZT_WINDOW_PROGRAM), so headless runs load no window libraries.

#include <csignal>
#include <cstdlib>

#include "platform/free_memory.h"
#include "screen/app_catalogue.h"
#include "shell/app_services.h"
#include "shell/shell_main.h"
#ifdef QZT_WITH_WINDOW
#include "shell/default_paths.h"
#include "shell/local_partners.h"
#include "shell/window/window_main.h"
#elif defined(QZT_WINDOW_PROGRAM)
#include "shell/run_beside.h"
#endif

int main(int argc, char** argv) {
  // Past a file size limit a write should fail, so the store logs a failed save and keeps its
  // values, instead of the kernel ending the app in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::share_one_heap();  // before the network thread starts
  shell::ShellParts parts;
  parts.catalogue = &screen::app_catalogue();
  parts.services = shell::make_app_services;
#ifdef QZT_WITH_WINDOW
  // From the desktop the window needs its partner server: see LocalPartners.
  parts.window = [](const shell::Settings& given, const screen::ComponentCatalogue& catalogue,
                    const shell::AppServices&, shell::TextOut& err) {
    shell::Settings settings = given;
    shell::LocalPartners partners;
    const std::string note = partners.arrange(settings, shell::program_folder(), shell::default_state_folder());
    if (settings.verbose && !note.empty()) err << "qzt-miner: " << note << "\n";
    return shell::window::run_window_app(settings, catalogue, shell::make_app_services(settings), err);
  };
  parts.screenshot = shell::window::add_screenshot;
#elif defined(QZT_WINDOW_PROGRAM)
  parts.window = [argv](const shell::Settings&, const screen::ComponentCatalogue&, const shell::AppServices&,
                        shell::TextOut& err) { return shell::run_beside(QZT_WINDOW_PROGRAM, argv, err); };
  // Called before the script is read: the window program runs the whole script and draws.
  parts.screenshot = [argv](const std::string&, shell::HeadlessOptions&) {
    std::exit(shell::run_beside(QZT_WINDOW_PROGRAM, argv, shell::standard_error()));
  };
#endif
  return shell::shell_main(argc, argv, parts);
}
