#pragma once
// The app's services in the web build's headless runs under Node: the store in a file, HTTP
// through the web client, and the simulated purchase service as on the desktop.

#include "shell/app_services.h"

namespace shell::web {

AppServices make_node_services(const Settings& settings);

}  // namespace shell::web
