#ifndef TARNO_MODEL_CASE_LIFE_RUN_OUTPUT_H_
#define TARNO_MODEL_CASE_LIFE_RUN_OUTPUT_H_

#include <string>

// The output a run finds at the output path, set aside for the length of the
// run under ".<output file name>.kept-<pid>-<n>" beside it, with a copy of it
// in its place for the program to read (the transient program reads the
// steady output it replaces). The output set aside keeps its inode and times
// whatever happens: a run that ends takes it back or drops it, and a run that
// was killed leaves it for the next run or open of the case to put back
// (run_leftovers.h). The copy is the run's own, whose times it may set.
class previous_output {
 public:
  // Sets aside what stands at output_path (nothing when nothing does, or a
  // directory). vobex_exception naming the output when it cannot, with the
  // path as it was.
  explicit previous_output(const std::string& output_path);
  // Puts back, ignoring failures, when the run did not settle (an exception
  // on its way).
  ~previous_output();
  previous_output(const previous_output&) = delete;
  previous_output& operator=(const previous_output&) = delete;

  // The program wrote its output: the one set aside goes.
  void drop() noexcept;
  // The program wrote none: the one set aside goes back over whatever stands
  // at the path. With none set aside (a save removed the output before the
  // run), whatever stands there goes: no program of this run wrote it, and no
  // saved input of the case computed it. vobex_exception when that fails.
  void put_back();

 private:
  std::string output_path_;
  // Empty: nothing was set aside.
  std::string kept_path_;
  bool settled_ = false;
};

namespace run_output {

// ".<output file name>.kept-", followed by the pid, '-' and a counter: an
// output set aside during a run.
std::string kept_prefix(const std::string& output_file_name);
// ".<output file name>.copy-", followed by the pid, '-' and a counter: the
// copy of an output being made for a program.
std::string copy_prefix(const std::string& output_file_name);

// Removes the output file at output_path and every output that a run set
// aside beside it, of any process: none of them is of an input saved after.
// vobex_exception naming the file when one stands there and cannot be
// removed (a shared sticky directory, another user's file); the output
// removed first, so that a failure there leaves every file as it was.
void remove_outputs(const std::string& output_path);

}  // namespace run_output

#endif  // TARNO_MODEL_CASE_LIFE_RUN_OUTPUT_H_
