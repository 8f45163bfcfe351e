#ifndef TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_
#define TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/tarno_model.h"

// Reaches the private state of a tarno_model for tests.
class tarno_model_test_peer {
 public:
  explicit tarno_model_test_peer(tarno_model& model) : m(model) {}

  auto& phys_comps() { return m.phys_comps; }
  auto& ctrl_comps() { return m.ctrl_comps; }
  auto& nodes() { return m.nodes; }
  auto& sig_lines() { return m.sig_lines; }
  auto& phys_comp_names() { return m.phys_comp_names; }
  auto& node_names() { return m.node_names; }
  auto& sig_line_keys() { return m.sig_line_keys; }
  auto& free_node_numbers() { return m.free_node_numbers; }
  auto& glob_vars() { return m.glob_vars; }
  auto& mode_options() { return m.mode_options; }
  auto& table_meta() { return m.table_meta; }
  auto& node_type_names() { return m.node_type_names; }
  vobex_file& input_file() { return m.input_file; }
  vobex_file& output_file() { return m.output_file; }
  int& next_seq_nr() { return m.next_seq_nr; }
  int& numcolumn_cell_count() { return m.numcolumn_cell_count; }
  int& species_stride() { return m.species_stride; }
  bool initialised() const { return m.initialised; }
  bool new_case() const { return m.new_case; }
  bool steady_messages_pending() const { return m.steady_messages_pending; }
  bool unsteady_messages_pending() const { return m.unsteady_messages_pending; }
  std::string unit_group() const { return m.unit_group; }
  bool tables_indexed() const { return m.tables_indexed; }

  std::string get_unique_key(std::vector<std::string> keys, char letter) {
    return m.get_unique_key(std::move(keys), letter, m.next_seq_nr);
  }
  template <typename V>
  std::string get_unique_key(std::unordered_map<std::string, V>* map, char letter) {
    return m.get_unique_key(map, letter, m.next_seq_nr);
  }
  std::string get_new_table_key(const std::string& description, tarno_table& table) {
    return m.get_new_table_key(description, table);
  }
  void save_table(tarno_table& table) { m.save_table(table); }
  void read_table(tarno_table& table) { m.read_table(table); }
  bool check_name(const std::string& name, const std::string& own_key) {
    return m.check_name(name, own_key);
  }
  bool check_name(const std::string& name) { return m.check_name(name); }
  bool glob_var_modified() { return m.glob_var_modified(); }
  static int get_key_index_array(std::vector<std::string> keys, std::string key) {
    return tarno_model::get_key_index_array(std::move(keys), std::move(key));
  }

 private:
  tarno_model& m;
};

// A fresh directory under the test temp directory, removed with its files.
class temp_case_dir {
 public:
  temp_case_dir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarno_model_XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
      std::abort();
    path_ = std::string(made) + "/";
  }
  ~temp_case_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  temp_case_dir(const temp_case_dir&) = delete;
  temp_case_dir& operator=(const temp_case_dir&) = delete;

  const std::string& path() const { return path_; }

  // A copy of the generated template case under this directory.
  std::string copy_template(const std::string& name) const {
    const std::string target = path_ + name;
    std::filesystem::copy_file(std::string(TARNO_BIN_DIR) + "untitled.tri", target);
    return target;
  }

 private:
  std::string path_;
};

#endif  // TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_
