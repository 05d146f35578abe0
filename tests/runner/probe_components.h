#pragma once
// Components of the runner's test screen: Probe answers every command of the scenario format,
// Mirror copies an entry into a label every frame, as the app's withdrawal reads its amount.

#include <string>

#include "platform/component.h"
#include "platform/runtime.h"
#include "screen/component_catalogue.h"

namespace runner_test {

class Probe : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void start() override;
  void update() override;

  void Press();  // counts into the label and the store, without saving
  void Save();
  void Spawn();  // a card from the template
  void Quit();
  void Fetch();  // a GET of <content-base>/doc, logged
  void FetchNever();
  void Draw();   // a random receipt-sized number, logged
  void Break();  // uses the unwired field
  void Tick();   // private: every second

  void OnBought(const platform::Product& product);
  void OnFailed(const platform::Product& product, platform::FailureReason reason);

 private:
  platform::Routine Get(std::string url);

  platform::ObjectRef status, amount, shop, card, unwired;
  std::string greeting;
  std::int32_t presses = 0;
  std::int32_t ticks = 0;
};

class Mirror : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();
  void update() override;

 private:
  platform::ObjectRef source, target;
};

// Both classes, for the runner's tests and its probe binary.
const screen::ComponentCatalogue& probe_catalogue();

// The test screen in the source tree.
std::string probe_screen_path();

}  // namespace runner_test
