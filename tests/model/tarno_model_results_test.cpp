// Output indices, results binding and run messages against files made by the
// output writer: every bound value names the row the writer put it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

#include "model/tarno_model.h"
#include "tarno_model_test_support.h"
#include "tarno_output/output_writer.h"

namespace {

using tarno_output::output_row;

const std::string bin_dir = TARNO_BIN_DIR;
// There are three output times. Values from named_value rise with time, so the maximum falls at 2
// and the minimum at 0.
const std::vector<float> run_times = {0.0F, 1.0F, 2.0F};

int postfix_code(const std::string& postfix) {
  // The byte values of the postfix are summed and reduced to one digit: "AB" is 65 + 66 = 131,
  // giving 1. Different postfixes may share a digit.
  int sum = 0;
  for (char c : postfix) {
    sum += static_cast<unsigned char>(c);
  }
  return sum % 10;
}

// Item number, postfix, position in the item's rows, species and time, so a
// value read back tells which row it came from.
float named_value(const std::string& key, const std::string& postfix, int position, int species,
                  float time) {
  // The item number comes from the key after its first character, so "H0000003" gives 3. With
  // postfix code 4, position 2, species 1 and time 2, the value is 300000 + 40000 + 200 + 10 + 2 =
  // 340212.
  const int number = std::stoi(key.substr(1));
  return static_cast<float>(number * 100000 + postfix_code(postfix) * 10000 + position * 100 +
                            species * 10) +
         time;
}

void write_output(const std::string& case_path,
                  const std::function<void(tarno_output::output_layout&)>& edit = {},
                  std::vector<float> times = run_times) {
  // The edit hook lets a test change the layout (for example, dropping a group) before the file is
  // written.
  auto layout = tarno_output::lay_out_output(case_path, bin_dir + "tarnodef.dat");
  if (edit) {
    edit(layout);
  }
  tarno_output::output_run run;
  run.times = std::move(times);
  run.value = [](const output_row& row, float time) {
    return named_value(row.item->key, row.postfix, row.position, row.species, time);
  };
  run.version = "Stand-in run 2.1";
  // The second message names a key that is not in the case, so loading must drop it.
  run.steady_messages = {{"Pipe too short", 'W', "H0000001", 0.5F},
                         {"About nothing", 'E', "H9999999", 0.0F}};
  // The output file replaces the case path's last three characters: "net.tri" becomes "net.tro".
  tarno_output::write_output_file(layout, run, case_path.substr(0, case_path.size() - 3) + "tro");
}

// The position of a property's first row within its item's rows, from the
// property alone.
int expected_position(const tarno_item& item, const tarno_property& property) {
  // For GLOQUANT, a node gets 0 and a CHANNEL property gets its index. A connect-point quantity
  // gets point times elements (at least 1), so point 2 of a 10-element pipe gives 20. Any other
  // type uses its hos index.
  switch (property.get_property_type()) {
    case GLOQUANT: {
      const auto* component = dynamic_cast<const tarno_component*>(&item);
      if (component == nullptr) {
        return 0;
      }
      if (property.get_tro_postfix() == "CHANNEL") {
        return property.get_index();
      }
      const int elements = component->get_num_elements();
      return property.is_con_point_quant()
                 ? property.get_connection_point() * (elements != 0 ? elements : 1)
                 : 0;
    }
    default:
      return property.get_hos_index();
  }
}

// A result getter of the property refuses: nothing is bound to it.
void expect_unbound(tarno_property& p) {
  // Each kind is tested through the getter that would return it: scalar outputs HOV, COV and NOV
  // use get_scalar_float, other outputs without elements use get_series, and those with elements
  // use get_series_pipe.
  const tarno_property_types type = p.get_property_type();
  if (type == HOV || type == COV || type == NOV) {
    EXPECT_THROW(p.get_scalar_float(), std::runtime_error);
  } else if (p.get_number_of_elements() == 0) {
    EXPECT_THROW(p.get_series(), std::runtime_error);
  } else {
    EXPECT_THROW(p.get_series_pipe(), std::runtime_error);
  }
}

// Every output property of every item not disused holds the writer's values
// of its own rows; outputs of species beyond the count or beyond those the
// output holds, and of items added since the save, stay unbound.
void expect_bound_to_own_rows(tarno_model& model, int at_least = 50,
                              int output_species = std::numeric_limits<int>::max()) {
  // Physical components, control components and nodes are all walked. The checked counter must
  // exceed at_least, so a run that binds nothing cannot pass.
  tarno_model_test_peer peer(model);
  int checked = 0;
  const auto check_item = [&](tarno_item& item) {
    if (item.is_disused()) {
      return;
    }
    const std::string key = item.get_key_as_string();
    for (auto& [description, p] : item) {
      if (!p.is_output() && p.get_property_type() != GLOQUANT) {
        continue;
      }
      SCOPED_TRACE(key + " " + description);
      const std::string postfix = p.get_tro_postfix();
      const int position = expected_position(item, p);
      const int species = p.get_species_number();
      // The species limit is the smaller of the case's count and output_species. This lets a test
      // that added a species after the run expect that species to stay unbound.
      if (item.is_new() || species > std::min(model.get_number_of_species(), output_species)) {
        expect_unbound(p);
        continue;
      }
      const auto value = [&](int offset, float time) {
        return named_value(key, postfix, position + offset, species, time);
      };
      const tarno_property_types type = p.get_property_type();
      if (type == HOV || type == COV || type == NOV) {
        EXPECT_EQ(p.get_scalar_float(), value(0, 0.0F));
      } else if (p.get_number_of_elements() == 0) {
        EXPECT_EQ(p.get_series(), (std::vector<float>{value(0, 0), value(0, 1), value(0, 2)}));
        // Because named_value grows with time, the extremes must fall at the last and first times,
        // 2 and 0.
        EXPECT_EQ(p.get_extr_max(), value(0, 2));
        EXPECT_EQ(p.get_extr_min(), value(0, 0));
        EXPECT_EQ(p.get_extr_tmax(), 2.0F);
        EXPECT_EQ(p.get_extr_tmin(), 0.0F);
      } else {
        // The loop runs from 0 to the element count inclusive, so a 10-element property checks
        // offsets 0 to 10.
        for (int e = 0; e <= p.get_number_of_elements(); ++e) {
          EXPECT_EQ(p.get_series(e)[1], value(e, 1));
          EXPECT_EQ(p.get_extr_max(e), value(e, 2));
          EXPECT_EQ(p.get_extr_tmin(e), 0.0F);
        }
      }
      ++checked;
    }
  };
  for (auto& [key, component] : peer.phys_comps()) {
    check_item(component);
  }
  for (auto& [key, component] : peer.ctrl_comps()) {
    check_item(component);
  }
  for (auto& [key, node] : peer.nodes()) {
    check_item(node);
  }
  EXPECT_GT(checked, at_least);
}

// Every result getter refuses: nothing is bound.
void expect_nothing_bound(tarno_model& model) {
  // Only physical components are checked, through their GLOQUANT, HOS and HOV properties.
  tarno_model_test_peer peer(model);
  for (auto& [key, component] : peer.phys_comps()) {
    for (auto& [description, p] : component) {
      if (p.get_property_type() == GLOQUANT || p.get_property_type() == HOS) {
        SCOPED_TRACE(description);
        if (p.get_number_of_elements() == 0) {
          EXPECT_THROW(p.get_series(), std::runtime_error);
          EXPECT_THROW(p.get_extr_max(), std::runtime_error);
        } else {
          EXPECT_THROW(p.get_series_pipe(), std::runtime_error);
        }
      }
      if (p.get_property_type() == HOV) {
        EXPECT_THROW(p.get_scalar_float(), std::runtime_error);
      }
    }
  }
}

// Pipe n (1 to 3) of make_case in key order.
tarno_component& component(tarno_model& model, int n) {
  // Pipes are sorted by key string so that n picks the same pipe in every model. The at call
  // throws if there are fewer than n pipes.
  auto pipes = model.get_all_pipes();
  std::sort(pipes.begin(), pipes.end(), [](const auto* a, const auto* b) {
    return a->get_key_as_string() < b->get_key_as_string();
  });
  return *pipes.at(static_cast<std::size_t>(n - 1));
}

// A saved case with every output kind: pipes of 1, 3 and 10 elements, a
// valve, a boundary, two multi-species tanks, a controller with two channels
// (COS and COV), a sensor and nodes.
std::string make_case(const temp_case_dir& dir) {
  // Two Multi species supplier tanks give the case two species, which the first test asserts. All
  // items sit on a line one unit apart, and none are connected.
  const std::string path = dir.path() + "net.tri";
  tarno_model model(path, bin_dir);
  for (int elements : {1, 3, 10}) {
    model.add_component("Pipe", {0.0F, 0.0F}).set_num_elements(elements);
  }
  model.add_component("Control valve", {1.0F, 0.0F});
  model.add_component("Fixed head", {2.0F, 0.0F});
  model.add_component("Multi species supplier tank", {3.0F, 0.0F});
  model.add_component("Multi species supplier tank", {4.0F, 0.0F});
  model.add_component("PID controller", {5.0F, 0.0F});
  model.add_node("Hydraulic node", {6.0F, 0.0F});
  model.add_node("Hydraulic node", {7.0F, 0.0F});
  model.save_model_input();
  return path;
}

TEST(TarnoModelResults, EveryOutputIsBoundToItsOwnRows) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  write_output(path);
  {
    tarno_model model(path, bin_dir);
    ASSERT_EQ(model.get_number_of_species(), 2);
    // A second reload must bind the same rows again, not duplicate or shift them.
    model.reload_output();
    expect_bound_to_own_rows(model);
    EXPECT_EQ(model.get_time_steps(), run_times);
    model.reload_output();
    expect_bound_to_own_rows(model);

    // More components change the species stride of the next run.
    model.add_component("Pipe", {8.0F, 0.0F}).set_num_elements(2);
    model.add_component("Multi species supplier tank", {9.0F, 0.0F});
    model.save_model_input();
  }
  write_output(path);
  tarno_model model(path, bin_dir);
  ASSERT_EQ(model.get_number_of_species(), 3);
  model.reload_output();
  expect_bound_to_own_rows(model);
  // Closing must unbind every result, even though the model object still exists.
  model.close();
  expect_nothing_bound(model);
}

