// Results binding: the output file's arrays cached per postfix and linked
// from the output properties of the case's items.

#include <exception>
#include <stdexcept>
#include <utility>

#include "model/tarno_model.h"

namespace {

bool is_output_kind(tarno_property_types type) {
  switch (type) {
    case GLOQUANT:
    case HOS:
    case HOV:
    case COS:
    case COV:
    case NOS:
    case NOV:
      return true;
    default:
      return false;
  }
}

bool is_scalar_kind(tarno_property_types type) {
  return type == HOV || type == COV || type == NOV;
}

}  // namespace

void tarno_model::drop_results() noexcept {
  const auto clear = [](tarno_item& item) {
    for (auto& [description, property] : item) {
      drop_result(property);
    }
  };
  for (auto& [key, component] : phys_comps) {
    clear(component);
  }
  for (auto& [key, component] : ctrl_comps) {
    clear(component);
  }
  for (auto& [key, node] : nodes) {
    clear(node);
  }
  output_cache.clear();
}

void tarno_model::drop_result(tarno_property& property) noexcept {
  property.clear_result_links();
  // A bound scalar is a copy; a later binding may not reach it again, so it
  // must not show the old run's value either.
  if (is_scalar_kind(property.get_property_type())) {
    property.set_spec_status(false);
  }
}

void tarno_model::reload_output() {
  if (!vobex_file::file_exists(output_file.get_filename())) {
    throw std::runtime_error(
        "Tarno output file doesn't exist, run steady and/or unsteady computations to create "
        "simulation output");
  }
  if (!output_file.is_open()) {
    // Closed by close(), or its last open failed: opened again as at load,
    // and this open's outcome replaces a kept error. After close the case is
    // taken again first: the output must be of the case this model read.
    reclaim_case();
    open_output_file();
  }
  require_output_file();
  // The old blocks stay alive until every link into them has been replaced
  // or dropped: the walk below does both in one pass over the properties.
  const std::unordered_map<std::string, output_block> previous = std::move(output_cache);
  output_cache.clear();
  try {
    read_output_times();
  } catch (...) {
    drop_results();
    throw;
  }
  rebind_results();
}

void tarno_model::read_output_times() {
  const int times = output_file.get_int_attribute("OUTPUT_TIME", "N_timesteps");
  if (times < 0 || times > output_file.get_maxdim_index("OUTPUT_TIME")) {
    throw std::runtime_error("OUTPUT_TIME: N_timesteps " + std::to_string(times) +
                             " does not match the output times written");
  }
  std::vector<float> read(static_cast<std::size_t>(times));
  if (times > 0) {
    output_file.get_float_element("OUTPUT_TIME", "Value", 1, times, 1, read);
  }
  output_times = std::move(read);
  num_timesteps = times;
}

