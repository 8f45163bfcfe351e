// Case-wide calculation variables: read from the case file, written back
// through the file and read again, for every kind of variable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "definitions/globvar_definitions.h"
#include "tarno_model_test_support.h"

namespace {

// Description of the one table-valued variable; every test reaches its table by looking this name
// up through get_property.
constexpr const char* table_variable = "Temp.dep. properties";
// Column descriptions in the order the table reports them; the first test compares
// get_descriptions with this whole vector, so order and count both matter.
const std::vector<std::string> column_labels = {"Temperature",   "Density",
                                                "Kin.viscosity", "Vapour pressure",
                                                "Specific heat", "Ther Cond coef."};
// CALC_CONTR_DATA elements holding each column's storage key, index-aligned with column_labels:
// key_elements[i] is checked against the key of column_labels[i].
const std::vector<std::string> key_elements = {"HtCol_Temp", "HtCol_Dens", "HtCol_Visc",
                                               "HtCol_Pvap", "HtCol_Lcp",  "HtCol_Lab"};

// Each test works on its own copy of globvars.tri in a temporary directory, so what a test writes
// never reaches the template or another test.
class TarnoModelGlobvars : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.copy_template("globvars.tri");
    open();
  }

  // The peer is built from *model, so it is dropped before the model and made again after it; the
  // old model is also destroyed before a new one opens the same path.
  void open() {
    peer.reset();
    model.reset();
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }
  // Saves the variables, closes the case and opens it again.
  void save_and_reopen() {
    peer->save_glob_vars();
    model->close();
    open();
  }

  // Fills count values of one element; tests reading a four-value element pass 4 and look at
  // back(), the position the variables are stored at.
  std::vector<float> reals(const std::string& group, const std::string& element, int count) {
    std::vector<float> values(count);
    peer->input_file().get_float_element(group, element, 1, 1, 1, values);
    return values;
  }
  std::vector<int> ints(const std::string& group, const std::string& element, int count) {
    std::vector<int> values(count);
    peer->input_file().get_int_element(group, element, 1, 1, 1, values);
    return values;
  }
  // Keys are read as 8-character strings, the length of "Unrefrnc" and of keys such as "N0009999".
  std::string stored_key(const std::string& element) {
    std::vector<std::string> key(1);
    peer->input_file().get_string_element("CALC_CONTR_DATA", element, 1, 1, 1, 8, key);
    return key[0];
  }
  // Looked up on every call, so after open() it reaches the table of the newly opened model rather
  // than the destroyed one.
  tarno_table& table() { return model->get_property(table_variable).get_table(); }

  // Declared first, so destroyed last: the model and peer are gone before the temporary directory
  // is removed.
  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

TEST_F(TarnoModelGlobvars, EveryVariableIsReadWithItsKind) {
  // The template is expected to yield 37 variables; the loop then checks each definition row
  // against the model.
  ASSERT_EQ(peer->glob_vars().size(), 37U);
  for (const globvar_def& row : globvar_definitions().get_globvars()) {
    SCOPED_TRACE(row.description);
    const tarno_property& variable = model->get_property(row.description);
    EXPECT_EQ(variable.get_description(), row.description);
    EXPECT_EQ(variable.get_property_type(), GLOV);
    EXPECT_EQ(variable.get_tro_postfix(), "GLOV");
    EXPECT_FALSE(variable.is_modified());
    // REAL, INTEGER and CHOICE map to 'R', 'I' and 'C'; any other definition type is expected as
    // 'N'.
    const char field = row.type == "REAL"      ? 'R'
                       : row.type == "INTEGER" ? 'I'
                       : row.type == "CHOICE"  ? 'C'
                                               : 'N';
    EXPECT_EQ(variable.get_property_spec_inp_fld(), field);
    // Only real variables are checked for a unit dimension.
    if (field == 'R') {
      EXPECT_EQ(variable.get_unit_dim(), row.unit_dimension);
    }
  }
  EXPECT_EQ(model->get_property("Time step").get_scalar_float(), 0.01F);
  // Minutes in the user unit group.
  EXPECT_EQ(model->get_property("Time step").get_unit_factor(), 0.0166667F);
  EXPECT_EQ(model->get_property("Output increment").get_scalar_float(), 10.0F);
  EXPECT_EQ(model->get_property("Iteration max").get_scalar_float(), 100.0F);
  const tarno_property& rheology = model->get_property("Rheology type");
  EXPECT_EQ(rheology.get_list(), (std::vector<std::string>{"Newtonian", "Slurry"}));
  EXPECT_EQ(rheology.get_scalar_str(), "Newtonian");

  // One table of six numeric columns in row order, none stored yet.
  EXPECT_EQ(table().get_descriptions(), column_labels);
  EXPECT_EQ(table().get_unit("Ther Cond coef."), "pipe th.cond");
  // All six columns start numeric ('N'), with the unreferenced key "Unrefrnc" and no data.
  for (const std::string& label : column_labels) {
    EXPECT_EQ(table().get_table_type(label), 'N');
    EXPECT_EQ(table().get_key(label), "Unrefrnc");
    EXPECT_FALSE(table().has_data(label));
  }
}