// A species added after the run has no rows in its output: its composition
// outputs stay unbound however they are asked for, until the next output.
TEST(TarnoModelResults, SpeciesAddedAfterTheRunStayUnbound) {
  // A third tank is added after the output was written, so species 3 has no rows. Every later
  // check caps species at 2.
  temp_case_dir dir;
  const std::string path = make_case(dir);
  write_output(path);
  {
    tarno_model model(path, bin_dir);
    model.reload_output();
    model.add_component("Multi species supplier tank", {9.0F, 0.0F});
    ASSERT_EQ(model.get_number_of_species(), 3);
    model.reload_output();
    expect_bound_to_own_rows(model, 50, 2);
    tarno_model_test_peer peer(model);
    // Binding item by item, or property by property, must not reach species 3 either.
    for (auto& [key, c] : peer.phys_comps()) {
      model.read_component_output(c);
      if (c.contains_property("Composition 3 1")) {
        model.read_prop_output(c["Composition 3 1"]);
      }
    }
    expect_bound_to_own_rows(model, 50, 2);
    // Indices read again under the raised count point at no row either.
    peer.reload_component_indices();
    model.reload_output();
    expect_bound_to_own_rows(model, 50, 2);
    // Saving here means the next run's output holds species 3, so pipe 1's "Composition 3 1" then
    // reads.
    model.save_model_input();
  }
  write_output(path);
  tarno_model model(path, bin_dir);
  model.reload_output();
  expect_bound_to_own_rows(model);
  EXPECT_NO_THROW(component(model, 1)["Composition 3 1"].get_series());
}

