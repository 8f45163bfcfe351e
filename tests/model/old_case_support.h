#ifndef TARNO_TESTS_MODEL_OLD_CASE_SUPPORT_H_
#define TARNO_TESTS_MODEL_OLD_CASE_SUPPORT_H_

// Cases as an older installation wrote them, made by our own template writer
// from a copy of the case file layout: an older layout stamp and narrower
// declared widths of Name and Tarno_version. Needs TARNO_SOURCE_DIR (the
// template and unit sources) and the library tarno_template_values.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_access/vobex_file.h"
#include "model/case_file_layout.h"
#include "tarno_model_test_support.h"
#include "template_values.h"
#include "template_writer.h"

namespace old_case {

struct layout_spec {
  std::string stamp = "2019-MAR-04 10:30";
  int name_width = 64;
  int version_width = 24;
};

// A copy of the layout table; its spans point into its own element lists.
class layout_copy {
 public:
  explicit layout_copy(const layout_spec& spec) {
    const auto groups = case_file_groups();
    elements_.reserve(groups.size());
    for (const case_group_layout& group : groups) {
      std::vector<case_element_layout>& copy =
          elements_.emplace_back(group.elements.begin(), group.elements.end());
      for (case_element_layout& element : copy) {
        if (element.name == "Name") {
          element.width = spec.name_width;
        } else if (element.name == "Tarno_version") {
          element.width = spec.version_width;
        }
      }
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
      case_group_layout group = groups[i];
      group.elements = elements_[i];
      groups_.push_back(group);
    }
  }
  std::span<const case_group_layout> groups() const { return groups_; }

 private:
  std::vector<std::vector<case_element_layout>> elements_;
  std::vector<case_group_layout> groups_;
};

inline nlohmann::ordered_json read_source(const std::string& relative) {
  std::ifstream in(std::string(TARNO_SOURCE_DIR) + relative);
  if (!in) {
    throw std::runtime_error(relative + ": cannot be read");
  }
  return nlohmann::ordered_json::parse(in);
}

// An empty case of the older layout at path (a .tri path), ready to be
// opened and filled through a tarno_model.
inline void write_empty_case(const std::string& path, const layout_spec& spec = {}) {
  std::vector<template_value> values =
      read_template_values(read_source("catalogue/template/case_settings.json"),
                           read_source("catalogue/definitions/units.json"));
  for (template_value& value : values) {
    if (value.element->name == "Date_time_trf") {
      value.texts = spec.stamp;
      value.texts.resize(static_cast<std::size_t>(value.element->width), ' ');
    }
  }
  write_template_case(path, values, layout_copy(spec).groups());
}

// A small old case that reads the definitions when it is opened: an
// obsolete pipe at a node, and a sensor and an obsolete controller joined by a
// line.
inline void write_small_case(const std::string& path) {
  write_empty_case(path);
  tarno_model m(path, TARNO_BIN_DIR);
  tarno_model_test_peer peer(m);
  tarno_component& pipe = peer.add_obsolete_component("PIPE_V1", {0, 0});
  tarno_node& node = m.add_node("Hydraulic node", {10, 0});
  m.connect(pipe, 2, node);
  pipe.get_property("Inner diameter").set_scalar(0.4F);
  tarno_component& sensor = m.add_component("Sensor", {0, 10});
  tarno_component& pid = peer.add_obsolete_component("PID_V1", {10, 10});
  m.connect(pipe, 1, sensor, 1);
  m.connect(sensor, 1, pid, 1);
  m.save_model_input();
}

// The layout date stamp of a case file (TARNO/Date_time_trf).
inline std::string layout_stamp(const std::string& path) {
  vobex_file file(path);
  file.open('r');
  std::vector<std::string> stamp(1);
  file.get_string_element("TARNO", "Date_time_trf", 1, 1, 1, 17, stamp);
  file.close();
  return stamp.front();
}

}  // namespace old_case

#endif  // TARNO_TESTS_MODEL_OLD_CASE_SUPPORT_H_
