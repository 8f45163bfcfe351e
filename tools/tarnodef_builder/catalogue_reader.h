#ifndef TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_READER_H_
#define TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_READER_H_

#include <string>
#include <vector>

#include "catalogue.h"

namespace tarnodef {

// Reads the JSON sources into one catalogue. Each source holds some of the
// top-level sections; a section given twice, an unknown section or field, a
// value of the wrong JSON type or an unknown fragment throws catalogue_error
// (a file that is not JSON names the file).
catalogue read_catalogue(const std::vector<std::string>& paths);

}  // namespace tarnodef

#endif  // TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_READER_H_
