/*
 * Wraps the QZT_VERSION macro, so callers need not see it.
 */
#include "shell/app_version.h"

namespace shell {

std::string_view app_version() { return QZT_VERSION; }

}  // namespace shell