TEST(TarnoModelResults, DisusedItemsAreSkippedButBindTheirOwnRowsOneByOne) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  {
    tarno_model model(path, bin_dir);
    // Pipe 1 is marked disused before the run, yet its rows are in the output, since
    // read_component_output binds them later.
    component(model, 1).set_disused(true);
    model.save_model_input();
  }
  write_output(path);
  tarno_model model(path, bin_dir);
  model.reload_output();
  tarno_component& pipe = component(model, 1);
  EXPECT_THROW(pipe["Head"].get_series_pipe(), std::runtime_error);
  pipe.set_disused(false);
  // Clearing disused does not bind by itself; a reload or read_component_output is needed.
  EXPECT_THROW(pipe["Head"].get_series_pipe(), std::runtime_error);
  model.read_component_output(pipe);
  expect_bound_to_own_rows(model);

  // A reload that skips an item bound before leaves it no link into the
  // dropped blocks.
  pipe.set_disused(true);
  model.reload_output();
  pipe.set_disused(false);
  EXPECT_THROW(pipe["Head"].get_series_pipe(), std::runtime_error);
  EXPECT_THROW(pipe["Head 1"].get_extr_max(), std::runtime_error);
}

TEST(TarnoModelResults, ItemsAddedAfterTheRunStayUnbound) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  write_output(path);
  tarno_model model(path, bin_dir);
  tarno_component& added = model.add_component("Pipe", {0.0F, 9.0F});
  added.set_num_elements(4);
  // The indices are read again after the addition, but a new item must still find no rows, even
  // when asked for directly.
  tarno_model_test_peer(model).reload_component_indices();
  model.reload_output();
  EXPECT_THROW(added["Head"].get_series_pipe(), std::runtime_error);
  EXPECT_THROW(added["Head 1"].get_series(), std::runtime_error);
  model.read_component_output(added);
  EXPECT_THROW(added["Head 2"].get_extr_max(), std::runtime_error);
}

