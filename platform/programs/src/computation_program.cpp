// The stand-in computation programs: arguments, test switches, output times,
// values of the simple flow model, messages and the unsteady status.
#include "computation_program.h"

#include <sys/stat.h>
#include <vobex/vobex_handle.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow_model/class_lists.h"
#include "flow_model/flow_case.h"
#include "flow_model/flow_values.h"
#include "flow_model/saved_items.h"
#include "tarno_output/output_writer.h"

namespace {

constexpr int kBadArguments = 2;
constexpr int kFailed = 1;
// More output times than this is a case no test or script means.
constexpr long kMaxOutputTimes = 1000000;

struct arguments {
  std::string input;
  std::string output;
  std::string bin_dir;
  std::string case_name;
};

// What a test asked of this program through a keyword of a component.
struct switches {
  std::optional<int> exit_code;
  std::optional<int> signal;
  bool no_output = false;
  // Key of the item to give a message, and its type.
  std::vector<std::pair<std::string, char>> messages;
};

const char* program_name(computation kind) {
  return kind == computation::steady ? "lomar" : "unlomar";
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

arguments check_arguments(int argc, char** argv) {
  if (argc != 6) {
    throw std::invalid_argument(
        "expected 5 arguments: input output bin_dir bin_dir case_name, got " +
        std::to_string(argc - 1));
  }
  arguments a{argv[1], argv[2], argv[3], argv[5]};
  if (a.bin_dir.empty() || a.bin_dir.back() != '/') {
    a.bin_dir += '/';
  }
  struct stat info {};
  if (stat(a.input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw std::invalid_argument("input file " + a.input + " is not a readable regular file");
  }
  if (a.output == a.input || same_file(a.output, a.input)) {
    throw std::invalid_argument("output path " + a.output + " names the input file");
  }
  return a;
}

// Keywords of a keyword list text: blank-separated, quoted when one holds a blank.
std::vector<std::string> split_keywords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

int switch_number(const std::string& keyword, const std::string& value) {
  try {
    std::size_t used = 0;
    int number = std::stoi(value, &used);
    if (used == value.size())
      return number;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument("test switch " + keyword + " needs a number");
}

void take_switch(const std::string& prefix, const std::string& key, const std::string& keyword,
                 switches& out) {
  if (keyword.rfind(prefix, 0) != 0) {
    return;
  }
  std::string action = keyword.substr(prefix.size());
  if (action == "no-output") {
    out.no_output = true;
  } else if (action.rfind("exit=", 0) == 0) {
    out.exit_code = switch_number(keyword, action.substr(5));
  } else if (action.rfind("signal=", 0) == 0) {
    out.signal = switch_number(keyword, action.substr(7));
  } else if (action.rfind("message=", 0) == 0 && action.size() == 9) {
    out.messages.emplace_back(key, action[8]);
  }
}

// Switches are keywords "lomar:..." or "unlomar:..." of components.
switches read_switches(computation kind, const flow_model::saved_items& saved) {
  switches out;
  const std::string prefix = std::string(program_name(kind)) + ":";
  for (const auto* items : {&saved.physical, &saved.control}) {
    for (const flow_model::saved_item& item : *items) {
      for (const std::string& keyword : split_keywords(item.keywords)) {
        take_switch(prefix, item.key, keyword, out);
      }
    }
  }
  return out;
}

// Output increments from the start to the end time, reaching a whole one
// that the quotient misses only by the rounding of the case's times.
double output_increments(const flow_model::case_times& t, double increment) {
  return (t.end - t.start) / increment + flow_model::time_rounding(t.start, t.end, increment);
}

std::vector<float> output_times(computation kind, const flow_model::case_times& t) {
  if (kind == computation::steady) {
    return {static_cast<float>(t.start)};
  }
  const double increment = t.delta_t * t.output_increment;
  if (!(increment > 0) || !std::isfinite(increment) || !std::isfinite(t.end - t.start) ||
      t.end < t.start) {
    throw std::invalid_argument(
        "the case's time step, output increment and end time give no output times");
  }
  const double count = std::floor(output_increments(t, increment)) + 1;
  if (count > kMaxOutputTimes) {
    throw std::invalid_argument("the case's time settings give more than 1000000 output times");
  }
  std::vector<float> times;
  for (long i = 0; i < static_cast<long>(count); ++i) {
    times.push_back(static_cast<float>(t.start + i * increment));
  }
  return times;
}

// Values: each row gets the flow model's value of the quantity the library
// binds to it (docs/output-file.md), so that a run and the engine agree: a
// physical component's quantity at connection point c ("Head c"), or along a
// pipe ("Head", element point position + 1), which owns every row it shares
// with a pipe's point quantities; the specification of a counted list at its
// position; a control component's channel; a node's quantity. A row of no
// quantity of the item (a description that an input or an earlier quantity
// already names) gets the formula with the row's position in place of the
// quantity: S + q + 0.1 * p + 0.01 * k + 0.001 * n with q the postfix's
// position among its class's postfixes and p the row's position + 1, so that
// it depends on the class alone, never on the other items of the case.
class row_values {
 public:
  row_values(const flow_model::flow_case& flow, const tarno_output::output_layout& layout,
             const std::string& definitions_path)
      : flow_(&flow) {
    for (std::size_t i = 0; i < flow.items().size(); ++i) {
      items_[flow.items()[i].key] = i;
    }
    flow_model::class_list_reader definitions(definitions_path);
    for (const auto& [postfix, rows] : layout.groups) {
      for (const tarno_output::output_row& row : rows) {
        auto key = std::make_pair(row.item, postfix);
        if (ordinals_.find(key) == ordinals_.end()) {
          ordinals_[key] = class_ordinal(layout, *row.item, postfix);
        }
        quantities_[&row] = quantity_of(definitions, row);
      }
    }
  }

  float operator()(const tarno_output::output_row& row, float time) const {
    const placed& at = quantities_.at(&row);
    const flow_model::item* item = at.item;
    if (item != nullptr && at.quantity >= 0) {
      return static_cast<float>(
          flow_model::value_at(*item, at.quantity, row.position + 1, time, flow_->times()));
    }
    const double s = item == nullptr ? 0.0 : item->saved_input_sum();
    const long step = flow_model::step_at(flow_->times(), time);
    return static_cast<float>(flow_model::output_value(s, ordinals_.at({row.item, row.postfix}),
                                                       row.position + 1, row.species, step));
  }

 private:
  // A row's item of the flow model and its quantity there (-1: none).
  struct placed {
    const flow_model::item* item = nullptr;
    int quantity = -1;
  };

  placed quantity_of(flow_model::class_list_reader& definitions,
                     const tarno_output::output_row& row) const {
    placed at;
    auto found = items_.find(row.item->key);
    if (found == items_.end()) {
      return at;
    }
    at.item = &flow_->items()[found->second];
    const std::string name = quantity_name(definitions, row);
    const int q = name.empty() ? -1 : at.item->find(name);
    if (q >= 0 && at.item->at(q).kind == flow_model::quantity_kind::output) {
      at.quantity = q;
    }
    return at;
  }

  static int class_ordinal(const tarno_output::output_layout& layout,
                           const tarno_output::output_item& item, const std::string& postfix) {
    const std::vector<std::string>& postfixes =
        layout.class_postfixes.at({item.kind, item.class_key});
    const auto at = std::find(postfixes.begin(), postfixes.end(), postfix);
    return 1 + static_cast<int>(at - postfixes.begin());
  }

  static std::string counted_name(const std::vector<std::string>& names, int position) {
    return position < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(position)]
                                                     : std::string();
  }

  static std::string quantity_name(flow_model::class_list_reader& definitions,
                                   const tarno_output::output_row& row) {
    const std::string& postfix = row.postfix;
    const tarno_output::output_item& of = *row.item;
    const bool series = postfix.size() == 3 && postfix.compare(1, 2, "OS") == 0;
    const bool values = postfix.size() == 3 && postfix.compare(1, 2, "OV") == 0;
    switch (of.kind) {
      case tarno_output::item_kind::control: {
        const flow_model::class_lists& lists = definitions.control(of.class_key);
        if (series || values) {
          return counted_name(series ? lists.series : lists.values, row.position);
        }
        return lists.channels == 1 ? "Output channel"
                                   : "Output channel " + std::to_string(row.position + 1);
      }
      case tarno_output::item_kind::node: {
        const flow_model::class_lists& lists = definitions.node(of.class_key);
        if (series || values) {
          return counted_name(series ? lists.series : lists.values, row.position);
        }
        return quantity_of_postfix(definitions, lists.node_quantities, postfix);
      }
      case tarno_output::item_kind::physical:
        break;
    }
    const flow_model::class_lists& lists = definitions.physical(of.class_key);
    if (series || values) {
      return counted_name(series ? lists.series : lists.values, row.position);
    }
    std::string symbols;
    for (const std::string& point : lists.point_quantities) {
      symbols += point;
    }
    std::string name = quantity_of_postfix(definitions, symbols, postfix);
    if (name == "Composition") {
      name += " " + std::to_string(row.species);
    }
    if (name.empty()) {
      return name;
    }
    // A pipe's quantity along it holds the rows it shares with the point
    // quantities: all of them with elements, and without elements the first
    // point's row, which the library binds to both. Another class's rows of
    // elements are no quantity of the model.
    if (lists.pipe && (of.elements > 0 || row.position == 0)) {
      return name;
    }
    if (of.elements > 0) {
      return std::string();
    }
    return name + " " + std::to_string(row.position + 1);
  }

  static std::string quantity_of_postfix(flow_model::class_list_reader& definitions,
                                         const std::string& symbols, const std::string& postfix) {
    for (char symbol : symbols) {
      const flow_model::global_quantity& quantity = definitions.quantity(symbol);
      if (quantity.postfix == postfix) {
        return quantity.name;
      }
    }
    return std::string();
  }

  const flow_model::flow_case* flow_;
  std::unordered_map<std::string, std::size_t> items_;
  std::map<std::pair<const tarno_output::output_item*, std::string>, int> ordinals_;
  std::unordered_map<const tarno_output::output_row*, placed> quantities_;
};

// The steady run's messages, kept by the transient run so that they stay on
// the items after it.
std::vector<tarno_output::output_message> previous_steady_messages(const std::string& output) {
  std::vector<tarno_output::output_message> messages;
  struct stat info {};
  if (stat(output.c_str(), &info) != 0) {
    return messages;
  }
  try {
    const vobex_io::handle file = vobex_io::handle::open_read(output);
    const std::string g = "STEADY_MESSAGE";
    // Texts of other widths than the writer's are another layout's.
    if (file.element("Message").width != 256 || file.element("Message_class").width != 1 ||
        file.element("Message_comp_key").width != 8) {
      return messages;
    }
    const int n = file.max_cell(g);
    const auto texts = file.texts(g, "Message", n);
    const auto classes = file.texts(g, "Message_class", n);
    const auto keys = file.texts(g, "Message_comp_key", n);
    const auto times = file.reals(g, "Time", n);
    for (int i = 0; i < n; ++i) {
      messages.push_back({texts[i], classes[i].empty() ? ' ' : classes[i][0], keys[i], times[i]});
    }
  } catch (const std::exception&) {
    // A damaged or foreign old output has no messages worth keeping.
    messages.clear();
  }
  return messages;
}

void set_unsteady_status(const std::string& input) {
  vobex_io::handle file = vobex_io::handle::open_update(input);
  const int done = 1;
  file.put("STATUS", "Status_unsteady", vobex_io::range::cells(1, 1), &done);
  file.close();
}

int compute(computation kind, const arguments& args) {
  const flow_model::saved_items saved = flow_model::read_saved_items(args.input);
  const switches asked = read_switches(kind, saved);
  if (asked.signal) {
    std::raise(*asked.signal);
  }
  if (asked.exit_code) {
    return *asked.exit_code;
  }
  if (asked.no_output) {
    return 0;
  }
  const flow_model::flow_case flow = flow_model::flow_case::load(args.input, args.bin_dir);
  const tarno_output::output_layout layout =
      tarno_output::lay_out_output(saved, args.bin_dir + "tarnodef.dat");
  tarno_output::output_run run;
  run.times = output_times(kind, flow.times());
  run.value = row_values(flow, layout, args.bin_dir + "tarnodef.dat");
  std::vector<tarno_output::output_message>& own =
      kind == computation::steady ? run.steady_messages : run.unsteady_messages;
  if (kind == computation::transient) {
    run.steady_messages = previous_steady_messages(args.output);
  }
  for (const auto& [key, type] : asked.messages) {
    own.push_back({std::string("Test message of type ") + type + " from " + program_name(kind),
                   type, key, run.times.front()});
  }
  run.version = std::string(program_name(kind)) + ".exe stand-in 1.0.0";
  tarno_output::write_output_file(layout, run, args.output);
  if (kind == computation::steady) {
    set_unsteady_status(args.input);
  }
  return 0;
}

}  // namespace

int run_computation(computation kind, int argc, char** argv) {
  arguments args;
  try {
    args = check_arguments(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s.exe: %s\n", program_name(kind), error.what());
    return kBadArguments;
  }
  try {
    return compute(kind, args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s.exe: %s\n", program_name(kind), error.what());
    return kFailed;
  }
}
