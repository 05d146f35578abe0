// Mainscript's five fetched documents: one GET each at start-up, no retry.
#include "mining/mainscript.h"

#include <memory>

#include "platform/runtime.h"

namespace app {

platform::Routine Mainscript::GetText() { return Fetch("/vantorminer/supply.txt", &Mainscript::supply_label_); }
platform::Routine Mainscript::GetInfo() { return Fetch("/vantorminer/info.txt", &Mainscript::info_label_); }
platform::Routine Mainscript::Rules() { return Fetch("/vantorminer/rules.txt", &Mainscript::rules_label_); }
platform::Routine Mainscript::Privacy() {
  return Fetch("/vantorminer/privacy/privacy.txt", &Mainscript::privacy_label_);
}
platform::Routine Mainscript::Terms() { return Fetch("/vantorminer/terms/terms.txt", &Mainscript::terms_label_); }

// A failed fetch only logs: the label keeps the text the screen gave it. A missing label throws
// before the log line, so that routine logs nothing of its own.
platform::Routine Mainscript::Fetch(std::string_view path, platform::ObjectRef Mainscript::*label) {
  std::shared_ptr<platform::HttpRequest> request = rt().http().get(rt().setting("content-base") + std::string(path));
  const auto done = co_await wait_for(request);
  if (done->success) {
    (this->*label).set_text(done->body);
    rt().log().write(done->body);
  } else {
    rt().log().write(done->error);
  }
}

}  // namespace app
