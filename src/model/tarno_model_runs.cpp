// Computation runs: the steady and the transient program of the bin directory.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "file_access/vobex_exception.h"
#include "model/case_life/file_stamp.h"
#include "model/case_life/held_case.h"
#include "model/case_life/run_leftovers.h"
#include "model/case_life/run_output.h"
#include "model/tarno_model.h"
#include "model/time_step_check.h"

namespace {

// The input file's name after its last '/', less its extension.
std::string case_name_of(const std::string& input_path) {
  std::string::size_type slash = input_path.rfind('/');
  std::string name = slash == std::string::npos ? input_path : input_path.substr(slash + 1);
  return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace

std::vector<std::string> tarno_model::run_arguments() const {
  std::string input = input_file.get_filename();
  return {input, output_file.get_filename(), bin_dir, bin_dir, case_name_of(input)};
}

void tarno_model::release_case_files() {
  // Only what is open: the file library refuses to close a closed descriptor,
  // and after a failed run both files are closed already.
  if (input_file.is_open()) {
    input_file.close();
  }
  if (output_file.is_open()) {
    output_file.close();
  }
}

void tarno_model::start_program(const std::string& program_name) {
  try {
    run_process(bin_dir + program_name, run_arguments());
  } catch (const std::exception& error) {
    throw tarno_text_exception(error.what());
  }
}

void tarno_model::run_program(const std::string& program_name) {
  const std::string output = output_file.get_filename();
  // A run or program killed part-way left its work beside the output, and
  // maybe the output it had set aside.
  remove_abandoned_run_files(output);
  // Set aside, not touched: whatever happens to this process, the output
  // found keeps its times; the program finds a copy in its place.
  previous_output previous(output);
  // Taken before the program can touch the path.
  const file_stamp before(output);
  // What the program writes into the case is this model's own; what another
  // writer saved meanwhile is not, nor the output computed from the input
  // it replaced.
  const held_case::program_run run = held->start_run(input_file.get_filename());
  std::exception_ptr failed;
  try {
    start_program(program_name);
  } catch (...) {
    failed = std::current_exception();
  }
  // Judged once: what is put back may carry any time.
  const bool written = before.written();
  try {
    held->end_run(run, input_file.get_filename());
  } catch (const vobex_exception&) {
    // Neither output belongs to the input now at the case path.
    if (written) {
      std::remove(output.c_str());
    }
    previous.drop();
    throw;
  }
  if (written) {
    previous.drop();
  } else {
    previous.put_back();
  }
  if (failed) {
    std::rethrow_exception(failed);
  }
  reopen_case_files(written);
}

void tarno_model::reopen_case_files(bool written) {
  input_file.open('u');
  // A program may end well and write nothing, or put an older output back;
  // the output it found (the steady one, for the transient program) must
  // not pass for its own. The kept error of that file, if any, still holds.
  if (!written) {
    throw vobex_exception("Error: " + output_file.get_filename() + " does not exist");
  }
  // This open's outcome replaces what was kept about the file before.
  output_error.clear();
  try {
    output_file.open('u');
  } catch (const vobex_exception& error) {
    // Kept as at load: the next reload opens it again.
    output_error = error.what();
    throw;
  }
}

void tarno_model::run_steady() {
  reclaim_case();
  // The program writes the case too: refused before it starts.
  vobex_file::check_writable(input_file.get_filename());
  if (is_modified()) {
    save_model_input();
  }
  release_case_files();
  run_program("lomar.exe");
  re_calculate_hcs();
  reload_component_indices();
  reload_output();
  load_run_messages();
}

void tarno_model::run_unsteady() {
  if (get_property("Transient mode").get_scalar_float() != 1.0f) {
    throw std::runtime_error("Model is not set to transient mode");
  }
  // Before anything runs: the program's clock would never reach the end.
  time_step_check::require_usable(*this);
  reclaim_input_file();
  vobex_file::check_writable(input_file.get_filename());
  // A save deletes the output while the stored status stays 1: without an
  // output there are no steady results to start from either.
  std::vector<int> status(1, 0);
  input_file.get_int_element("STATUS", "Status_unsteady", 1, 1, 1, status);
  bool steady_done = status[0] != 0 && vobex_file::file_exists(output_file.get_filename());
  if (!steady_done) {
    run_steady();
  }
  if (is_modified()) {
    save_model_input();
    run_steady();
  }
  load_steady_messages();
  refuse_after_steady_errors();
  release_case_files();
  run_program("unlomar.exe");
  reload_component_indices();
  reload_output();
  load_run_messages();
}

void tarno_model::refuse_after_steady_errors() {
  auto refuse = [](component_map& components) {
    for (auto& [key, component] : components) {
      for (char type : component.get_message_type()) {
        if (type == 'E' || type == 'T') {
          throw std::runtime_error("Unsteady not started there are steady errors");
        }
      }
    }
  };
  refuse(phys_comps);
  refuse(ctrl_comps);
}

void tarno_model::load_run_messages() {
  // Messages are kept per output file, not per model: each run replaces the
  // last one's, so a corrected case is no longer refused for old errors.
  for (auto* components : {&phys_comps, &ctrl_comps}) {
    for (auto& [key, component] : *components) {
      component.clear_messages();
    }
  }
  for (auto& [key, node] : nodes) {
    node.clear_messages();
  }
  steady_messages_pending = unsteady_messages_pending = true;
  load_steady_messages();
  load_unsteady_messages();
}
