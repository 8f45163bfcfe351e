#ifndef TARNO_TESTS_MODEL_KEEP_INPUT_KEEP_INPUT_SUPPORT_H_
#define TARNO_TESTS_MODEL_KEEP_INPUT_KEEP_INPUT_SUPPORT_H_

// Helpers of the tests that follow a script's input through copies, single
// edits, odd names and counters, and failed saves, to the case file and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tarno_model_edit_test_support.h"
#include "../tarno_model_test_support.h"

namespace keep_input {

inline bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

// The input properties of an item that hold tables.
inline std::vector<std::string> table_inputs(tarno_item& item) {
  std::vector<std::string> names;
  for (auto& [description, property] : item) {
    const tarno_property_types type = property.get_property_type();
    if ((type == HIS || type == CIS || type == NIS) &&
        is_table_field(property.get_property_spec_inp_fld())) {
      names.push_back(description);
    }
  }
  return names;
}

// Rows of its own in every column, numbers rising so that every table check
// passes; seed tells the tables of different items apart.
inline void fill_table(tarno_table& table, float seed, int rows = 3) {
  for (const std::string& column : table.get_descriptions()) {
    if (table.is_string_column(column)) {
      std::vector<std::string> texts;
      for (int i = 0; i < rows; ++i) {
        texts.push_back("t" + std::to_string(static_cast<int>(seed)) + "_" + std::to_string(i));
      }
      table.set_string_column(column, texts);
    } else {
      std::vector<float> values;
      for (int i = 0; i < rows; ++i) {
        values.push_back(seed + static_cast<float>(i));
      }
      table.set_float_column(column, values);
    }
  }
}

inline void fill_every_table(tarno_item& item, float seed) {
  for (const std::string& description : table_inputs(item)) {
    fill_table(item.get_property(description).get_table(), seed);
    seed += 10.0F;
  }
}

// Values of every column of a table, texts and numbers, and the keys.
struct table_values {
  std::vector<std::vector<float>> numbers;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::string> keys;
};

inline table_values values_of(const tarno_table& table) {
  table_values values;
  for (const std::string& column : table.get_descriptions()) {
    const tarno_table_data& data = *table.get_table_data(column);
    values.numbers.push_back(data.float_data);
    values.texts.push_back(data.string_data);
    values.keys.push_back(data.key);
  }
  return values;
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::unique_ptr<tarno_model> open_case(const std::string& path) {
  return std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
}

using edit_test::message_of;

// A fixture with a new case open, and its reopen in a fresh model after a
// save.
class case_test : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = open_case(path);
  }

  std::unique_ptr<tarno_model> reopen() {
    model->save_model_input();
    model.reset();
    return open_case(path);
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
};

// The component of a case by its name alone.
inline tarno_component& named(tarno_model& model, const std::string& name) {
  for (tarno_component* component : model.get_all_components()) {
    if (component->get_name() == name) {
      return *component;
    }
  }
  throw std::invalid_argument("no component named " + name);
}

}  // namespace keep_input

#endif  // TARNO_TESTS_MODEL_KEEP_INPUT_KEEP_INPUT_SUPPORT_H_
