#ifndef TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_
#define TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_

#include <string>

// ".<output file name>.run-": followed by the pid, '-' and a counter, the
// scratch file a run makes beside the output to read the file system's clock
// (file_stamp.h); it is removed at once.
std::string run_clock_prefix(const std::string& output_file_name);

// Clears up what runs and their programs left beside output_path when they
// were killed: a program's partial output "<output>.<pid>.part", the file
// library's temporaries of it (".<output>.<pid>.part.vobex-<pid>-<n>", while
// nobody holds their lock), the run's clock files and copies of the output
// being made go; an output a run set aside (run_output.h) goes back to the
// output path, over whatever the killed run's program left there. Each only
// when the pid in its name is no live process (this process's own pid counts
// as gone for all but the program's partial output: the process never leaves
// the others while it works on them, and a model of the process holds its
// case alone). An entry of a live process, or of one whose pid was reused,
// stays until that process ends. Failures are ignored: what is left stays for
// the next run or open.
void remove_abandoned_run_files(const std::string& output_path) noexcept;

#endif  // TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_
