#pragma once
// The component classes a screen file may name, by class name.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace screen {

class ComponentCatalogue {
 public:
  ComponentCatalogue() = default;
  ComponentCatalogue(std::initializer_list<const platform::ComponentClass*> classes);

  // Two classes of one name would make the screen file ambiguous: that is a programming error
  // and throws std::logic_error.
  void add(const platform::ComponentClass& klass);
  const platform::ComponentClass* find(std::string_view name) const;
  const std::vector<const platform::ComponentClass*>& classes() const { return classes_; }

 private:
  std::vector<const platform::ComponentClass*> classes_;
};

}  // namespace screen