TEST(TarnoModelResults, ForeignItemsAndPropertiesAreRefused) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  write_output(path);
  tarno_model model(path, bin_dir);
  // The other case has its own file, copied from the template. Its items are given key 999, which
  // the first case lacks.
  tarno_model other(dir.copy_template("other.tri"), bin_dir);
  tarno_component& stranger = other.add_component("Pipe", {0.0F, 0.0F}, "stranger");
  stranger.set_comp_key(999);
  EXPECT_THROW(model.read_component_output(stranger), std::invalid_argument);
  tarno_node& node = other.add_node("Hydraulic node", {0.0F, 0.0F});
  node.set_comp_key(999);
  EXPECT_THROW(model.read_node_output(node), std::invalid_argument);
  // A copied property belongs to no item of the case, and "Simulation time" is a model property;
  // read_prop_output refuses both.
  tarno_property loose = component(model, 1)["Head"];
  EXPECT_THROW(model.read_prop_output(loose), std::invalid_argument);
  EXPECT_THROW(model.read_prop_output(model.get_property("Simulation time")),
               std::invalid_argument);
  // A copy of an item of the case binds the case's own item.
  tarno_component copy = component(model, 2);
  copy.set_name("copy");
  model.read_component_output(copy);
  EXPECT_NO_THROW(component(model, 2)["Head 1"].get_series());
  EXPECT_THROW(copy["Head 1"].get_series(), std::runtime_error);
  model.read_prop_output(component(model, 3)["Head 2"]);
  EXPECT_NO_THROW(component(model, 3)["Head 2"].get_series());
}

TEST(TarnoModelResults, BadOutputsRefuseCleanly) {
  struct bad_case {
    const char* name;
    int head_values;
    std::vector<float> times;
    bool reload_fails;
  };
  // N_values of OUTP_HEAD set after writing; -1 keeps it.
  const std::vector<bad_case> cases = {
      {"rows beyond N_values", 3, run_times, true},
      {"no output times", -1, {}, false},
      {"N_values 0", 0, run_times, false},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_case_dir dir;
    const std::string path = make_case(dir);
    write_output(path, {}, c.times);
    if (c.head_values >= 0) {
      // The file is opened with 'u', and N_values of OUTP_HEAD is overwritten after the writer has
      // set it.
      vobex_file file(dir.path() + "net.tro");
      file.open('u');
      int values = c.head_values;
      file.set_int_attribute("OUTP_HEAD", "N_values", values);
      file.close();
    }
    tarno_model model(path, bin_dir);
    if (c.reload_fails) {
      try {
        model.reload_output();
        ADD_FAILURE() << "reload_output succeeded";
      } catch (const std::runtime_error& error) {
        // The error must name OUTP_HEAD, so a maintainer can tell which header is inconsistent.
        EXPECT_NE(std::string(error.what()).find("OUTP_HEAD"), std::string::npos) << error.what();
      }
    } else {
      model.reload_output();
    }
    EXPECT_THROW(component(model, 3)["Head"].get_series_pipe(), std::runtime_error);
    model.close();
    expect_nothing_bound(model);
  }
}

