#ifndef TARNO_TOOLS_TARNODEF_BUILDER_TARNODEF_WRITER_H_
#define TARNO_TOOLS_TARNODEF_BUILDER_TARNODEF_WRITER_H_

#include <string>

#include "catalogue.h"

namespace tarnodef {

// Writes a checked catalogue as a definitions file at path (created or
// replaced): every catalogue group, and for every class all of its groups and
// count attributes, also those of empty lists. A library failure throws
// std::runtime_error with the library's text; the file may then be partial.
void write_tarnodef(const catalogue& c, const std::string& path);

}  // namespace tarnodef

#endif  // TARNO_TOOLS_TARNODEF_BUILDER_TARNODEF_WRITER_H_
