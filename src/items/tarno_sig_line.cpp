/*
 * Connects a signal line between two components by checking each end before storing a non-owning
 * pointer and the connection point. A control item's end needs a channel of exactly the line's
 * type. A hydraulic component takes a line as input only when its control input type matches or is
 * "both", and only at the point after its hydraulic points; it feeds a line only when the line is
 * a sensor. A failed check throws invalid_argument and leaves the earlier connection as it was.
 */
#include "items/tarno_sig_line.h"

#include <stdexcept>
#include <utility>

#include "items/tarno_component.h"

namespace {

std::invalid_argument wrong_type(const std::string& line_type, const std::string& point_type) {
  return std::invalid_argument("Cannot connect signal line of type " + line_type + " to " +
                               point_type + " connection point");
}

}  // namespace

tarno_sig_line::tarno_sig_line() : tarno_sig_line(-999, "empty") {}

tarno_sig_line::tarno_sig_line(int key, std::string name)
    : tarno_item(key, "Signal", "Signal", "Signal", std::move(name), tarno_type::signal_line,
                 "Signal line") {}

void tarno_sig_line::connect_input(tarno_component& receiver, int point) {
  if (receiver.get_item_type() == tarno_type::control) {
    std::string channel_type = receiver.get_input_channel_type(point);
    if (channel_type != signal_line_type) {
      throw wrong_type(signal_line_type, channel_type);
    }
  } else {
    std::string accepted = receiver.get_ctrl_input_type();
    if (signal_line_type != accepted && accepted != "both") {
      throw wrong_type(signal_line_type, accepted);
    }
    // A component with 4 connect points takes its control line only at point 5.
    if (point != receiver.get_number_of_connnect_points() + 1) {
      throw std::invalid_argument(
          "Can only connect signal line to control connect point of hydraulic component");
    }
  }
  input_component = &receiver;
  input_connection_point = point;
}

void tarno_sig_line::connect_output(tarno_component& sender, int point) {
  if (sender.get_item_type() == tarno_type::control) {
    std::string channel_type = sender.get_output_channel_type(point);
    if (channel_type != signal_line_type) {
      throw wrong_type(signal_line_type, channel_type);
    }
  } else if (signal_line_type != "sensor") {
    throw std::invalid_argument(
        "Can only attach a sensor to a hydraulic component connect point: " +
        sender.get_complete_name_spec() + " connection point: " + std::to_string(point));
  }
  output_component = &sender;
  output_connection_point = point;
}
