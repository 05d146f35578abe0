/*
 * Keeps pointers to component classes in the order added and finds one by name with a linear
 * search, which add() also uses to refuse a second class of the same name.
 */
#include "screen/component_catalogue.h"

#include <stdexcept>
#include <string>

namespace screen {

ComponentCatalogue::ComponentCatalogue(std::initializer_list<const platform::ComponentClass*> classes) {
  for (const platform::ComponentClass* klass : classes) add(*klass);
}

void ComponentCatalogue::add(const platform::ComponentClass& klass) {
  if (find(klass.name) != nullptr) throw std::logic_error("component class " + klass.name + " is already catalogued");
  // Only the address is kept, so the class must outlive the catalogue.
  classes_.push_back(&klass);
}

const platform::ComponentClass* ComponentCatalogue::find(std::string_view name) const {
  for (const platform::ComponentClass* klass : classes_)
    if (klass->name == name) return klass;
  return nullptr;
}

}  // namespace screen
