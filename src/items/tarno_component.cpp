/*
 * Builds a component's class data from the process-wide definitions and guards its own values.
 * Both constructors run initialize, which picks by class sort key. initialize_physical loads the
 * specification counts, connection point count, control input type and core quantity codes, and
 * the class's property map replaces any given one. initialize_control merges input and output
 * specifications into the properties and sets the channel counts. The setters for angle, flip,
 * element count and material name refuse bad input or mark the item modified, and the channel and
 * core-quantity getters count from 1 and refuse positions outside what is filled.
 */
#include "items/tarno_component.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "definitions/tarno_definitions.h"
#include "items/tarno_stored_text.h"

namespace {

const std::string sensor_key = "SENSOR";

// A description that ends in a digit 1 to 9 names a quantity at a connection
// point; those keep their own element count.
bool ends_in_point_number(const std::string& description) {
  // Example: "Pressure2" keeps its own count, but "Pressure0" does not, because 0 is outside the
  // range; an empty description never does.
  return !description.empty() && description.back() >= '1' && description.back() <= '9';
}

int first_or_zero(const std::vector<int>& values) {
  // Only the first channel count in the definitions is used, and an empty list gives 0 channels.
  return values.empty() ? 0 : values.front();
}

}  // namespace

// The base is built with key -999 and empty strings only so that the throw can run; this form
// never yields an object.
tarno_component::tarno_component() : tarno_item(-999, "", "", "", "", tarno_type::physical, "") {
  throw std::runtime_error("Invalid call to default constructor of tarno_component");
}

tarno_component::tarno_component(int key, std::string class_name, std::string class_sort_key,
                                 std::string name_prefix, std::string name, tarno_type item_type,
                                 std::string physcomp_type, std::string type_name)
    : tarno_item(key, std::move(class_name), std::move(class_sort_key), std::move(name_prefix),
                 std::move(name), item_type, std::move(type_name)),
      physcomp_type(std::move(physcomp_type)) {
  // initialize runs after every member initializer, so the counts and properties it sets overwrite
  // those defaults.
  initialize();
}

tarno_component::tarno_component(std::string class_sort_key, std::string name_prefix,
                                 tarno_type item_type, std::string physcomp_type,
                                 int num_common_specs, int num_oper_specs, int num_hcs,
                                 int number_of_connect_points, bool controlable,
                                 std::vector<std::string> core_quants,
                                 std::unordered_map<std::string, tarno_property> properties,
                                 std::string ctrl_input_type, std::string type_name,
                                 std::string default_mask, std::string convert2component)
    : tarno_item(std::move(class_sort_key), std::move(name_prefix), item_type,
                 std::move(default_mask), std::move(convert2component), std::move(type_name)),
      physcomp_type(std::move(physcomp_type)),
      num_common_specs(num_common_specs),
      num_oper_specs(num_oper_specs),
      num_hcs(num_hcs),
      ctrl_input_type(std::move(ctrl_input_type)),
      number_of_connect_points(number_of_connect_points),
      controlable(controlable) {
  // core_quants and properties belong to the base class, so the language allows them only in the
  // body, not the member initializer list. For a physical class, initialize_physical then replaces
  // both.
  this->core_quants = std::move(core_quants);
  this->properties = std::move(properties);
  initialize();
}

void tarno_component::initialize() {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  // Physical is tested first, so a key that the definitions know as both is set up as a physical
  // component.
  if (definitions.is_phys_comp(class_sort_key)) {
    initialize_physical();
  } else if (definitions.is_ctrl_comp(class_sort_key)) {
    initialize_control();
  } else {
    throw std::invalid_argument("Unknow class sort key in case file. Class sort: " +
                                class_sort_key + " key: " + std::to_string(key));
  }
}

void tarno_component::initialize_physical() {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  // Everything is read before the first field changes, so a failing read
  // leaves the component as it was.
  auto class_properties = definitions.get_spec_map(class_sort_key);
  std::vector<int> counts = definitions.get_spec_counts(class_sort_key);
  int points = definitions.get_h_node_count(class_sort_key);
  bool can_be_controlled = definitions.is_controlable(class_sort_key);
  std::string input_type = definitions.get_ctrl_input_type(class_sort_key);
  std::vector<std::string> codes = definitions.get_core_quants(class_sort_key);
  // This is tested before any assignment because counts[2] is read below, and it keeps the
  // all-or-nothing rule of the comment above.
  if (counts.size() < 3) {
    throw std::runtime_error("Definitions give no specification counts for " + class_sort_key);
  }
  properties = std::move(class_properties);
  num_common_specs = counts[0];
  num_oper_specs = counts[1];
  num_hcs = counts[2];
  number_of_connect_points = points;
  controlable = can_be_controlled;
  ctrl_input_type = std::move(input_type);
  // num_elements still holds its initial 0 in both constructors, so these quantities start empty
  // until set_num_elements. Here the suffix of the description decides, while
  // size_pointless_quantities asks the property itself.
  for (auto& [description, property] : properties) {
    if (property.get_property_type() == GLOQUANT && !ends_in_point_number(description)) {
      property.set_number_of_elements(num_elements);
    }
  }
  core_quants = std::move(codes);
}

