#include "screen/app_catalogue.h"

namespace screen {

const ComponentCatalogue& app_catalogue() {
  // The five classes of the app go here, each through its class table:
  //   Mainscript (src/mining), Purchasescript (src/shop), Withdrawscript (src/withdrawal),
  //   Buttonscript (src/navigation), Scroll (src/widgets).
  // Until they are added, a screen that names any of them fails to load with
  // "unknown component class".
  static const ComponentCatalogue catalogue{};
  return catalogue;
}

}  // namespace screen
