// Builds a small network in a new case, saves it, opens it again and prints
// what the case holds. Usage: build_network BIN_DIR CASE.tri
#include <cstdio>
#include <exception>
#include <string>

#include "model/tarno_model.h"

namespace {

// Places two hydraulic nodes 1000 apart with a pipe at their midpoint, then sets the elevations
// and the pipe's length and inner diameter. These reach the case only through save_model_input at
// the end; show opens the case afresh, so it sees just what that call stored.
void build(const std::string& case_path, const std::string& bin_dir) {
  // A case path that does not exist yet becomes a new case from the template.
  tarno_model model(case_path, bin_dir);
  tarno_node& upstream = model.add_node("Hydraulic node", {0.0F, 0.0F});
  tarno_node& downstream = model.add_node("Hydraulic node", {1000.0F, 0.0F});
  tarno_component& pipe = model.add_component("Pipe", {500.0F, 0.0F});
  // Pipe end 1 goes to the upstream node at elevation 10, end 2 to the downstream one at 4.
  model.connect(pipe, 1, upstream);
  model.connect(pipe, 2, downstream);
  upstream.get_property("Elevation").set_scalar(10.0F);
  downstream.get_property("Elevation").set_scalar(4.0F);
  pipe.get_property("Length").set_scalar(1000.0F);
  pipe.get_property("Inner diameter").set_scalar(0.5F);
  model.save_model_input();
}

void print_value(tarno_item& item, const std::string& description) {
  tarno_property& property = item.get_property(description);
  // A property without a specified value prints "(no value)" instead of a number.
  if (property.get_spec_status()) {
    std::printf("    %-20s %g\n", description.c_str(), property.get_scalar_float());
  } else {
    std::printf("    %-20s (no value)\n", description.c_str());
  }
}

// build never sets wave speed or pipe element count, so whatever those print comes from the case
// as created.
void show(const std::string& case_path, const std::string& bin_dir) {
  tarno_model model(case_path, bin_dir);
  std::printf("case %s\n", case_path.c_str());
  for (tarno_node* node : model.get_all_nodes()) {
    std::printf("  node %s\n", node->get_complete_name_spec().c_str());
    print_value(*node, "Elevation");
  }
  for (tarno_component* component : model.get_all_components()) {
    std::printf("  component %s\n", component->get_complete_name_spec().c_str());
    for (const char* description :
         {"Length", "Inner diameter", "Wave speed", "Pipe element count"}) {
      print_value(*component, description);
    }
    std::printf("    %-20s %g\n", "area", component->get_area());
  }
}

}  // namespace

// argv[1] is the binary directory and argv[2] the case; exit code 2 means wrong usage, 1 an
// exception from build or show, 0 success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BIN_DIR CASE.tri\n", argv[0]);
    return 2;
  }
  try {
    build(argv[2], argv[1]);
    show(argv[2], argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
  }
  return 0;
}
