#ifndef TARNO_ITEMS_TARNO_HELPER_FUNCTIONS_H_
#define TARNO_ITEMS_TARNO_HELPER_FUNCTIONS_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "items/tarno_prop_template.h"

// Reader of property template files. No data; both members are static.
class tarno_helper_functions {
 public:
  tarno_helper_functions& operator=(const tarno_helper_functions&) { return *this; }

  // Reads the tab-separated template file: scalar lines "key<TAB>value" and
  // table blocks opened by a first field ending in "TABLE" ("Key:TABLE" names
  // the entry Key) and closed by "END_TABLE". The first entry made under a key
  // wins; a table left open makes no entry. Empty lines and scalar lines
  // without a value are skipped. A carriage return before the line feed is
  // dropped. No such path: invalid_argument "<file name> does not exit"; a NUL
  // in the path or an entry that is not a regular file (a FIFO, a device):
  // invalid_argument; a line over 1 MiB: runtime_error naming file and line.
  // A file that cannot be opened gives an empty map, a read error the entries
  // so far.
  static std::unordered_map<std::string, tarno_prop_template> load_template(
      const std::string& file_name);

  // getline-style pieces: "" gives none, a trailing separator adds no empty
  // piece, two separators in a row give an empty one. Nothing is trimmed.
  static std::vector<std::string> split(const std::string& text, char separator);
};

#endif  // TARNO_ITEMS_TARNO_HELPER_FUNCTIONS_H_
