/*
 * Gives the item tests a fixture that loads the definitions database once per suite, builders that
 * make physical components, control components and nodes from definition keys, and a helper that
 * turns a thrown exception into its message. Every builder reads class, type and channel values
 * from the shared definitions instance, so builders only give meaningful items once the fixture's
 * SetUpTestSuite has loaded it. Tests inherit the fixture and build their items as members or
 * locals with these helpers.
 */
#ifndef TARNO_TESTS_ITEMS_ITEM_TEST_SUPPORT_H_
#define TARNO_TESTS_ITEMS_ITEM_TEST_SUPPORT_H_

// Builders shared by the item tests that need the generated definitions
// database (bin/tarnodef.dat).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "definitions/tarno_definitions.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"

namespace item_test {

class definitions_test : public ::testing::Test {
 protected:
  // gtest calls this once before the first test of each suite that derives from the fixture, so
  // the database is loaded before any member initializer calls a builder.
  static void SetUpTestSuite() { tarno_definitions::get_instance().load(TARNO_BIN_DIR); }
};

// Passes tarno_type::physical and the key's physcomp type; the default item_key of 1 clashes
// across items, so tests that build several pass their own keys.
inline tarno_component physical(const std::string& key, const std::string& prefix,
                                const std::string& name, int item_key = 1) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  return tarno_component(item_key, definitions.get_phys_class_name(key), key, prefix, name,
                         tarno_type::physical, definitions.get_physcomp_type(key),
                         definitions.get_phys_type_name(key));
}

// A control component with its channel data filled, as the case model does.
inline tarno_component control(const std::string& key, const std::string& prefix,
                               const std::string& name, int item_key = 2) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  // The slot that physical fills with get_physcomp_type is left empty here, and the four channel
  // values are set afterwards from the same key.
  tarno_component component(item_key, definitions.get_ctrl_class_name(key), key, prefix, name,
                            tarno_type::control, "", definitions.get_ctrl_type_name(key));
  component.set_max_input_channels(definitions.get_max_input_channels(key));
  component.set_min_input_channels(definitions.get_min_input_channels(key));
  component.set_input_channel_type(definitions.get_input_channel_type(key));
  component.set_output_channel_type(definitions.get_output_channel_type(key));
  return component;
}

// Prefix, class and type name all come from the node key, which defaults to HNODE.
inline tarno_node node(const std::string& name, int item_key = 3,
                       const std::string& key = "HNODE") {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  return tarno_node(item_key, definitions.get_node_class_name(key), key,
                    definitions.get_node_name_prefix(key), name,
                    definitions.get_node_type_name(key));
}

// Returns what() of an Exception thrown by call, or "<no exception>" when call returns normally,
// so a wrong expectation shows up as a readable string mismatch; exceptions of any other type pass
// through.
template <typename Exception>
std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.what();
  }
  return "<no exception>";
}

}  // namespace item_test

#endif  // TARNO_TESTS_ITEMS_ITEM_TEST_SUPPORT_H_
