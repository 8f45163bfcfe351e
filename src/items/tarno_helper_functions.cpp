#include "items/tarno_helper_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "file_access/path_checks.h"

namespace {

using template_map = std::unordered_map<std::string, tarno_prop_template>;

constexpr std::string_view table_suffix = "TABLE";
constexpr std::string_view table_end = "END_TABLE";
// Far beyond any table row; bounds what a file without line feeds can take.
constexpr std::size_t max_template_line = std::size_t{1} << 20;

bool opens_table(const std::string& field) {
  return field.size() >= table_suffix.size() &&
         field.compare(field.size() - table_suffix.size(), table_suffix.size(), table_suffix) == 0;
}

// State of one pass over a template file.
struct template_reader {
  template_map result;
  std::string table_key;
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;

  void close_table() {
    // Outside a table this still makes an entry under the last key, with no rows.
    result.emplace(table_key, tarno_prop_template{std::string(), std::move(rows)});
    rows.clear();
    in_table = false;
  }

  void open_table(const std::string& field) {
    table_key = field.substr(0, field.find(':'));
    in_table = true;
  }

  void read_line(std::vector<std::string> fields) {
    if (fields.empty()) {
      return;
    }
    if (fields.front() == table_end) {
      close_table();
    } else if (opens_table(fields.front())) {
      open_table(fields.front());
    } else if (in_table) {
      rows.push_back(std::move(fields));
    } else if (fields.size() >= 2) {
      result.emplace(std::move(fields[0]), tarno_prop_template{std::move(fields[1]), {}});
    }
  }
};

struct file_closer {
  int fd;
  ~file_closer() { ::close(fd); }
};

// Hands each line (without its line feed) to take; a last line without one
// too. A line longer than max_template_line stops the reading with
// runtime_error naming the file and the line. A read error ends the reading.
template <typename Take>
void read_lines(int fd, const std::string& file_name, Take take) {
  std::string line;
  std::size_t number = 1;
  std::vector<char> chunk(1 << 16);
  auto add = [&](const char* data, std::size_t size) {
    if (line.size() + size > max_template_line) {
      throw std::runtime_error("Line " + std::to_string(number) + " of template file " + file_name +
                               " is longer than " + std::to_string(max_template_line) +
                               " characters");
    }
    line.append(data, size);
  };
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    const char* at = chunk.data();
    const char* end = at + got;
    while (const char* feed = static_cast<const char*>(std::memchr(at, '\n', end - at))) {
      add(at, feed - at);
      take(line);
      line.clear();
      ++number;
      at = feed + 1;
    }
    add(at, end - at);
  }
  if (!line.empty()) {
    take(line);
  }
}

}  // namespace

std::unordered_map<std::string, tarno_prop_template> tarno_helper_functions::load_template(
    const std::string& file_name) {
  path_checks::refuse_nul(file_name, "Template file path");
  std::error_code error;
  if (!std::filesystem::exists(file_name, error)) {
    throw std::invalid_argument(file_name + " does not exit");
  }
  // Checked before the open: opening a device or FIFO may wait or act.
  if (const std::string why = path_checks::unusable_entry(file_name); !why.empty()) {
    throw std::invalid_argument(file_name + " " + why);
  }
  template_reader reader;
  // Non-blocking, so that a FIFO put in place after the check cannot hold us.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return {};
  }
  const file_closer closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw std::invalid_argument(file_name + " is not a regular file");
  }
  read_lines(fd, file_name, [&reader](std::string& line) {
    // Files written on Windows keep their CR before the LF.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    reader.read_line(split(line, '\t'));
  });
  return std::move(reader.result);
}

std::vector<std::string> tarno_helper_functions::split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}
