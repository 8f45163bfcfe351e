/*
 * Gives the model tests helpers to read a file's bytes, to catch a call's error message, to reach
 * the private members of a tarno_model, and to make a throwaway case directory. A
 * tarno_model_test_peer holds a reference to one model and passes each accessor or call through to
 * that model's private member, so a peer must not outlive its model. A temp_case_dir makes a
 * unique directory when it is built and deletes that directory and its files when it is destroyed.
 * Its copy_template puts a copy of the built untitled.tri inside, so each test opens its own case
 * file.
 */
#ifndef TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_
#define TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "definitions/tarno_definitions.h"
#include "model/tarno_model.h"

// The whole content of the file at path ("" when it cannot be read).
inline std::string bytes_of(const std::string& path) {
  // The file is opened in binary, so the bytes are compared exactly. When the open fails, the
  // stream reads nothing and the iterator range is empty, which gives "".
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of what act raises, "no error" when it raises nothing.
inline std::string failure_of(const std::function<void()>& act) {
  try {
    act();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

// Reaches the private state of a tarno_model for tests.
class tarno_model_test_peer {
 public:
  // The peer holds a reference, not a copy. Every accessor reads or writes the given model's own
  // state, so a change made through the peer shows in the model.
  explicit tarno_model_test_peer(tarno_model& model) : m(model) {}

  // Returning auto& keeps a reference to the member, so tests can insert, erase or reassign
  // entries in the model's maps directly.
  auto& phys_comps() { return m.phys_comps; }
  auto& ctrl_comps() { return m.ctrl_comps; }
  auto& nodes() { return m.nodes; }
  auto& sig_lines() { return m.sig_lines; }
  auto& phys_comp_names() { return m.phys_comp_names; }
  auto& node_names() { return m.node_names; }
  auto& ctrl_comp_names() { return m.ctrl_comp_names; }
  auto& sig_line_names() { return m.sig_line_names; }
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
  // These flags and unit_group are returned by value and cannot be changed through the peer;
  // new_case is changed only through set_new_case below.
  bool initialised() const { return m.initialised; }
  bool new_case() const { return m.new_case; }
  bool steady_messages_pending() const { return m.steady_messages_pending; }
  bool unsteady_messages_pending() const { return m.unsteady_messages_pending; }
  std::string unit_group() const { return m.unit_group; }
  bool tables_indexed() const { return m.tables_indexed; }

  // The model's own next_seq_nr is given as the sequence counter, so keys drawn here come from the
  // same counter as the model's own calls.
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
  // The table is always read under the fixed description "Test table".
  void read_table(tarno_table& table) { m.read_table(table, "Test table"); }
  bool check_name(const std::string& name, const std::string& own_key) {
    return m.check_name(name, own_key);
  }
  bool check_name(const std::string& name) { return m.check_name(name); }
  bool glob_var_modified() { return m.glob_var_modified(); }
  // Units, case-wide variables, modes and options.
  auto& possible_units() { return m.possible_units; }
  auto& case_units() { return m.case_units; }
  void set_new_case(bool flag) { m.new_case = flag; }
  void read_general_items() { m.read_general_items(); }
  void get_globvar_data() { m.get_globvar_data(); }
  void read_mode_and_options() { m.read_mode_and_options(); }
  int get_view_mask() const { return m.get_view_mask(); }
  void save_unit_system() { m.save_unit_system(); }
  void save_mode_and_options() { m.save_mode_and_options(); }
  void save_glob_vars() { m.save_glob_vars(); }
  void set_unit_factors() { m.set_unit_factors(); }
  bool settings_modified() const { return m.settings_modified(); }
  static int get_key_index_array(std::vector<std::string> keys, std::string key) {
    return tarno_model::get_key_index_array(std::move(keys), std::move(key));
  }
  // Loading and saving.
  auto& free_phys_numbers() { return m.free_phys_numbers; }
  auto& free_ctrl_numbers() { return m.free_ctrl_numbers; }
  auto& free_line_numbers() { return m.free_line_numbers; }
  int num_phys_comps() const { return m.num_phys_comps; }
  int num_ctrl_comps() const { return m.num_ctrl_comps; }
  int num_nodes() const { return m.num_nodes; }
  int num_sig_lines() const { return m.num_sig_lines; }
  int& species_count() { return m.species_count; }
  int get_file_version(const char* file_name, std::string& version) {
    return m.GetFileVersion(file_name, version);
  }
  static std::string format_file_version(std::uint32_t product_ms, std::uint32_t file_ms,
                                         std::uint32_t file_ls) {
    return tarno_model::format_file_version(product_ms, file_ms, file_ls);
  }
  // Editing the network.
  int& max_species() { return m.max_species; }
  void reload_component_indices() { m.reload_component_indices(); }
  tarno_sig_line& add_sigline(const std::string& type, std::vector<float> position) {
    return m.add_sigline(type, std::move(position));
  }
  // Computation runs.
  static void run_process(const std::string& program, const std::vector<std::string>& arguments) {
    tarno_model::run_process(program, arguments);
  }

  // Replacing items and upgrades. Items of obsolete classes are stored as
  // the add members store a prototype copy, the obsolete refusal skipped, as
  // an older installation wrote them.
  tarno_component& add_obsolete_component(const std::string& class_key,
                                          std::vector<float> position) {
    // A class key the definitions report as physical goes to add_physical; every other key goes to
    // add_control. Both receive the type name the definitions give for that key.
    if (m.definitions->is_phys_comp(class_key)) {
      return m.add_physical(class_key, m.definitions->get_phys_type_name(class_key), position);
    }
    return m.add_control(class_key, m.definitions->get_ctrl_type_name(class_key), position);
  }
  tarno_node& add_obsolete_node(const std::string& class_key, std::vector<float> position) {
    return m.add_node_of_class(class_key, position);
  }
  static std::vector<int> pars_date_time(std::string text) {
    return tarno_model::pars_date_time(std::move(text));
  }
  bool layout_is_older() { return m.layout_is_older(); }

  // Files of a case.
  void load_steady_messages() { m.load_steady_messages(); }
  void load_unsteady_messages() { m.load_unsteady_messages(); }

 private:
  tarno_model& m;
};

// A fresh directory under the test temp directory, removed with its files.
class temp_case_dir {
 public:
  temp_case_dir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable buffer
    // that ends in those six characters.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarno_model_XXXXXX";
    char* made = mkdtemp(pattern.data());
    // If the directory cannot be made, the whole process ends.
    if (made == nullptr)
      std::abort();
    // The trailing slash lets callers append a file name directly, as in path_ + name.
    path_ = std::string(made) + "/";
  }
  ~temp_case_dir() {
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Copying is deleted so that only one object owns the directory and removes it.
  temp_case_dir(const temp_case_dir&) = delete;
  temp_case_dir& operator=(const temp_case_dir&) = delete;

  const std::string& path() const { return path_; }

  // A copy of the generated template case under this directory.
  std::string copy_template(const std::string& name) const {
    const std::string target = path_ + name;
    // With its default options, copy_file throws when the target already exists, so each name can
    // be copied only once per directory.
    std::filesystem::copy_file(std::string(TARNO_BIN_DIR) + "untitled.tri", target);
    return target;
  }

 private:
  std::string path_;
};

#endif  // TARNO_TESTS_MODEL_TARNO_MODEL_TEST_SUPPORT_H_
