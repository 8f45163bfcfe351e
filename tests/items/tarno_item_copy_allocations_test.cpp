// Copying an item from its class's prototype, as the open does for every
// item, takes a bounded number of allocations whatever its descriptions: the
// copy shares the prototype's description texts. Counted by this binary's
// operator new.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_new/counted_new.h"
#include "item_test_support.h"

namespace {

class ItemCopyAllocations : public item_test::definitions_test {};

// Descriptions that a std::string cannot hold without an allocation of its own.
template <typename Item>
int long_descriptions(const Item& item) {
  int count = 0;
  for (const auto& [description, property] : item) {
    const std::string& text = description;
    count += text.size() > std::string().capacity() ? 1 : 0;
  }
  return count;
}

TEST_F(ItemCopyAllocations, ACopyOfAPrototypeAllocatesNoDescription) {
  // The copy's own: its arena block and change mark, its vectors, the tables
  // its class gives. Pipes, valves and pumps have twenty and more long
  // descriptions.
  constexpr long long most = 16;
  tarno_definitions& definitions = tarno_definitions::get_instance();
  std::vector<std::string> types = definitions.get_possible_phys_comp_type();
  for (const std::string& type : definitions.get_possible_ctrl_comp_type()) {
    types.push_back(type);
  }
  int with_many_texts = 0;
  for (const std::string& type : types) {
    const std::string key = definitions.get_key_of_type(type);
    SCOPED_TRACE(key);
    const tarno_component& prototype = definitions.get_component_template(key);
    with_many_texts += long_descriptions(prototype) > most ? 1 : 0;
    long long made = counted_new::allocations_of([&] {
      tarno_component copy = prototype;
      EXPECT_EQ(copy.get_key(), prototype.get_key());
    });
    EXPECT_LE(made, most);
  }
  EXPECT_GE(with_many_texts, 3);
}

}  // namespace
