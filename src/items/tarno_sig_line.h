#ifndef TARNO_ITEMS_TARNO_SIG_LINE_H_
#define TARNO_ITEMS_TARNO_SIG_LINE_H_

#include <string>
#include <vector>

#include "items/tarno_item.h"

class tarno_component;

// A control signal line: a directed edge from its output (sending) end to its
// input (receiving) end, carrying one signal type ("sensor" for a line that
// comes from a sensor). The ends are non-owning pointers to components of the
// same case. Connecting an end checks the type rules before anything is
// stored, sets only the line's own end and marks nothing modified; the case
// model records the line at the components.
class tarno_sig_line : public tarno_item {
 public:
  // Key -999, name "empty".
  tarno_sig_line();
  tarno_sig_line(int key, std::string name);
  tarno_sig_line(const tarno_sig_line&) = default;
  tarno_sig_line(tarno_sig_line&&) = default;
  tarno_sig_line& operator=(const tarno_sig_line&) = default;
  tarno_sig_line& operator=(tarno_sig_line&&) = default;
  ~tarno_sig_line() override = default;

  std::string get_signal_line_type() const { return signal_line_type; }
  void set_signal_line_type(std::string type) { signal_line_type = std::move(type); }
  tarno_component* get_input_component() const { return input_component; }
  tarno_component* get_output_component() const { return output_component; }
  int get_input_connection_point() const { return input_connection_point; }
  int get_output_connection_point() const { return output_connection_point; }
  std::vector<int> get_con_points() const { return con_points; }
  void set_con_point(std::vector<int> points) { con_points = std::move(points); }

  // Receiving end: a control component's input channel of the same type, or
  // the control connection point of a physical component whose control input
  // type matches (or is "both"). invalid_argument otherwise.
  void connect_input(tarno_component& receiver, int point);
  // Sending end: a control component's output channel of the same type, or
  // any point of a physical component for a "sensor" line.
  void connect_output(tarno_component& sender, int point);

 private:
  std::vector<int> con_points;
  std::string signal_line_type;
  tarno_component* input_component = nullptr;
  tarno_component* output_component = nullptr;
  int input_connection_point = 0;
  int output_connection_point = 0;
};

#endif  // TARNO_ITEMS_TARNO_SIG_LINE_H_
