// Writing the output file in the row layout of lay_out_output.
#include <fcntl.h>
#include <unistd.h>
#include <vobex/vobex.h>
#include <vobex/vobex_handle.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tarno_output/output_writer.h"

namespace tarno_output {

namespace {

// Element widths the library reads; frozen with the file layout.
constexpr int key_width = 8;
constexpr int message_width = 256;
// The TARNO group's single text element is named by this two-space string.
const std::string version_element = "  ";
const std::string value_cell = "VALUE_CELL";
const std::string extreme_cell = "EXTREME_CELL";

// Lowercases each character of the postfix, for example "AB1" gives "Ndx_ab1".
std::string index_element(const std::string& postfix) {
  std::string name = "Ndx_";
  for (char c : postfix) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

// Writes of cells 1 to n of a one-valued element; none for no values.
void put_cells(vobex_io::handle& file, const std::string& group, const std::string& element,
               std::size_t cells, const void* values) {
  // Zero cells skips the call, so no empty range is ever requested from the library.
  if (cells > 0) {
    file.put(group, element, vobex_io::range::cells(1, static_cast<int>(cells)), values);
  }
}

void put_ints(vobex_io::handle& file, const std::string& group, const std::string& element,
              const std::vector<int>& values) {
  put_cells(file, group, element, values.size(), values.data());
}

void put_reals(vobex_io::handle& file, const std::string& group, const std::string& element,
               const std::vector<float>& values) {
  put_cells(file, group, element, values.size(), values.data());
}

void put_texts(vobex_io::handle& file, const std::string& group, const std::string& element,
               int width, const std::vector<std::string>& texts) {
  if (!texts.empty()) {
    file.put_texts(group, element, vobex_io::range::cells(1, static_cast<int>(texts.size())), width,
                   texts);
  }
}

// Cells (1..rows) x (1..columns), the first index fastest in values.
void put_grid(vobex_io::handle& file, const std::string& group, const std::string& element,
              int rows, int columns, const float* values) {
  // Nothing is written when either dimension is zero, for example a value grid with no output
  // times.
  if (rows > 0 && columns > 0) {
    file.put(group, element, vobex_io::range::cells(1, rows).then(columns), values);
  }
}

// First row (1-based) of each item in each group: species 1 for composition.
using first_rows = std::map<const output_item*, std::map<std::string, int>>;

// Records the 1-based position of each item's first row in each group. Rows of species 0 or 1
// qualify, and emplace keeps the earliest, so for composition the index points at species 1. For
// example, rows [A, A, B] give A:1 and B:3.
first_rows first_rows_of(const output_layout& layout) {
  first_rows first;
  for (const auto& [postfix, rows] : layout.groups) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].species <= 1) {
        first[rows[r].item].emplace(postfix, static_cast<int>(r) + 1);
      }
    }
  }
  return first;
}

const std::vector<std::string>& postfixes_of(const output_layout& layout, item_kind kind) {
  return kind == item_kind::node ? layout.node_postfixes : layout.component_postfixes;
}

void check_text(const std::string& what, const std::string& text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) {
    throw std::invalid_argument(what + " is longer than " + std::to_string(width) +
                                " characters: " + text);
  }
}

// Runs before any file is created, so rejected input leaves nothing on disk. The time count is
// capped because it is later cast to int.
void check_run(const output_layout& layout, const output_run& run) {
  check_text("version text", run.version, version_width);
  for (const auto* messages : {&run.steady_messages, &run.unsteady_messages}) {
    for (const output_message& message : *messages) {
      check_text("message", message.text, message_width);
      check_text("message item key", message.item_key, key_width);
    }
  }
  if (run.times.size() > 0x7fffffffU) {
    throw std::invalid_argument("too many output times");
  }
  bool rows = false;
  for (const auto& group : layout.groups) {
    rows = rows || !group.second.empty();
  }
  // The value callback is needed only when some group has rows and there is at least one time;
  // otherwise it is never called.
  if (rows && !run.times.empty() && !run.value) {
    throw std::invalid_argument("no value source for the output rows");
  }
}

class output_file_writer {
 public:
  output_file_writer(const output_layout& layout, const output_run& run, vobex_io::handle& file)
      : layout_(layout), run_(run), file_(file), first_(first_rows_of(layout)) {}

  // define must come first, since every later put targets a group or element it declares. After
  // that come times, values, the indexes, messages and finally the version text.
  void write() {
    define();
    file_.put_attribute("OUTPUT_TIME", "N_timesteps", static_cast<int>(run_.times.size()));
    put_reals(file_, "OUTPUT_TIME", "Value", run_.times);
    for (const auto& [postfix, rows] : layout_.groups) {
      write_values(postfix, rows);
    }
    write_index("H_COMP_INDEX", item_kind::physical, "H_comp_key");
    write_index("H_NODE_INDEX", item_kind::node, "H_node_key");
    write_control_index();
    write_messages("STEADY_MESSAGE", run_.steady_messages);
    write_messages("UNSTEADY_MESSAGE", run_.unsteady_messages);
    put_texts(file_, "TARNO", version_element, version_width, {run_.version});
  }

