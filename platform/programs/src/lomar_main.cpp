// lomar.exe: the steady computation.
#include "computation_program.h"

int main(int argc, char** argv) {
  return run_computation(computation::steady, argc, argv);
}
