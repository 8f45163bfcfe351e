// Case files as other writers of the format make them, read by a model,
// edited, saved and compared value by value through the file library's C API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_model/flow_case.h"
#include "foreign_case_support.h"
#include "tarno_model_test_support.h"

namespace {

using foreign_case::c_file;

const std::string template_path = std::string(TARNO_BIN_DIR) + "untitled.tri";

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Elements of the case-wide variables holding more values per cell than
// their variable's position: a real, integers, a choice and a table key, in
// both groups.
struct widened_element {
  const char* group;
  const char* element;
  foreign_case::extra_values extra;
};

const std::vector<widened_element>& widened() {
  static const std::vector<widened_element> elements = {
      {"CALC_CONTR_DATA", "Time_step", {{7.5F, 8.5F}, {}, {}}},
      {"CALC_CONTR_DATA", "Output_increment", {{}, {70, 80}, {}}},
      {"CALC_CONTR_DATA", "Fluid_choice", {{}, {2}, {}}},
      {"CALC_CONTR_DATA2", "Iteration_max", {{}, {71}, {}}},
      {"CALC_CONTR_DATA", "HtCol_Temp", {{}, {}, {"Other01", "Other02"}}},
  };
  return elements;
}

std::map<std::string, foreign_case::extra_values> extras() {
  std::map<std::string, foreign_case::extra_values> map;
  for (const widened_element& w : widened()) {
    map.emplace(w.element, w.extra);
  }
  return map;
}

// What a cell-1 element of the template holds once widened: the template's
// values, then the extra ones.
std::vector<std::string> expected_texts(const c_file& original, const widened_element& w) {
  std::vector<std::string> values = foreign_case::texts(original, w.group, w.element);
  for (const std::string& text : w.extra.texts) {
    values.push_back(padded(text, values.front().size()));
  }
  return values;
}

TEST(ForeignCaseFile, VariableElementsLongerThanTheirPositionsAreReadAndKeptThroughASave) {
  temp_case_dir dir;
  const std::string path = dir.path() + "long.tri";
  foreign_case::copy_reshaped(template_path, path, extras());
  {
    c_file file(path, 'r');
    ASSERT_EQ(foreign_case::reals(file, "CALC_CONTR_DATA", "Time_step").size(), 6U);
  }

  auto model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  // Each variable is the value at its position, not the last one.
  EXPECT_FLOAT_EQ(model->get_property("Time step").get_scalar_float(), 0.01F);
  EXPECT_EQ(model->get_property("Output increment").get_scalar_float(), 10.0F);
  EXPECT_EQ(model->get_property("Rheology type").get_scalar_str(), "Newtonian");
  EXPECT_EQ(model->get_property("Iteration max").get_scalar_float(), 100.0F);
  tarno_table& table = model->get_property("Temp.dep. properties").get_table();
  EXPECT_EQ(table.get_key("Temperature"), "Unrefrnc");

  model->get_property("Time step").set_scalar(0.02F);
  model->get_property("Output increment").set_scalar(5.0F);
  model->get_property("Iteration max").set_scalar(50.0F);
  table.set_float_column("Temperature", {10.0F, 20.0F});
  table.set_float_column("Density", {999.7F, 998.2F});
  model->save_model_input();
  const std::string temperature_key = table.get_key("Temperature");
  ASSERT_NE(temperature_key, "Unrefrnc");
  model->close();
  model.reset();

  // The value at each position is the edited one; every other value of the
  // element is the file's own.
  {
    c_file original(template_path, 'r');
    c_file file(path, 'r');
    EXPECT_EQ(foreign_case::reals(file, "CALC_CONTR_DATA", "Time_step"),
              (std::vector<float>{0, 0, 0, 0.02F, 7.5F, 8.5F}));
    EXPECT_EQ(foreign_case::ints(file, "CALC_CONTR_DATA", "Output_increment"),
              (std::vector<int>{5, 70, 80}));
    EXPECT_EQ(foreign_case::ints(file, "CALC_CONTR_DATA", "Fluid_choice"),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(foreign_case::ints(file, "CALC_CONTR_DATA2", "Iteration_max"),
              (std::vector<int>{0, 0, 0, 50, 71}));
    std::vector<std::string> keys = expected_texts(original, widened().back());
    keys[0] = padded(temperature_key, keys[0].size());
    EXPECT_EQ(foreign_case::texts(file, "CALC_CONTR_DATA", "HtCol_Temp"), keys);
    // The unwidened variables kept their exact counts.
    EXPECT_EQ(foreign_case::reals(file, "CALC_CONTR_DATA", "End_time"),
              foreign_case::reals(original, "CALC_CONTR_DATA", "End_time"));
  }

  // A fresh model reads the edits; so does the stand-in programs' reader.
  model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  EXPECT_FLOAT_EQ(model->get_property("Time step").get_scalar_float(), 0.02F);
  EXPECT_EQ(model->get_property("Output increment").get_scalar_float(), 5.0F);
  EXPECT_EQ(model->get_property("Iteration max").get_scalar_float(), 50.0F);
  EXPECT_EQ(model->get_property("Rheology type").get_scalar_str(), "Newtonian");
  tarno_table& reread = model->get_property("Temp.dep. properties").get_table();
  EXPECT_EQ(reread.get_float_column("Temperature"), (std::vector<float>{10.0F, 20.0F}));
  EXPECT_EQ(reread.get_float_column("Density"), (std::vector<float>{999.7F, 998.2F}));
  model->close();
  const flow_model::flow_case flow = flow_model::flow_case::load(path, TARNO_BIN_DIR);
  EXPECT_NEAR(flow.times().delta_t, 0.02, 1e-7);
  EXPECT_EQ(flow.times().output_increment, 5);
}

TEST(ForeignCaseFile, AVariableElementShorterThanItsPositionIsRefusedNamingIt) {
  temp_case_dir dir;
  const std::string path = dir.path() + "short.tri";
  foreign_case::copy_reshaped(template_path, path, {{"Time_step", {{}, {}, {}, 1}}});
  try {
    tarno_model model(path, TARNO_BIN_DIR);
    FAIL() << "opened";
  } catch (const std::exception& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("CALC_CONTR_DATA/Time_step holds 1 values"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("position 4"), std::string::npos) << text;
  }
}

// A new physical component stores its class sort key in Class_name, as the
// format has it; the class name the model reports is the same after a reopen.
TEST(ForeignCaseFile, ANewComponentStoresItsClassSortKeyAndKeepsItsClassName) {
  temp_case_dir dir;
  const std::string path = dir.copy_template("classes.tri");
  struct added {
    const char* type_name;
    const char* name;
    const char* sort_key;
    std::string class_name;
    std::string complete_name;
  };
  std::vector<added> items = {{"Pipe", "pipe", "PIPE", "", ""},
                              {"Control valve", "valve", "CTRLVLV", "", ""},
                              {"Fixed head", "bound", "HEADBND", "", ""}};
  {
    tarno_model model(path, TARNO_BIN_DIR);
    for (added& item : items) {
      tarno_component& component = model.add_component(item.type_name, {0.0F, 0.0F}, item.name);
      item.class_name = component.get_class_name();
      item.complete_name = component.get_complete_name_spec();
    }
    model.save_model_input();
    model.close();
  }
  {
    c_file file(path, 'r');
    const int cells = foreign_case::max_cell(file, "H_COMPONENTS");
    ASSERT_EQ(cells, static_cast<int>(items.size()));
    for (int cell = 1; cell <= cells; ++cell) {
      const std::string name = foreign_case::texts(file, "H_COMPONENTS", "Name", cell)[0];
      const std::string sort_key =
          foreign_case::texts(file, "H_COMPONENTS", "Class_sort_key", cell)[0];
      SCOPED_TRACE(name);
      EXPECT_NE(sort_key.find_first_not_of(' '), std::string::npos);
      EXPECT_EQ(foreign_case::texts(file, "H_COMPONENTS", "Class_name", cell)[0], sort_key);
    }
  }
  tarno_model reopened(path, TARNO_BIN_DIR);
  for (added& item : items) {
    SCOPED_TRACE(item.name);
    tarno_component& component = reopened.get_component(item.complete_name);
    EXPECT_EQ(component.get_class_sort_key(), item.sort_key);
    EXPECT_EQ(component.get_class_name(), item.class_name);
  }
  // Saved again unchanged and reopened: still the same.
  reopened.get_component(items[0].complete_name).set_comment("saved twice");
  reopened.save_model_input();
  reopened.close();
  tarno_model again(path, TARNO_BIN_DIR);
  for (added& item : items) {
    EXPECT_EQ(again.get_component(item.complete_name).get_class_name(), item.class_name)
        << item.name;
  }
}

}  // namespace
