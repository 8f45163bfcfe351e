#ifndef TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_CHECKER_H_
#define TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_CHECKER_H_

#include "catalogue.h"

namespace tarnodef {

// Largest number of species of a case; the database makes one composition
// quantity per species, and the checker needs their names.
constexpr int max_species = 20;

// Checks every rule that the definitions file and its readers rely on (widths,
// limits, codes, references, descriptions); throws catalogue_error naming the
// class and field of the first rule broken. Nothing is written before this
// passes.
void check_catalogue(const catalogue& c);

}  // namespace tarnodef

#endif  // TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_CHECKER_H_
