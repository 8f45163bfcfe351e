// An item's properties iterate in the order the definitions' map of its class
// gives them, and so do its copies: walks over the properties (the writers'
// new table keys among them) depend on that order.

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "item_test_support.h"

namespace {

using plain_map = std::unordered_map<std::string, tarno_property>;

class PropertyOrder : public item_test::definitions_test {};

template <typename Map>
std::vector<std::string> order_of(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) {
    keys.push_back(entry.first);
  }
  return keys;
}

// The map a class's prototype was built from, made the same way as before.
plain_map reference_map(tarno_definitions& definitions, const std::string& key) {
  plain_map map = definitions.get_spec_map(key);
  if (definitions.is_ctrl_comp(key)) {
    for (auto& entry : definitions.get_cis_specs(key)) {
      map.insert(std::move(entry));
    }
    for (auto& entry : definitions.get_ctrl_output_specs(key)) {
      map.insert(std::move(entry));
    }
  }
  return map;
}

template <typename Item>
void expect_order_kept(const Item& prototype, const std::vector<std::string>& expected) {
  EXPECT_EQ(order_of(prototype), expected);
  Item copy = prototype;
  EXPECT_EQ(order_of(copy), expected);
  Item assigned = prototype;
  assigned = copy;
  EXPECT_EQ(order_of(assigned), expected);
  Item moved = std::move(copy);
  EXPECT_EQ(order_of(moved), expected);
}

TEST_F(PropertyOrder, ItemsAndTheirCopiesIterateAsTheirClassMap) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  std::vector<std::string> types = definitions.get_possible_phys_comp_type();
  for (const std::string& type : definitions.get_possible_ctrl_comp_type()) {
    types.push_back(type);
  }
  int checked = 0;
  for (const std::string& type : types) {
    const std::string key = definitions.get_key_of_type(type);
    SCOPED_TRACE(key);
    expect_order_kept(definitions.get_component_template(key),
                      order_of(reference_map(definitions, key)));
    ++checked;
  }
  for (const std::string& type : definitions.get_possible_node_type()) {
    const std::string key = definitions.get_key_of_type(type);
    SCOPED_TRACE(key);
    expect_order_kept(definitions.get_node_template(key),
                      order_of(reference_map(definitions, key)));
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

TEST_F(PropertyOrder, PropertiesAddedLaterFollowAsInAPlainMap) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  plain_map reference = reference_map(definitions, "PIPE");
  tarno_component pipe = definitions.get_component_template("PIPE");
  // Enough new entries to make the map grow and rehash.
  for (int i = 0; i < 200; ++i) {
    const std::string description = "Added " + std::to_string(i);
    reference[description];
    pipe[description];
  }
  EXPECT_EQ(order_of(pipe), order_of(reference));
}

// A map that grew well past its class's size (its arena taking more blocks,
// its bucket arrays replaced) keeps every property, in copies too.
TEST_F(PropertyOrder, AMapGrownPastItsFirstBlockKeepsEveryProperty) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  plain_map reference = reference_map(definitions, "PIPE");
  tarno_component pipe = definitions.get_component_template("PIPE");
  for (int i = 0; i < 2000; ++i) {
    const std::string description = "Grown " + std::to_string(i) + std::string(i % 40, 'x');
    reference[description].set_index(i);
    pipe[description].set_index(i);
  }
  tarno_component copy = pipe;
  tarno_component assigned = definitions.get_component_template("PIPE");
  assigned = pipe;
  for (const tarno_component* item : {&pipe, &copy, &assigned}) {
    EXPECT_EQ(order_of(*item), order_of(reference));
    for (const auto& [description, property] : *item) {
      EXPECT_EQ(property.get_index(), reference.at(description).get_index()) << description;
    }
  }
}

}  // namespace