// Each case names the element a variable is stored in and its value count; real selects whether
// the stored value is read as float or int.
TEST_F(TarnoModelGlobvars, EachScalarKindIsWrittenAtItsPositionAndReadBack) {
  struct scalar_case {
    std::string description;
    float value;
    std::string group;
    std::string element;
    int count;
    bool real;
  };
  // Reals and integers from both CALC_CONTR_DATA and CALC_CONTR_DATA2; choices are set as numbers,
  // so Rheology type 2.0 selects the second list entry, "Slurry".
  const scalar_case cases[] = {
      {"Time step", 0.02F, "CALC_CONTR_DATA", "Time_step", 4, true},
      {"Chart time span", 7.5F, "CALC_CONTR_DATA", "Chart_time_span", 1, true},
      {"Parameter 2", -1.25F, "CALC_CONTR_DATA2", "Parameter_2", 4, true},
      {"Output increment", 5.0F, "CALC_CONTR_DATA", "Output_increment", 1, false},
      {"Iteration max", 50.0F, "CALC_CONTR_DATA2", "Iteration_max", 4, false},
      {"Rheology type", 2.0F, "CALC_CONTR_DATA", "Fluid_choice", 1, false},
      {"Salt conversion", 2.0F, "CALC_CONTR_DATA", "Salt_choice", 1, false},
  };
  // The other values of an element are kept.
  peer->input_file().write_float_elements("CALC_CONTR_DATA", "Time_step", 1, 1, 1,
                                          {1.0F, 2.0F, 3.0F, 0.01F});
  // The first three values 7, 8, 9 must survive: only the last value changes, {7,8,9,100} becoming
  // {7,8,9,50}.
  peer->input_file().write_int_elements("CALC_CONTR_DATA2", "Iteration_max", 1, 1, 1,
                                        {7, 8, 9, 100});
  for (const auto& c : cases) {
    // set_scalar takes a float for every kind, including integers and choices.
    model->get_property(c.description).set_scalar(c.value);
  }
  peer->save_glob_vars();
  for (const auto& c : cases) {
    // A successful save clears each variable's modified flag.
    EXPECT_FALSE(model->get_property(c.description).is_modified()) << c.description;
  }
  EXPECT_EQ(reals("CALC_CONTR_DATA", "Time_step", 4), (std::vector<float>{1, 2, 3, 0.02F}));
  EXPECT_EQ(ints("CALC_CONTR_DATA2", "Iteration_max", 4), (std::vector<int>{7, 8, 9, 50}));

  // Already saved above, so the case is only closed and opened here.
  model->close();
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(model->get_property(c.description).get_scalar_float(), c.value);
    if (c.real) {
      EXPECT_EQ(reals(c.group, c.element, c.count).back(), c.value);
    } else {
      // Every integer case holds a whole number, so the cast compares exactly.
      EXPECT_EQ(ints(c.group, c.element, c.count).back(), static_cast<int>(c.value));
    }
  }
  EXPECT_EQ(model->get_property("Rheology type").get_scalar_str(), "Slurry");
}

// Fluid_density is overwritten in the file; a save with nothing modified leaves 1234, while a save
// of a new case writes the model's 998.2 over it.
TEST_F(TarnoModelGlobvars, UnchangedVariablesAreWrittenOnlyInANewCase) {
  peer->input_file().write_float_elements("CALC_CONTR_DATA", "Fluid_density", 1, 1, 1,
                                          {0, 0, 0, 1234.0F});
  peer->save_glob_vars();
  EXPECT_EQ(reals("CALC_CONTR_DATA", "Fluid_density", 4).back(), 1234.0F);
  peer->set_new_case(true);
  peer->save_glob_vars();
  EXPECT_EQ(reals("CALC_CONTR_DATA", "Fluid_density", 4).back(), 998.2F);
}

