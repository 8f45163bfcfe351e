// Properties of one class share what they hold alike: a field set on one
// property stays with it, and copies of items stay apart from their source.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "item_test_support.h"

namespace {

using item_test::physical;

// Both fixtures derive from item_test::definitions_test, so the tests below run under its setup.
class PropertySharing : public item_test::definitions_test {};

// Describes one field as a trace name, a setter that changes it, and a getter that renders it as
// text, so every field's before and after values compare alike.
struct shared_field {
  const char* name;
  std::function<void(tarno_property&)> set;
  std::function<std::string(const tarno_property&)> get;
};

// Each field is edited on one pipe's "Geometry input". A second pipe, a copy taken before the edit
// and a pipe built afterwards must all still show the old value.
TEST_F(PropertySharing, ASharedFieldSetOnOnePropertyStaysOnIt) {
  const std::vector<shared_field> fields = {
      {"description", [](tarno_property& p) { p.set_description("Renamed"); },
       [](const tarno_property& p) { return p.get_description(); }},
      {"postfix", [](tarno_property& p) { p.set_tro_postfix("XYZ"); },
       [](const tarno_property& p) { return p.get_tro_postfix(); }},
      {"unit dimension", [](tarno_property& p) { p.set_unit_dim("Other"); },
       [](const tarno_property& p) { return p.get_unit_dim(); }},
      {"index", [](tarno_property& p) { p.set_index(33); },
       [](const tarno_property& p) { return std::to_string(p.get_index()); }},
      {"input field", [](tarno_property& p) { p.set_property_spec_inp_fld('I'); },
       [](const tarno_property& p) { return std::string(1, p.get_property_spec_inp_fld()); }},
      {"choice list", [](tarno_property& p) { p.set_list({"only"}); },
       [](const tarno_property& p) { return p.get_list_item(1) + "/" + p.get_scalar_str(); }},
      {"output index", [](tarno_property& p) { p.set_hos_index(17); },
       [](const tarno_property& p) { return std::to_string(p.get_hos_index()); }},
      {"species number", [](tarno_property& p) { p.set_species_number(5); },
       [](const tarno_property& p) { return std::to_string(p.get_species_number()); }},
      {"connection point", [](tarno_property& p) { p.set_connection_point(3); },
       [](const tarno_property& p) { return std::to_string(p.get_connection_point()); }},
      {"point quantity", [](tarno_property& p) { p.set_con_point_quant(false); },
       [](const tarno_property& p) { return std::to_string(p.is_con_point_quant()); }},
  };
  // Fresh items are built for each field, so one case's edit cannot carry over into the next.
  for (const shared_field& field : fields) {
    SCOPED_TRACE(field.name);
    tarno_component first = physical("PIPE", "P", "a", 1);
    tarno_component second = physical("PIPE", "P", "b", 2);
    tarno_component copy = first;
    tarno_property& edited = first.get_property("Geometry input");
    const std::string before = field.get(edited);
    field.set(edited);
    EXPECT_NE(field.get(edited), before);
    EXPECT_EQ(field.get(second.get_property("Geometry input")), before);
    EXPECT_EQ(field.get(copy.get_property("Geometry input")), before);
    // This item is built after the edit, so an edit that leaked into shared class data would show
    // here.
    EXPECT_EQ(field.get(physical("PIPE", "P", "c", 3).get_property("Geometry input")), before);
    // The class mates' other fields are untouched too.
    EXPECT_EQ(second.get_property("Geometry input").get_description(), "Geometry input");
  }
}

// A property copied out of an item is a separate object: renaming it and setting its scalar leaves
// the item's property unchanged and unmodified. Assignment likewise gives the target a unit dim
// that can be changed on its own.
TEST_F(PropertySharing, ACopiedPropertyKeepsItsFieldsApartFromItsSource) {
  tarno_component pipe = physical("PIPE", "P", "a");
  tarno_property copy = pipe.get_property("Inner diameter");
  copy.set_description("Copy");
  copy.set_scalar(0.5F);
  EXPECT_EQ(pipe.get_property("Inner diameter").get_description(), "Inner diameter");
  EXPECT_FALSE(pipe.get_property("Inner diameter").is_modified());
  tarno_property assigned;
  assigned = copy;
  assigned.set_unit_dim("Elsewhere");
  EXPECT_EQ(copy.get_unit_dim(), pipe.get_property("Inner diameter").get_unit_dim());
  EXPECT_EQ(assigned.get_description(), "Copy");
  EXPECT_FLOAT_EQ(assigned.get_scalar_float(), 0.5F);
}

// Copying an item copies scalars, table columns and the modified flag. Edits made in either
// direction after the copy stay on the edited side, and so does the modified mark.
TEST_F(PropertySharing, CopiedItemsKeepValuesTablesAndFlagsApart) {
  tarno_component source = physical("PIPE", "P", "a");
  source.get_property("Inner diameter").set_scalar(0.3F);
  source.reset_modified();
  tarno_component copy = source;
  copy.get_property("Inner diameter").set_scalar(0.7F);
  copy.get_property("Profile").get_table().set_float_column("Height", {1.0F, 2.0F});
  EXPECT_FLOAT_EQ(source.get_property("Inner diameter").get_scalar_float(), 0.3F);
  EXPECT_TRUE(source.get_property("Profile").get_table().get_float_column("Height").empty());
  EXPECT_FALSE(source.is_modified());
  EXPECT_TRUE(copy.is_modified());

  // And the other way round: the source's edits do not reach the copy.
  copy.reset_modified();
  source.get_property("Profile").get_table().set_float_column("Height", {5.0F});
  EXPECT_TRUE(source.is_modified());
  EXPECT_FALSE(copy.is_modified());
  EXPECT_EQ(copy.get_property("Profile").get_table().get_float_column("Height"),
            (std::vector<float>{1.0F, 2.0F}));
}

// Assigning a property into an item's slot replaces its contents in place. A table reference taken
// before the assignment still belongs to that property: it shows the assigned column {4}, and
// writing through it marks the item modified.
TEST_F(PropertySharing, AHeldTableStaysTheTableOfItsPropertyThroughAnAssignment) {
  tarno_component pipe = physical("PIPE", "P", "a");
  tarno_table& held = pipe.get_property("Profile").get_table();
  tarno_property other = physical("PIPE", "P", "b").get_property("Profile");
  other.get_table().set_float_column("Height", {4.0F});
  pipe.reset_modified();
  pipe["Profile"] = other;
  EXPECT_EQ(&pipe.get_property("Profile").get_table(), &held);
  EXPECT_EQ(held.get_float_column("Height"), std::vector<float>{4.0F});
  pipe.reset_modified();
  held.set_float_column("Height", {6.0F});
  EXPECT_TRUE(pipe.is_modified());
}

}  // namespace
