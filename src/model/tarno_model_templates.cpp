// Property templates applied to the case-wide properties of a case: its
// calculation variables and its modes and options.

#include "items/tarno_helper_functions.h"
#include "model/tarno_model.h"

void tarno_model::add_data_from_template_file(std::string path) {
  add_data_from_template(tarno_helper_functions::load_template(path));
}

void tarno_model::add_data_from_template(
    std::unordered_map<std::string, tarno_prop_template> entries) {
  for (const auto& entry : entries) {
    if (!has_property(entry.first))
      continue;
    tarno_property& property = get_property(entry.first);
    // The property decides whether it takes the value (scalar kinds only,
    // a value text that is a number or a choice).
    property.set_value_from_template(entry);
    // Counted at once: a later entry that fails leaves this one applied.
    if (property.is_modified()) {
      modified = true;
    }
  }
}
