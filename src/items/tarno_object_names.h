#ifndef TARNO_ITEMS_TARNO_OBJECT_NAMES_H_
#define TARNO_ITEMS_TARNO_OBJECT_NAMES_H_

#include <string_view>

// Identity texts of the classes that carry a type tag. Each class keeps its
// own static `_object_name` initialised from one of these; they are constant
// expressions, so a constructor run from any static initialiser of the
// library already sees them (no initialisation order to care about).
namespace tarno_object_names {

inline constexpr std::string_view item = "TarnoItem Object";
inline constexpr std::string_view property = "TarnoProperty Object";
inline constexpr std::string_view table = "TarnoTable Object";
inline constexpr std::string_view model = "TarnoModel Object";
inline constexpr std::string_view engine = "TarnoEngine Object";

}  // namespace tarno_object_names

#endif  // TARNO_ITEMS_TARNO_OBJECT_NAMES_H_
