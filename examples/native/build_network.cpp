// Builds a small network in a new case with the installed libtarno, saves it,
// opens it again and prints what the case holds; then runs the steady
// computation and prints the head at both ends of the pipe.
//
// Usage: build_network BIN_DIR CASE.tri

#include <cstdio>
#include <exception>
#include <string>

#include "model/tarno_model.h"

namespace {

void build(const std::string& case_path, const std::string& bin_dir) {
  // A case path that does not exist yet becomes a new case from the template.
  tarno_model model(case_path, bin_dir);
  tarno_node& upstream = model.add_node("Hydraulic node", {0.0F, 0.0F});
  tarno_node& downstream = model.add_node("Hydraulic node", {1000.0F, 0.0F});
  tarno_component& pipe = model.add_component("Pipe", {500.0F, 0.0F}, "main");
  model.connect(pipe, 1, upstream);
  model.connect(pipe, 2, downstream);
  upstream.get_property("Elevation").set_scalar(10.0F);
  downstream.get_property("Elevation").set_scalar(4.0F);
  pipe.get_property("Length").set_scalar(1000.0F);
  pipe.get_property("Inner diameter").set_scalar(0.5F);
  model.save_model_input();
  // Destroying the model closes its files; nothing is saved implicitly.
}

void show_and_run(const std::string& case_path, const std::string& bin_dir) {
  tarno_model model(case_path, bin_dir);
  tarno_component& pipe = model.get_component("P main");
  std::printf("%s from %s to %s\n", pipe.get_complete_name_spec().c_str(),
              pipe.get_connected_node(1).get_complete_name_spec().c_str(),
              pipe.get_connected_node(2).get_complete_name_spec().c_str());
  for (const char* description : {"Length", "Inner diameter"}) {
    std::printf("  %-16s %g\n", description, pipe.get_property(description).get_scalar_float());
  }
  model.run_steady();
  std::printf("steady run (%s)\n", model.get_tarno_version().c_str());
  tarno_property& head = pipe.get_property("Head");
  // Element points run from 0 (point 1 of the pipe) to its element count.
  for (int point : {0, pipe.get_num_elements()}) {
    std::printf("  Head at element point %d: %.3f\n", point, head.get_series(point).at(0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BIN_DIR CASE.tri\n", argv[0]);
    return 2;
  }
  try {
    build(argv[2], argv[1]);
    show_and_run(argv[2], argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
  }
  return 0;
}