void tarno_model::rebind_results() {
  // After a failure the walk goes on dropping links, so that no property
  // keeps one into the blocks the reload replaced; what was bound before the
  // failure stays bound, as the blocks completed before stay cached.
  std::exception_ptr failure;
  const auto walk = [this, &failure](tarno_item& item, bool species_test) {
    const bool bind = !item.is_disused();
    for (auto& [description, property] : item) {
      drop_result(property);
      // Outputs of species beyond the case's count have no rows.
      if (!bind || failure || (species_test && species_count < property.get_species_number())) {
        continue;
      }
      try {
        bind_output(property);
      } catch (...) {
        failure = std::current_exception();
      }
    }
  };
  for (auto& [key, component] : phys_comps) {
    walk(component, true);
  }
  for (auto& [key, component] : ctrl_comps) {
    walk(component, true);
  }
  for (auto& [key, node] : nodes) {
    walk(node, false);
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

void tarno_model::read_component_output(tarno_component& component) {
  if (!component_exists(component)) {
    throw std::invalid_argument(component.get_complete_name_spec() +
                                " does not exist in Tarno model");
  }
  bind_item_outputs(case_component(component), true);
}

void tarno_model::read_node_output(tarno_node& node) {
  auto found = nodes.find(node.get_key_as_string());
  if (found == nodes.end()) {
    throw std::invalid_argument(node.get_complete_name_spec() + " does not exist in Tarno model");
  }
  bind_item_outputs(found->second, false);
}

void tarno_model::read_prop_output(tarno_property& property) {
  // Only links held by the case's items are dropped with the cache.
  if (!owns_property(property)) {
    throw std::invalid_argument(property.get_description() +
                                " is not a property of an item of this Tarno model");
  }
  bind_output(property);
}

bool tarno_model::owns_property(const tarno_property& property) {
  const auto holds = [&property](tarno_item& item) {
    auto found = item.find(property.get_description());
    return found != item.end() && &found->second == &property;
  };
  for (auto& [key, component] : phys_comps) {
    if (holds(component)) {
      return true;
    }
  }
  for (auto& [key, component] : ctrl_comps) {
    if (holds(component)) {
      return true;
    }
  }
  for (auto& [key, node] : nodes) {
    if (holds(node)) {
      return true;
    }
  }
  return false;
}

void tarno_model::bind_item_outputs(tarno_item& item, bool species_test) {
  for (auto& [description, property] : item) {
    // Outputs of species beyond the case's count have no rows.
    if (!species_test || species_count >= property.get_species_number()) {
      bind_output(property);
    }
  }
}

void tarno_model::bind_output(tarno_property& property) {
  const tarno_property_types type = property.get_property_type();
  // Group index 0: the item has no rows in the file (not in its index group).
  if (!is_output_kind(type) || property.get_group_index() <= 0) {
    return;
  }
  const std::string postfix = property.get_tro_postfix();
  const bool scalar = is_scalar_kind(type);
  output_block* cached = cached_block(postfix, scalar);
  if (cached == nullptr) {
    return;
  }
  output_block& block = *cached;
  if (!species_in_output(property, block)) {
    return;
  }
  const long long row =
      static_cast<long long>(property.get_group_index()) + property.get_hos_index() - 1;
  const int elements = scalar ? 0 : property.get_number_of_elements();
  const auto rows = static_cast<long long>(block.rows);
  if (row < 0 || row + elements >= rows) {
    throw std::runtime_error(property.get_description() + ": row " + std::to_string(row + 1) +
                             (elements > 0 ? " to " + std::to_string(row + 1 + elements) : "") +
                             " is outside the " + std::to_string(rows) + " rows of OUTP_" +
                             postfix);
  }
  const auto r = static_cast<std::size_t>(row);
  if (scalar) {
    property.set_scalar_by_ref(block.first[r]);
    return;
  }
  if (elements == 0) {
    property.set_series_by_ref(&block.value[r]);
    property.set_scalar_by_ref(block.value[r][0]);
    property.set_extremes(&block.value_min[r], &block.value_max[r], &block.time_of_min[r],
                          &block.time_of_max[r]);
    return;
  }
  for (int i = 0; i <= elements; ++i) {
    const auto at = r + static_cast<std::size_t>(i);
    property.set_series_pipe_by_ref(i, &block.value[at]);
    property.set_extremes(i, &block.value_min[at], &block.value_max[at], &block.time_of_min[at],
                          &block.time_of_max[at]);
  }
}

bool tarno_model::species_in_output(const tarno_property& property,
                                    const output_block& block) const {
  const int species = property.get_species_number();
  if (species <= 0) {
    return true;
  }
  // A species counted after the indices were read kept the index of species
  // 1; one the run did not have has no rows in the species-major block.
  if (species > indexed_species || indexed_species_stride <= 0) {
    return false;
  }
  const auto whole_species = static_cast<long long>(block.rows) / indexed_species_stride;
  return species <= whole_species;
}

output_block* tarno_model::cached_block(const std::string& postfix, bool scalar) {
  if (auto found = output_cache.find(postfix); found != output_cache.end()) {
    return &found->second;
  }
  require_output_file();
  const std::string values = "OUTP_" + postfix;
  const int n = output_file.get_int_attribute(values, "N_values");
  if (n == 0) {
    return nullptr;
  }
  const int times = output_file.get_int_attribute("OUTPUT_TIME", "N_timesteps");
  // Counts are checked against what the file holds before anything is sized
  // by them; an output without times has nothing to bind.
  if (n < 0 || n > output_file.get_maxdim_index(values)) {
    throw std::runtime_error(values + ": N_values " + std::to_string(n) +
                             " does not match the rows written");
  }
  if (times < 0 || times > output_file.get_maxdim_index("OUTPUT_TIME")) {
    throw std::runtime_error("OUTPUT_TIME: N_timesteps " + std::to_string(times) +
                             " does not match the output times written");
  }
  if (times == 0) {
    return nullptr;
  }
  num_timesteps = times;
  output_block block = scalar ? read_scalar_block(values, n) : read_series_block(postfix, n, times);
  return &output_cache.emplace(postfix, std::move(block)).first->second;
}

output_block tarno_model::read_scalar_block(const std::string& values, int n) {
  output_block block;
  block.rows = static_cast<std::size_t>(n);
  block.first.resize(block.rows);
  output_file.get_float_element(values, "Value", 1, n, 1, 1, 1, 1, block.first);
  return block;
}

output_block tarno_model::read_series_block(const std::string& postfix, int n, int times) {
  output_block block;
  block.rows = static_cast<std::size_t>(n);
  block.value.assign(block.rows, std::vector<float>(static_cast<std::size_t>(times)));
  output_file.get_float_element("OUTP_" + postfix, "Value", 1, n, 1, 1, times, 1, block.value);
  const std::string extremes = "EXTR_" + postfix;
  const std::pair<const char*, std::vector<float>*> fields[] = {
      {"T_Value_max", &block.time_of_max},
      {"T_Value_min", &block.time_of_min},
      {"Value_max", &block.value_max},
      {"Value_min", &block.value_min},
  };
  for (const auto& [element, field] : fields) {
    field->resize(block.rows);
    output_file.get_float_element(extremes, element, 1, n, 1, 1, 1, 1, *field);
  }
  return block;
}

std::vector<float> tarno_model::get_time_steps() const {
  if (output_times.empty()) {
    throw std::runtime_error("Output data not loaded");
  }
  return output_times;
}

std::string tarno_model::get_tarno_version() {
  if (!vobex_file::file_exists(output_file.get_filename())) {
    throw std::runtime_error(
        "Tarno output file doesn't exist, run steady and/or unsteady computations first");
  }
  require_output_file();
  std::vector<std::string> text(1);
  output_file.get_string_element("TARNO", "  ", 1, 1, 1, 0, text);
  return text[0];
}