 private:
  void define() {
    file_.define_element(version_element, VOBEX_TYPE_TEXT, version_width);
    file_.define_cell("TARNO_CELL", {version_element});
    file_.define_group("TARNO", "TARNO_CELL", {0});
    file_.define_element("Value", VOBEX_TYPE_REAL, 0);
    file_.define_cell(value_cell, {"Value"});
    file_.define_group("OUTPUT_TIME", value_cell, {0});
    const std::vector<std::string> extremes = {"T_Value_max", "T_Value_min", "Value_max",
                                               "Value_min"};
    for (const std::string& name : extremes) {
      file_.define_element(name, VOBEX_TYPE_REAL, 0);
    }
    file_.define_cell(extreme_cell, extremes);
    for (const auto& group : layout_.groups) {
      // Every row group gets a value group and an extremes group, both over the shared cells
      // defined above.
      file_.define_group("OUTP_" + group.first, value_cell, {0, 0});
      file_.define_group("EXTR_" + group.first, extreme_cell, {0, 0});
    }
    define_index_groups();
    const std::vector<std::string> message = {"Message", "Message_class", "Message_comp_key",
                                              "Time"};
    file_.define_element("Message", VOBEX_TYPE_TEXT, message_width);
    file_.define_element("Message_class", VOBEX_TYPE_TEXT, 1);
    file_.define_element("Message_comp_key", VOBEX_TYPE_TEXT, key_width);
    file_.define_element("Time", VOBEX_TYPE_REAL, 0);
    file_.define_cell("MESSAGE_CELL", message);
    file_.define_group("STEADY_MESSAGE", "MESSAGE_CELL", {0});
    file_.define_group("UNSTEADY_MESSAGE", "MESSAGE_CELL", {0});
  }

  void define_index_groups() {
    std::vector<std::string> defined;
    // defined is shared by both calls, so an Ndx_ element used by components and by nodes is
    // declared only once.
    const auto index_cell = [&](const std::string& cell, const std::string& key,
                                const std::vector<std::string>& postfixes) {
      file_.define_element(key, VOBEX_TYPE_TEXT, key_width);
      std::vector<std::string> elements = {key};
      for (const std::string& postfix : postfixes) {
        const std::string name = index_element(postfix);
        // Components and nodes share the index elements of shared postfixes.
        if (std::find(defined.begin(), defined.end(), name) == defined.end()) {
          file_.define_element(name, VOBEX_TYPE_INTEGER, 0);
          defined.push_back(name);
        }
        elements.push_back(name);
      }
      file_.define_cell(cell, elements);
    };
    index_cell("H_COMP_NDX_CELL", "H_comp_key", postfixes_of(layout_, item_kind::physical));
    file_.define_group("H_COMP_INDEX", "H_COMP_NDX_CELL", {0});
    index_cell("H_NODE_NDX_CELL", "H_node_key", postfixes_of(layout_, item_kind::node));
    file_.define_group("H_NODE_INDEX", "H_NODE_NDX_CELL", {0});
    file_.define_element("C_comp_key", VOBEX_TYPE_TEXT, key_width);
    const std::vector<std::string> control = {"C_comp_key", "Frst_chn_ndx", "Frst_cos_ndx",
                                              "Frst_cov_ndx"};
    // Starts at 1 because C_comp_key was already defined above as a text element.
    for (std::size_t i = 1; i < control.size(); ++i) {
      file_.define_element(control[i], VOBEX_TYPE_INTEGER, 0);
    }
    file_.define_cell("C_COMP_NDX_CELL", control);
    file_.define_group("C_COMP_INDEX", "C_COMP_NDX_CELL", {0});
  }

