#ifndef TARNO_TESTS_MODEL_TARNO_MODEL_PIPE_TEST_SUPPORT_H_
#define TARNO_TESTS_MODEL_TARNO_MODEL_PIPE_TEST_SUPPORT_H_

// Pipes with a profile in each geometry input mode, sensors on them, and a
// snapshot of a case to show that a refused edit changed nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "tarno_model_edit_test_support.h"

namespace pipe_test {

using column = std::vector<float>;

// A path of points: (horizontal distance, height) in "l-h", absolute
// coordinates in the xyz modes; "Length" mode uses its length only.
struct geometry {
  column x, y, z;
};

// The columns a pipe in mode takes for the points of path.
inline void set_profile(tarno_component& pipe, const std::string& mode, const geometry& path,
                        float length) {
  pipe.get_property("Geometry input").set_scalar(mode);
  tarno_table& table = pipe.get_property("Profile").get_table();
  if (mode == "Length") {
    pipe.get_property("Length").set_scalar(length);
  } else if (mode == "l-h") {
    table.set_float_column("X-distance", path.x);
    table.set_float_column("Height", path.z);
  } else if (mode == "xyz") {
    table.set_float_column("X-abs", path.x);
    table.set_float_column("Y-abs", path.y);
    table.set_float_column("Z-abs", path.z);
  } else {
    const char* names[] = {"X-diff", "Y-diff", "Z-diff"};
    const column* values[] = {&path.x, &path.y, &path.z};
    for (int k = 0; k < 3; ++k) {
      column diff = *values[k];
      std::adjacent_difference(diff.begin(), diff.end(), diff.begin());
      table.set_float_column(names[k], diff);
    }
  }
  pipe.fill_profile_table();
}

inline column profile_column(tarno_component& pipe, const std::string& name) {
  return pipe.get_property("Profile").get_table().get_float_column(name);
}

inline void expect_near(const column& actual, const column& expected, float tolerance = 1e-4F) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "row " << i;
  }
}

inline float scalar(tarno_item& item, const std::string& name) {
  return item.get_property(name).get_scalar_float();
}

// Names, keys, counts, the counter, and every pipe's length and profile.
struct case_state {
  std::map<std::string, std::string> items;
  std::map<std::string, std::vector<column>> profiles;
  std::map<std::string, std::vector<std::pair<int, std::string>>> links;
  int counter = 0;
  int counts[4] = {0, 0, 0, 0};
  bool operator==(const case_state&) const = default;
};

inline case_state snapshot(tarno_model& model, tarno_model_test_peer& peer) {
  case_state state;
  for (tarno_component* component : model.get_all_components()) {
    const std::string key = component->get_key_as_string();
    state.items[key] = component->get_complete_name_spec();
    for (const auto& [point, node] : component->get_node_records()) {
      state.links[key].emplace_back(point, node->get_key_as_string());
    }
    for (const auto& [point, line] : component->get_sigline_records(false)) {
      state.links[key].emplace_back(-point, line->get_key_as_string());
    }
    if (component->is_pipe()) {
      std::vector<column> profile = component->get_property("Profile").get_table().get_float_data();
      const tarno_property& length = component->get_property("Length");
      profile.push_back({length.get_spec_status() ? length.get_scalar_float() : -1.0F});
      state.profiles[key] = profile;
    } else if (component->contains_property("Meas location")) {
      state.profiles[key] = {{scalar(*component, "Meas location")}};
    }
  }
  for (tarno_node* node : model.get_all_nodes()) {
    state.items[node->get_key_as_string()] = node->get_complete_name_spec();
    state.profiles[node->get_key_as_string()] = {{scalar(*node, "Elevation")}};
  }
  for (tarno_sig_line* line : model.get_all_signal_lines()) {
    state.items[line->get_key_as_string()] = line->get_complete_name_spec();
  }
  state.counter = peer.next_seq_nr();
  state.counts[0] = peer.num_phys_comps();
  state.counts[1] = peer.num_ctrl_comps();
  state.counts[2] = peer.num_nodes();
  state.counts[3] = peer.num_sig_lines();
  return state;
}

// The component a sensor measures, the point it measures at, and its
// "Meas location".
struct measured {
  tarno_component* component;
  int point;
  float location;
};

inline measured measured_by(tarno_component& sensor) {
  const std::vector<tarno_sig_line*> lines = sensor.get_connected_sigline(1, true);
  EXPECT_EQ(lines.size(), 1U);
  return {lines[0]->get_output_component(), lines[0]->get_output_connection_point(),
          scalar(sensor, "Meas location")};
}

// A sensor measuring pipe at point, at location when given.
inline tarno_component& sensor_on(tarno_model& model, tarno_component& pipe, int point,
                                  float location) {
  tarno_component& sensor = model.add_component("Sensor", {0.0F, 5.0F});
  model.connect(pipe, point, sensor, 1);
  sensor.get_property("Meas location").set_scalar(location);
  return sensor;
}

}  // namespace pipe_test

#endif  // TARNO_TESTS_MODEL_TARNO_MODEL_PIPE_TEST_SUPPORT_H_
