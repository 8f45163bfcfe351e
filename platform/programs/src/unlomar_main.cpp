// unlomar.exe: the transient computation.
#include "computation_program.h"

int main(int argc, char** argv) {
  return run_computation(computation::transient, argc, argv);
}
