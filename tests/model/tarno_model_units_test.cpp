// Units of a case: the unit maps, the switches between unit groups and the
// unit factors of the items' properties that follow them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "definitions/tarno_definitions.h"
#include "tarno_model_test_support.h"

namespace {

using unit_pairs = std::vector<std::vector<std::string>>;

// A case of the template (user unit group) with one pipe and one node.
class TarnoModelUnits : public ::testing::Test {
 protected:
  // Each test gets its own copy of the template, so edits and saves never touch the built file.
  void SetUp() override {
    path = dir.copy_template("units.tri");
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
    tarno_definitions& definitions = tarno_definitions::get_instance();
    // The pipe and the node go straight into the peer's maps under fixed keys, without the model's
    // add calls, so no sequence number or name check takes part.
    peer->phys_comps().emplace(
        "H0000001", tarno_component(1, definitions.get_phys_class_name("PIPE"), "PIPE", "P", "1",
                                    tarno_type::physical, definitions.get_physcomp_type("PIPE"),
                                    definitions.get_phys_type_name("PIPE")));
    peer->nodes().emplace("N0000002", tarno_node(2, definitions.get_node_class_name("HNODE"),
                                                 "HNODE", definitions.get_node_name_prefix("HNODE"),
                                                 "2", definitions.get_node_type_name("HNODE")));
  }

  // Looks the pipe up by the key SetUp used; at throws std::out_of_range if that key is gone.
  tarno_property& pipe_property(const std::string& description) {
    return peer->phys_comps().at("H0000001").get_property(description);
  }

  // Sorting makes the comparison independent of the order in which the model lists the units.
  static std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  // Both lists are padded to 100 entries with empty strings, so every slot after the given ones is
  // blank. The element widths 16 and 12 are the same ones stored_texts reads back with.
  void write_user_units(const std::vector<std::string>& names,
                        const std::vector<std::string>& dimensions) {
    std::vector<std::string> padded_names = names;
    std::vector<std::string> padded_dims = dimensions;
    padded_names.resize(100);
    padded_dims.resize(100);
    peer->input_file().write_string_elements("CASE_INFORMATION", "User_unit_descr", 1, 1, 1, 16,
                                             padded_names);
    peer->input_file().write_string_elements("CASE_INFORMATION", "User_unit_dims", 1, 1, 1, 12,
                                             padded_dims);
  }

