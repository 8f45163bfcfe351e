// The stand-in's class layouts must name the slots the catalogue gives.
#include <gtest/gtest.h>

#include <string>

#include "definitions/tarno_definitions.h"
#include "zentik/zentik_classes.h"

namespace {

class ZentikCatalogueTest : public ::testing::Test {
 protected:
  // The definitions are loaded once into the shared singleton before any test reads db through the
  // member below.
  static void SetUpTestSuite() { tarno_definitions::get_instance().load(TARNO_BIN_DIR); }
  tarno_definitions& db = tarno_definitions::get_instance();
};

// Specification slot of an input: its index, after the common ones for an
// operational input; -1 when the class lacks it.
int slot_of(tarno_definitions::property_map& map, int common, const std::string& description) {
  auto found = map.find(description);
  if (found == map.end()) {
    return -1;
  }
  const tarno_property& p = found->second;
  // Properties with spec code 'C' sit at their own index; the others follow the common slots. For
  // example, with common = 12, a non-'C' property at index 1 maps to slot 13.
  return (p.get_property_spec_code() == 'C' ? 0 : common) + p.get_index();
}

TEST_F(ZentikCatalogueTest, LayoutsMatchTheCatalogue) {
  for (const zentik_layout& layout : zentik_layouts()) {
    const std::string key(layout.class_key);
    SCOPED_TRACE(key);
    ASSERT_TRUE(db.is_phys_comp(key));
    auto map = db.get_spec_map(key);
    // Entry [0] of the spec counts is used as the number of common slots that the offset above
    // adds.
    const int common = db.get_spec_counts(key)[0];
    EXPECT_EQ(slot_of(map, common, "Length"), layout.length);
    EXPECT_EQ(slot_of(map, common, "Wave speed mode"), layout.wave_speed_mode);
    EXPECT_EQ(slot_of(map, common, "Specified wave speed"), layout.specified_wave_speed);
    // The layout's profile field is the column index of "S-distance" in the Profile table, not a
    // specification slot.
    EXPECT_EQ(map.at("Profile").get_table().get_index("S-distance"), layout.profile);
    EXPECT_EQ(map.at("Wave speed").get_property_type(), HCS);
    EXPECT_EQ(map.at("Wave speed").get_index(), layout.wave_speed);
    EXPECT_EQ(map.at("Pipe element count").get_index(), layout.element_count);
    // Only classes whose layout has a mode slot must list "Specified" as item 2, the value the
    // call tests pass to choose a specified speed.
    if (layout.wave_speed_mode >= 0) {
      EXPECT_EQ(map.at("Wave speed mode").get_list_item(2), "Specified");
    }
  }
}

TEST_F(ZentikCatalogueTest, EveryOfferedClassWithCalculationsHasALayout) {
  for (const std::string& type_name : db.get_possible_phys_comp_type()) {
    const std::string key = db.get_key_of_type(type_name);
    SCOPED_TRACE(key);
    // Only classes whose spec counts entry [2] is positive are required to have a layout.
    if (db.get_spec_counts(key)[2] > 0) {
      EXPECT_NE(zentik_find_layout(key), nullptr);
    }
  }
}

}  // namespace
