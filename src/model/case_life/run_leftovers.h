#ifndef TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_
#define TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_

#include <string>

// ".<output file name>.run-": followed by the pid, '-' and a counter, the
// scratch file a run makes beside the output to read the file system's clock
// (file_stamp.h); it is removed at once.
std::string run_clock_prefix(const std::string& output_file_name);

// Removes what runs and their programs left beside output_path when they were
// killed: a program's partial output "<output>.<pid>.part", the file
// library's temporaries of it (".<output>.<pid>.part.vobex-<pid>-<n>", while
// nobody holds their lock) and the run's clock files, each only when the pid
// in its name is no live process (this process's own pid counts as gone for
// the clock files and the library's temporaries, which it never leaves while
// it writes them). An entry of a live process, or of one whose pid was reused,
// stays until that process ends. Failures are ignored: the removal only
// saves space.
void remove_abandoned_run_files(const std::string& output_path) noexcept;

#endif  // TARNO_MODEL_CASE_LIFE_RUN_LEFTOVERS_H_