  // Reads the first 100 entries of the element at the given width.
  std::vector<std::string> stored_texts(const char* element, int width) {
    std::vector<std::string> texts(100);
    peer->input_file().get_string_element("CASE_INFORMATION", element, 1, 1, 1, width, texts);
    return texts;
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

// Unlike failure_of, this catches only std::invalid_argument, so any other error type escapes and
// fails the test. A call that throws nothing yields a fixed marker text.
std::string invalid_argument_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "(no invalid_argument)";
}

TEST_F(TarnoModelUnits, AnOpenedCaseHasTheUnitsOfItsGroup) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  EXPECT_EQ(peer->unit_group(), "UNIT_GROUP_USER");
  EXPECT_EQ(peer->possible_units(), definitions.get_unit_table());
  EXPECT_EQ(peer->case_units(), definitions.get_unit_group("UNIT_GROUP_USER"));
  // get_case_units gives each unit as a pair [dimension, unit]; the loop checks every pair against
  // the map.
  const unit_pairs pairs = model->get_case_units();
  ASSERT_EQ(pairs.size(), peer->case_units().size());
  for (const auto& pair : pairs) {
    ASSERT_EQ(pair.size(), 2U);
    EXPECT_EQ(peer->case_units().at(pair[0]), pair[1]);
  }
  EXPECT_EQ(model->get_current_dim("time"), "min");
  EXPECT_FALSE(model->is_modified());
}

TEST_F(TarnoModelUnits, PossibleDimensionsAreUnitNames) {
  EXPECT_EQ(sorted(model->get_possible_dimensions("time")),
            (std::vector<std::string>{"h", "min", "s"}));
  EXPECT_EQ(invalid_argument_of([&] { model->get_possible_dimensions("colour"); }),
            "colour does not exist");
  EXPECT_EQ(invalid_argument_of([&] { model->get_current_dim("colour"); }),
            "colour does not exist");
}

TEST_F(TarnoModelUnits, AskingForAMissingCurrentUnitRecordsNothing) {
  // Once the dimension is erased, get_current_dim has to return "" without putting the key back,
  // as operator[] would.
  peer->case_units().erase("time");
  EXPECT_EQ(model->get_current_dim("time"), "");
  EXPECT_FALSE(peer->case_units().contains("time"));
  for (const auto& pair : model->get_case_units()) {
    EXPECT_NE(pair[0], "time");
  }
}

TEST_F(TarnoModelUnits, SetUnitSwitchesToTheUserGroupAndSetsFactors) {
  // Starting from SI makes the switch to the user group visible. Clearing the modified flag shows
  // that set_unit itself marks the case modified.
  model->switch_to_unit_SI();
  model->set_modified(false);
  model->set_unit("diameter", "mm");
  EXPECT_EQ(peer->unit_group(), "UNIT_GROUP_USER");
  EXPECT_EQ(model->get_current_dim("diameter"), "mm");
  // The other units stay those of the group.
  EXPECT_EQ(model->get_current_dim("length"), "m");
  // Both diameter-like properties take 1000, the factor from m to mm, while Length keeps 1.
  EXPECT_EQ(pipe_property("Inner diameter").get_unit_factor(), 1000.0F);
  EXPECT_EQ(pipe_property("Wall roughness").get_unit_factor(), 1000.0F);
  EXPECT_EQ(pipe_property("Length").get_unit_factor(), 1.0F);
  EXPECT_TRUE(model->is_modified());
}

TEST_F(TarnoModelUnits, RefusedUnitsChangeNothing) {
  model->switch_to_unit_SI();
  model->set_modified(false);
  // A copy of the unit map, taken before the refused calls so it can be compared afterwards.
  const auto units = peer->case_units();
  // m is a length unit, yet it is refused for time: a unit is checked against its own dimension
  // only.
  EXPECT_EQ(invalid_argument_of([&] { model->set_unit("time", "m"); }),
            "m does not exist for time");
  EXPECT_EQ(invalid_argument_of([&] { model->set_unit("colour", "red"); }),
            "colour does not exist");
  // Names are compared exactly.
  EXPECT_EQ(invalid_argument_of([&] { model->set_unit("time", "S"); }),
            "S does not exist for time");
  EXPECT_EQ(peer->case_units(), units);
  // A refused set_unit neither switches the group to user nor marks the case modified.
  EXPECT_EQ(peer->unit_group(), "UNIT_GROUP_SI");
  EXPECT_FALSE(model->is_modified());
}

TEST_F(TarnoModelUnits, GroupSwitchesReplaceEveryUnit) {
  struct group_case {
    std::function<void()> apply;
    std::string group;
    std::string length;
    float length_factor;
  };
  // Each row names a group and its length unit, with the expected factor for Length: 1 m is
  // 3.28084 ft, 0.000621371 mile and 0.001 km.
  const group_case cases[] = {
      {[&] { model->switch_to_unit_SI(); }, "UNIT_GROUP_SI", "m", 1.0F},
      {[&] { model->switch_to_unit_UK(); }, "UNIT_GROUP_UK", "ft", 3.28084F},
      {[&] { model->switch_to_unit_US(); }, "UNIT_GROUP_US", "mile", 0.000621371F},
      {[&] { model->switch_to_unit_Tarno(); }, "UNIT_GROUP_TR", "km", 0.001F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    // Setting time to h switches to the user group first, so each group switch is shown to
    // overwrite a single unit set before it.
    model->set_unit("time", "h");
    model->set_modified(false);
    c.apply();
    EXPECT_EQ(peer->unit_group(), c.group);
    EXPECT_EQ(peer->case_units(), tarno_definitions::get_instance().get_unit_group(c.group));
    // The unit set one by one before is gone.
    EXPECT_EQ(model->get_current_dim("time"), "s");
    EXPECT_EQ(model->get_current_dim("length"), c.length);
    EXPECT_EQ(pipe_property("Length").get_unit_factor(), c.length_factor);
    EXPECT_TRUE(model->is_modified());
  }
}

TEST_F(TarnoModelUnits, FactorIsOneWithoutACurrentUnitAndZeroForAnUnknownUnit) {
  peer->case_units().erase("length");
  peer->case_units()["diameter"] = "furlong";
  // The maps were changed directly, so the factors are recomputed explicitly; the missing length
  // gives 1 and the unlisted furlong gives 0.
  peer->set_unit_factors();
  EXPECT_EQ(pipe_property("Length").get_unit_factor(), 1.0F);
  EXPECT_EQ(pipe_property("Inner diameter").get_unit_factor(), 0.0F);
  // Nodes are visited too; the case-wide variables keep their factors.
  for (auto& [description, property] : peer->nodes().at("N0000002")) {
    if (property.get_unit_dim() == "length") {
      EXPECT_EQ(property.get_unit_factor(), 1.0F) << description;
    }
  }
  // Time step keeps 0.0166667, which is 1/60, the factor from seconds to the minutes of the user
  // group.
  EXPECT_EQ(model->get_property("Time step").get_unit_factor(), 0.0166667F);
}

// A case-wide variable or a mode without a dimension reads in its own unit:
// factor 1, in every unit group, through a save and a reopen.
TEST_F(TarnoModelUnits, DimensionlessCaseWidePropertiesHaveTheFactorOne) {
  // The lambda makes its own peer, so it can check any model, including the ones built further
  // down.
  auto check = [](tarno_model& model) {
    tarno_model_test_peer of(model);
    int checked = 0;
    for (auto* properties : {&of.glob_vars(), &of.mode_options()}) {
      for (auto& [description, property] : *properties) {
        const std::string dimension = property.get_unit_dim();
        // Both "." and an empty dimension count as dimensionless.
        if (dimension == "." || dimension.empty()) {
          EXPECT_EQ(property.get_unit_factor(), 1.0F) << description;
          ++checked;
        }
      }
    }
    // "Output increment", "Transient mode" and the other counts, choices,
    // flags and the table.
    EXPECT_GT(checked, 20);
    EXPECT_EQ(model.get_property("Output increment").get_unit_factor(), 1.0F);
    EXPECT_EQ(model.get_property("Transient mode").get_unit_factor(), 1.0F);
  };
  check(*model);
  // A new case takes the defaults of the modes, not those of the template.
  check(*std::make_unique<tarno_model>(dir.path() + "new.tri", TARNO_BIN_DIR));
  const std::string fresh_path = dir.copy_template("fresh.tri");
  {
    tarno_model fresh(fresh_path, TARNO_BIN_DIR);
    fresh.switch_to_unit_UK();
    fresh.switch_to_transient_mode();
    check(fresh);
    fresh.save_model_input();
  }
  tarno_model reopened(fresh_path, TARNO_BIN_DIR);
  check(reopened);
  // In the reopened UK case a dimensioned variable has the foot factor, while the dimensionless
  // ones stay at 1.
  EXPECT_EQ(reopened.get_property("Gravitational acceleration").get_unit_factor(), 3.28084F);
}

TEST_F(TarnoModelUnits, UserUnitsFromTheFile) {
  model->switch_to_unit_SI();
  // A blank first name: the definitions' user group.
  write_user_units({}, {});
  model->switch_to_unit_user();
  EXPECT_EQ(peer->unit_group(), "UNIT_GROUP_USER");
  EXPECT_EQ(peer->case_units(),
            tarno_definitions::get_instance().get_unit_group("UNIT_GROUP_USER"));

  // Stored names change only their dimensions; a later entry wins.
  model->switch_to_unit_SI();
  // The blank name leaves length at the group's m. Time appears twice, and the later min replaces
  // h.
  write_user_units({"h", "mm", "", "min"}, {"time", "diameter", "length", "time"});
  model->switch_to_unit_user();
  EXPECT_EQ(model->get_current_dim("time"), "min");
  EXPECT_EQ(model->get_current_dim("diameter"), "mm");
  EXPECT_EQ(model->get_current_dim("length"), "m");
  // The mm read from the file also reaches the properties' factors.
  EXPECT_EQ(pipe_property("Inner diameter").get_unit_factor(), 1000.0F);
}

TEST_F(TarnoModelUnits, UserUnitsAreSavedPaddedAndReadBack) {
  // Replacing the whole map leaves three dimensions, so three entries are stored and the other 97
  // of the 100 slots stay blank.
  peer->case_units() = {{"time", "h"}, {"diameter", "inch"}, {"length", "km"}};
  peer->save_unit_system();
  const std::vector<std::string> names = stored_texts("User_unit_descr", 16);
  const std::vector<std::string> dimensions = stored_texts("User_unit_dims", 12);
  for (std::size_t i = 0; i < 3; ++i) {
    // The order of entries is not checked; each stored dimension only has to map to its stored
    // name.
    EXPECT_EQ(peer->case_units().at(dimensions[i]), names[i]);
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 97);
  EXPECT_EQ(std::count(dimensions.begin(), dimensions.end(), ""), 97);

  // The case is closed first, so the reopening model is the only one on the file.
  model->close();
  tarno_model reopened(path, TARNO_BIN_DIR);
  tarno_model_test_peer reopened_peer(reopened);
  EXPECT_EQ(reopened_peer.unit_group(), "UNIT_GROUP_USER");
  EXPECT_EQ(reopened.get_current_dim("time"), "h");
  EXPECT_EQ(reopened.get_current_dim("diameter"), "inch");
  // Dimensions the list does not name start from nothing in a new model.
  EXPECT_EQ(reopened.get_current_dim("pressure"), "");
}

TEST_F(TarnoModelUnits, APredefinedGroupSavesItsNameOnly) {
  // The template's stored user names, read before the switch so they can be compared after the
  // save.
  const std::vector<std::string> user_names = stored_texts("User_unit_descr", 16);
  model->switch_to_unit_UK();
  peer->save_unit_system();
  // Saving a predefined group leaves the user-unit elements as they were.
  EXPECT_EQ(stored_texts("User_unit_descr", 16), user_names);

  model->close();
  tarno_model reopened(path, TARNO_BIN_DIR);
  tarno_model_test_peer reopened_peer(reopened);
  EXPECT_EQ(reopened_peer.unit_group(), "UNIT_GROUP_UK");
  EXPECT_EQ(reopened.get_current_dim("length"), "ft");
  // The case-wide variables take the factors of the units read.
  EXPECT_EQ(reopened.get_property("Gravitational acceleration").get_unit_factor(), 3.28084F);
}

// Every item of a reopened case, physical, control and node, has the factors
// its properties got when it was made in the case's units.
TEST_F(TarnoModelUnits, ReopenedItemsOfEveryKindHaveTheFactorsOfTheCaseUnits) {
  // A separate directory, so factors.tri is a new case whose items are all made after the switch
  // to UK units.
  temp_case_dir fresh;
  const std::string fresh_path = fresh.path() + "factors.tri";
  // Holds each factor by item key and property description, recorded before the save.
  std::map<std::string, std::map<std::string, float>> made;
  {
    tarno_model m(fresh_path, TARNO_BIN_DIR);
    m.switch_to_unit_UK();
    m.add_component("Pipe", {0.0F, 0.0F});
    m.add_component("PID controller", {1.0F, 0.0F});
    m.add_node("Hydraulic node", {2.0F, 0.0F});
    tarno_model_test_peer maker(m);
    // A generic lambda, so the same code takes the three maps of different item types.
    const auto take = [&made](auto& items) {
      for (auto& [key, item] : items) {
        for (const auto& [description, property] : item) {
          made[key][description] = property.get_unit_factor();
        }
      }
    };
    take(maker.phys_comps());
    take(maker.ctrl_comps());
    take(maker.nodes());
    m.save_model_input();
  }
  ASSERT_EQ(made.size(), 3U);
  tarno_model reopened(fresh_path, TARNO_BIN_DIR);
  tarno_model_test_peer peer_of_reopened(reopened);
  std::size_t compared = 0;
  // made.at throws if the reopened case has a key or description the saved case lacked.
  const auto check = [&](auto& items) {
    for (auto& [key, item] : items) {
      for (const auto& [description, property] : item) {
        EXPECT_EQ(property.get_unit_factor(), made.at(key).at(description))
            << key << " " << description;
        ++compared;
      }
    }
  };
  check(peer_of_reopened.phys_comps());
  check(peer_of_reopened.ctrl_comps());
  check(peer_of_reopened.nodes());
  // More than three comparisons means the loops really visited the properties of the items.
  EXPECT_GT(compared, 3U);
  // The reopened pipe's Length has to carry the foot factor; EXPECT_FLOAT_EQ allows a few units of
  // rounding.
  EXPECT_FLOAT_EQ(reopened.get_all_pipes().front()->get_property("Length").get_unit_factor(),
                  3.28084F);
}

}  // namespace