TEST(TarnoModelResults, MissingIndexOrGroupIsAFileErrorAndKeepsWhatWasBound) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  const std::string output = dir.path() + "net.tro";
  // Dropping HOS from both the groups and the component postfixes leaves the file without that
  // group or its index.
  const auto drop_hos = [](tarno_output::output_layout& layout) {
    std::erase_if(layout.groups, [](const auto& group) { return group.first == "HOS"; });
    std::erase(layout.component_postfixes, "HOS");
  };
  write_output(path);
  tarno_model model(path, bin_dir);
  model.reload_output();
  tarno_model_test_peer peer(model);
  // The file changes under a closed descriptor, as a run leaves it.
  peer.output_file().close();
  write_output(path, drop_hos);
  peer.output_file().open('u');
  EXPECT_THROW(peer.reload_component_indices(), vobex_exception);
  // Both the index read and the reload must fail with the file library's own exception, not a
  // runtime_error.
  EXPECT_THROW(model.reload_output(), vobex_exception);
  // Whatever is still bound reads its own rows; the rest refuses.
  for (auto& [key, component] : peer.phys_comps()) {
    for (auto& [description, p] : component) {
      // Only species-0 series without elements are read. Each must either give all three times or
      // refuse; the catch accepts a refusal.
      if (p.get_property_type() == GLOQUANT && p.get_number_of_elements() == 0 &&
          p.get_species_number() == 0) {
        try {
          EXPECT_EQ(p.get_series().size(), run_times.size());
        } catch (const std::runtime_error&) {
        }
      }
    }
  }
  model.close();
  expect_nothing_bound(model);
}

TEST(TarnoModelResults, CaseWithoutSpeciesBindsNoComposition) {
  temp_case_dir dir;
  const std::string path = dir.path() + "plain.tri";
  {
    tarno_model model(path, bin_dir);
    // With no tank, the case has zero species, and with only two items, at_least is lowered to 10.
    model.add_component("Pipe", {0.0F, 0.0F});
    model.add_node("Hydraulic node", {1.0F, 0.0F});
    model.save_model_input();
  }
  write_output(path);
  tarno_model model(path, bin_dir);
  model.reload_output();
  expect_bound_to_own_rows(model, 10);
  EXPECT_THROW(component(model, 1)["Composition 1 1"].get_series(), std::runtime_error);
}

TEST(TarnoModelResults, TextsVersionAndMessages) {
  temp_case_dir dir;
  const std::string path = make_case(dir);
  {
    tarno_model model(path, bin_dir);
    // The message is checked inside a rethrow, so EXPECT_THROW still sees the exception type.
    EXPECT_THROW(
        {
          try {
            model.get_time_steps();
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Output data not loaded");
            throw;
          }
        },
        std::runtime_error);
    try {
      // Reading output and asking for the version give different messages when no output file
      // exists.
      model.reload_output();
      ADD_FAILURE();
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(),
                   "Tarno output file doesn't exist, run steady and/or unsteady computations to "
                   "create simulation output");
    }
    try {
      model.get_tarno_version();
      ADD_FAILURE();
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(),
                   "Tarno output file doesn't exist, run steady and/or unsteady computations "
                   "first");
    }
  }
  write_output(path);
  tarno_model model(path, bin_dir);
  // The version text is the one write_output put into the run.
  EXPECT_EQ(model.get_tarno_version(), "Stand-in run 2.1");
  // Loaded at open; the message about an unknown key is dropped.
  tarno_model_test_peer peer(model);
  // Steady messages are loaded when the case opens: H0000001 gets its message, and the one for
  // H9999999 goes nowhere.
  EXPECT_EQ(peer.phys_comps().at("H0000001").get_messages(),
            std::vector<std::string>{"Pipe too short"});
  // Loading the messages again must not add a second copy, so the count stays 1.
  model.load_steady_messages();
  EXPECT_EQ(peer.phys_comps().at("H0000001").get_messages().size(), 1U);
}

}  // namespace