  // Series in time-major columns (the library's real order: row index
  // fastest), with each row's extremes taken from its own series.
  void write_values(const std::string& postfix, const std::vector<output_row>& rows) {
    const std::size_t n = rows.size();
    const std::size_t times = run_.times.size();
    // N_values is written even for an empty group, before returning.
    file_.put_attribute("OUTP_" + postfix, "N_values", static_cast<int>(n));
    if (n == 0) {
      return;
    }
    // Values are laid out with the row index fastest: row r at time t goes to t*n + r. For
    // example, with n = 3, row 1 at time index 2 lands at index 7.
    std::vector<float> series(n * times);
    std::vector<float> max(n, 0.0F), min(n, 0.0F), time_of_max(n, 0.0F), time_of_min(n, 0.0F);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t t = 0; t < times; ++t) {
        const float v = run_.value(rows[r], run_.times[t]);
        series[t * n + r] = v;
        // t == 0 seeds both extremes. The strict comparisons keep the earliest time on ties. With
        // no times, the extremes stay 0 and are still written.
        if (t == 0 || v > max[r]) {
          max[r] = v;
          time_of_max[r] = run_.times[t];
        }
        if (t == 0 || v < min[r]) {
          min[r] = v;
          time_of_min[r] = run_.times[t];
        }
      }
    }
    const int rows_count = static_cast<int>(n);
    put_grid(file_, "OUTP_" + postfix, "Value", rows_count, static_cast<int>(times), series.data());
    const std::string extremes = "EXTR_" + postfix;
    put_grid(file_, extremes, "T_Value_max", rows_count, 1, time_of_max.data());
    put_grid(file_, extremes, "T_Value_min", rows_count, 1, time_of_min.data());
    put_grid(file_, extremes, "Value_max", rows_count, 1, max.data());
    put_grid(file_, extremes, "Value_min", rows_count, 1, min.data());
  }

  // Returns 0 when the item has no row in that group, for example a component whose class lacks
  // the postfix.
  int first_row(const output_item& item, const std::string& postfix) const {
    auto rows = first_.find(&item);
    if (rows == first_.end()) {
      return 0;
    }
    auto row = rows->second.find(postfix);
    return row == rows->second.end() ? 0 : row->second;
  }

  std::vector<const output_item*> items_of(item_kind kind) const {
    std::vector<const output_item*> items;
    for (const output_item& item : layout_.items) {
      if (item.kind == kind) {
        items.push_back(&item);
      }
    }
    return items;
  }

  // Writes one key per item of the kind, in layout order, and then one column of first rows per
  // postfix of that kind.
  void write_index(const std::string& group, item_kind kind, const std::string& key_element) {
    const auto items = items_of(kind);
    std::vector<std::string> keys;
    for (const output_item* item : items) {
      keys.push_back(item->key);
    }
    put_texts(file_, group, key_element, key_width, keys);
    for (const std::string& postfix : postfixes_of(layout_, kind)) {
      std::vector<int> first;
      for (const output_item* item : items) {
        first.push_back(first_row(*item, postfix));
      }
      put_ints(file_, group, index_element(postfix), first);
    }
  }

  // COS and COV match the 'C' + "OS" and 'C' + "OV" postfixes of control series and values from
  // the layout.
  void write_control_index() {
    const auto items = items_of(item_kind::control);
    std::vector<std::string> keys;
    std::vector<int> channel, cos, cov;
    for (const output_item* item : items) {
      keys.push_back(item->key);
      channel.push_back(first_row(*item, "CHANNEL"));
      cos.push_back(first_row(*item, "COS"));
      cov.push_back(first_row(*item, "COV"));
    }
    const std::string group = "C_COMP_INDEX";
    put_texts(file_, group, "C_comp_key", key_width, keys);
    put_ints(file_, group, "Frst_chn_ndx", channel);
    put_ints(file_, group, "Frst_cos_ndx", cos);
    put_ints(file_, group, "Frst_cov_ndx", cov);
  }

  void write_messages(const std::string& group, const std::vector<output_message>& messages) {
    std::vector<std::string> texts, classes, keys;
    std::vector<float> times;
    for (const output_message& message : messages) {
      texts.push_back(message.text);
      // A NUL message type is written as a single space so the one-character class cell is always
      // filled.
      classes.push_back(message.type == '\0' ? std::string(" ") : std::string(1, message.type));
      keys.push_back(message.item_key);
      times.push_back(message.time);
    }
    put_texts(file_, group, "Message", message_width, texts);
    put_texts(file_, group, "Message_class", 1, classes);
    put_texts(file_, group, "Message_comp_key", key_width, keys);
    put_reals(file_, group, "Time", times);
  }

  const output_layout& layout_;
  const output_run& run_;
  vobex_io::handle& file_;
  first_rows first_;
};

// A rename is durable once the directory holding both names is on disk.
void sync_directory(const std::string& path) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) {
    directory = ".";
  }
  // Failure to open or sync the directory is ignored; the rename has already succeeded by then.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

// Writes to a process-specific sibling file and renames it over the target, so the target is only
// ever replaced by a complete file. On any exception the partial file is removed and the exception
// rethrown, leaving an existing output untouched.
void write_output_file(const output_layout& layout, const output_run& run,
                       const std::string& output_path) {
  check_run(layout, run);
  // For example, "run.out" written by process 4242 is first built as "run.out.4242.part".
  const std::string beside = output_path + "." + std::to_string(::getpid()) + ".part";
  try {
    vobex_io::handle file = vobex_io::handle::create(beside);
    output_file_writer(layout, run, file).write();
    // Closing inside the try means an error at close also removes the partial file.
    file.close();
  } catch (...) {
    std::remove(beside.c_str());
    throw;
  }
  // A failed rename removes the partial file, and the existing output at the target keeps its old
  // content.
  if (std::rename(beside.c_str(), output_path.c_str()) != 0) {
    std::remove(beside.c_str());
    throw std::runtime_error(output_path + ": renaming the written file failed");
  }
  sync_directory(output_path);
}

void write_output_file(const std::string& case_path, const std::string& definitions_path,
                       const output_run& run, const std::string& output_path) {
  // Lays out the rows from the case and the definitions, then writes them with the checks and
  // replace-by-rename steps above.
  const output_layout layout = lay_out_output(case_path, definitions_path);
  write_output_file(layout, run, output_path);
}

}  // namespace tarno_output
