// Pipe profiles are checked where the case uses them, all before the first
// one is rebuilt: a save or a recalculation that stopped at the third pipe
// would leave the first two rebuilt.

#include "model/tarno_model.h"

void tarno_model::check_profiles() {
  for (auto& [key, component] : phys_comps) {
    if (component.contains_property("Profile") && component.contains_property("Geometry input")) {
      component.check_profile();
    }
  }
}

void tarno_model::check_profiles(const touched_items<tarno_component>& touched) {
  // Only a changed profile table is rebuilt, and a change marks its item.
  for (auto* entry : touched) {
    tarno_component& component = entry->second;
    if (component.contains_property("Profile") && component.contains_property("Geometry input")) {
      component.check_profile();
    }
  }
}