// Integers are truncated toward zero: 7.9 gives 7 and -2.5 gives -2, not -3.
TEST_F(TarnoModelGlobvars, IntegersAreTruncatedAndImpossibleOnesRefused) {
  model->get_property("N itermax").set_scalar(7.9F);
  model->get_property("Test level").set_scalar(-2.5F);
  peer->save_glob_vars();
  EXPECT_EQ(ints("CALC_CONTR_DATA", "N_itermax", 1), (std::vector<int>{7}));
  EXPECT_EQ(ints("CALC_CONTR_DATA", "Test_level", 4).back(), -2);

  // NaN, infinity and values outside int range; 2147483648 is one past INT_MAX and is exactly
  // representable as a float.
  const float refused[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1.0e10F, -3.0e9F, 2147483648.0F};
  for (float value : refused) {
    SCOPED_TRACE(value);
    // Density is modified on each pass so the check below shows that nothing was written when the
    // save throws.
    model->get_property("Density").set_scalar(500.0F);
    model->get_property("Rheology type").set_scalar(value);
    try {
      peer->save_glob_vars();
      // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining values.
      ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("Rheology type cannot be stored as an integer"),
                std::string::npos)
          << error.what();
    }
    // Refused before anything was written: the real stays unwritten and due.
    EXPECT_EQ(reals("CALC_CONTR_DATA", "Fluid_density", 4).back(), 998.2F);
    EXPECT_TRUE(model->get_property("Density").is_modified());
  }
}

// Only two of the six columns get data; the others must come back without data and the variable
// unmodified.
TEST_F(TarnoModelGlobvars, TheTableIsReadOnceOnTheFirstLoad) {
  table().set_float_column("Temperature", {10.0F, 20.0F, 30.0F});
  table().set_float_column("Density", {999.7F, 998.2F, 995.6F});
  save_and_reopen();
  EXPECT_EQ(table().get_float_column("Temperature"), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(table().get_float_column("Density"), (std::vector<float>{999.7F, 998.2F, 995.6F}));
  EXPECT_FALSE(table().has_data("Kin.viscosity"));
  EXPECT_FALSE(model->get_property(table_variable).is_modified());
  // Reading again replaces, never appends.
  peer->get_globvar_data();
  EXPECT_EQ(table().get_float_column("Temperature").size(), 3U);
}

TEST_F(TarnoModelGlobvars, EveryColumnKeyIsWrittenWhenTheTableChanged) {
  table().set_float_column("Temperature", {10.0F, 20.0F});
  peer->save_glob_vars();
  // The first save gives the Temperature column a real key and stores the same key the table
  // reports.
  EXPECT_NE(stored_key("HtCol_Temp"), "Unrefrnc");
  EXPECT_EQ(stored_key("HtCol_Temp"), table().get_key("Temperature"));

  // A later column gets a key at a later save.
  table().set_float_column("Ther Cond coef.", {0.6F, 0.61F});
  table().set_float_column("Kin.viscosity", {1.3e-6F, 1.0e-6F});
  peer->save_glob_vars();
  // All six columns are compared, including the four never given data.
  for (std::size_t i = 0; i < column_labels.size(); ++i) {
    EXPECT_EQ(stored_key(key_elements[i]), table().get_key(column_labels[i])) << key_elements[i];
  }
  EXPECT_NE(stored_key("HtCol_Lab"), "Unrefrnc");

  // A cleared column leaves no stale key: the case opens again.
  table().set_float_column("Temperature", {});
  save_and_reopen();
  EXPECT_EQ(stored_key("HtCol_Temp"), "Unrefrnc");
  EXPECT_FALSE(table().has_data("Temperature"));
  EXPECT_EQ(table().get_float_column("Ther Cond coef."), (std::vector<float>{0.6F, 0.61F}));
  EXPECT_EQ(table().get_float_column("Kin.viscosity"), (std::vector<float>{1.3e-6F, 1.0e-6F}));
}

// A Density key naming storage the file lacks makes opening throw; the message names the variable,
// the column and the key.
TEST_F(TarnoModelGlobvars, AColumnKeyWithoutStorageIsRefusedOnOpening) {
  peer->input_file().write_string_elements("CALC_CONTR_DATA", "HtCol_Dens", 1, 1, 1, 8,
                                           {"N0009999"});
  // The fixture's model is closed before a second model opens the same file.
  model->close();
  try {
    tarno_model broken(path, TARNO_BIN_DIR);
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Temp.dep. properties: column Density names storage N0009999 that the case file "
              "lacks");
  }
}

}  // namespace
