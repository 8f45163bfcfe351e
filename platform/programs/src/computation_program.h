#ifndef TARNO_PROGRAMS_COMPUTATION_PROGRAM_H_
#define TARNO_PROGRAMS_COMPUTATION_PROGRAM_H_

// The stand-in computation programs (docs/programs.md): both take the input
// path, the output path, the bin directory twice and the case name, and write
// a complete output file from the simple flow model of the saved case.
enum class computation { steady, transient };

// The program's exit code: 0 on success; 2 for bad arguments, 1 for a case
// or definitions file that cannot be read or an output that cannot be
// written (a message on standard error, no output file, input unchanged).
int run_computation(computation kind, int argc, char** argv);

#endif  // TARNO_PROGRAMS_COMPUTATION_PROGRAM_H_
