#include "shell/app_services.h"
#include "shell/default_paths.h"

namespace shell {

platform::ErrorOr<std::unique_ptr<platform::PrefStore>> AppServices::store_for(const std::string& path,
                                                                               platform::Log& log,
                                                                               WithoutStoreSetting without) const {
  using Result = platform::ErrorOr<std::unique_ptr<platform::PrefStore>>;
  std::string file = path;
  if (file.empty()) {
    if (without == WithoutStoreSetting::InMemory || !open_store)
      return Result(std::make_unique<platform::MemoryPrefStore>());
    file = default_store_path();
    if (file.empty()) return platform::Error{"setting store: no home folder is known; give --store PATH"};
  }
  if (!open_store)
    return platform::Error{"setting store: this build has no durable store; run without --store for an in-memory one"};
  auto store = open_store(file, log);
  if (!store)
    return platform::Error::of(store.error().kind,
                               "setting store (" + file + ") cannot be opened: " + store.error().message);
  return store;
}

}  // namespace shell
