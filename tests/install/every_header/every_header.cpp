// Every exported class from the installed headers alone; prints the bin
// directory that the package names.

#include <cstdio>

#include "engine/tarno_engine.h"
#include "file_access/vobex_exception.h"
#include "file_access/vobex_file.h"
#include "items/tarno_component.h"
#include "items/tarno_helper_functions.h"
#include "items/tarno_item.h"
#include "items/tarno_node.h"
#include "items/tarno_property.h"
#include "items/tarno_sig_line.h"
#include "items/tarno_table.h"
#include "model/tarno_model.h"

int main() {
  tarno_node node;
  tarno_sig_line line;
  tarno_property property;
  std::printf("%s|%s|%s|%s\n", TARNO_PACKAGE_BIN_DIR, node.get_key_as_string().c_str(),
              line.get_key_as_string().c_str(), property.get_description().c_str());
  return 0;
}