void tarno_component::initialize_control() {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  auto inputs = definitions.get_cis_specs(class_sort_key);
  auto outputs = definitions.get_ctrl_output_specs(class_sort_key);
  int inputs_count = first_or_zero(definitions.get_num_input_channels(class_sort_key));
  int outputs_count = first_or_zero(definitions.get_num_output_channels(class_sort_key));
  // unordered_map::insert keeps an entry already present, so properties given to the definition
  // form win over the definitions, and an input spec wins over an output spec with the same
  // description.
  for (auto& entry : inputs) {
    properties.insert(std::move(entry));
  }
  for (auto& entry : outputs) {
    properties.insert(std::move(entry));
  }
  num_input_channels = inputs_count;
  num_output_channels = outputs_count;
  // A sensor gets exactly one connection point; other control components keep the count they
  // already had, which is 1 by default.
  if (class_sort_key == sensor_key) {
    number_of_connect_points = 1;
  }
}

void tarno_component::set_angle(float radians) {
  // Compared bit for bit: a NaN angle set again is no change, -0 is one.
  if (std::memcmp(&radians, &angle, sizeof angle) != 0) {
    angle = radians;
    set_modified(true);
  }
}

void tarno_component::set_flipped(bool flag) {
  if (flag != flipped) {
    flipped = flag;
    set_modified(true);
  }
}

float tarno_component::get_angle() const {
  // Converts radians to degrees in float; for example, 1.5707964 rad gives about 90.
  return angle * 180.0F / 3.1415927F;
}

bool tarno_component::is_pipe() const {
  return physcomp_type == "PIPE";
}

void tarno_component::size_pointless_quantities(int n) {
  for (auto& [description, property] : properties) {
    // Any global quantity that is not tied to a connection point follows the element count.
    if (property.get_property_type() == GLOQUANT && !property.is_con_point_quant()) {
      property.set_number_of_elements(n);
    }
  }
}

void tarno_component::set_num_elements(int n) {
  // Example: 0 and 1000000 are accepted, and -1 or 1000001 throw while num_elements is still
  // unchanged.
  if (n < 0 || n > max_pipe_elements) {
    throw std::runtime_error(get_complete_name_spec() + " cannot have " + std::to_string(n) +
                             " elements");
  }
  num_elements = n;
  size_pointless_quantities(n);
}

std::string tarno_component::get_core_quants(int point) const {
  // The bound is the number of codes, not number_of_connect_points; point 1 reads element 0.
  if (point < 1 || static_cast<std::size_t>(point) > core_quants.size()) {
    throw std::invalid_argument(
        "Connect point number greater then number of connection points of component " +
        get_complete_name_spec());
  }
  return core_quants[static_cast<std::size_t>(point) - 1];
}

// The usable channels: those counted and filled (a prototype may carry a count
// without its per-channel entries).
int tarno_component::channel_count(int count, std::size_t filled) const {
  // Example: a count of 3 with 2 filled entries gives 2, and a negative count gives 0, so the
  // getters never index past either limit.
  return static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), filled));
}

int tarno_component::get_min_input_channels(int channel) const {
  int usable = channel_count(num_input_channels, min_input_channels.size());
  // With usable 0, every channel is refused, including 1.
  if (channel < 1 || channel > usable) {
    throw std::invalid_argument(get_complete_name_spec() + " has only " + std::to_string(usable));
  }
  return min_input_channels[static_cast<std::size_t>(channel) - 1];
}

int tarno_component::get_max_input_channels(int channel) const {
  int usable = channel_count(num_input_channels, max_input_channels.size());
  if (channel < 1 || channel > usable) {
    throw std::invalid_argument(get_complete_name_spec() + " has only " + std::to_string(usable));
  }
  return max_input_channels[static_cast<std::size_t>(channel) - 1];
}

std::string tarno_component::get_input_channel_type(int channel) {
  int usable = channel_count(num_input_channels, input_channel_types.size());
  if (channel < 1 || channel > usable) {
    throw std::invalid_argument(get_complete_name_spec() + " has only " + std::to_string(usable) +
                                " and not " + std::to_string(channel));
  }
  return input_channel_types[static_cast<std::size_t>(channel) - 1];
}

std::string tarno_component::get_output_channel_type(int channel) {
  int usable = channel_count(num_output_channels, output_channel_types.size());
  if (channel < 1 || channel > usable) {
    throw std::invalid_argument(get_complete_name_spec() + " has only " + std::to_string(usable) +
                                " and not " + std::to_string(channel));
  }
  return output_channel_types[static_cast<std::size_t>(channel) - 1];
}

void tarno_component::set_material_name(std::string text) {
  if (!is_pipe()) {
    throw std::runtime_error(get_complete_name_spec() + " is not a pipe");
  }
  // std::string::size counts chars, so the limit is 24 bytes of the stored text.
  if (text.size() > 24) {
    throw std::length_error("String is longer than 24 characters");
  }
  material_name = tarno_stored_text(std::move(text));
  modified = true;
}
