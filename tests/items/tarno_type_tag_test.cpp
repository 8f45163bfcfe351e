/*
 * Checks tarno_type_tag, a constexpr 64-bit hash of a text, against values computed outside the
 * code. It also checks that property and table objects report the tag of their class identity text
 * from trn_get_hash, whether built by default, built with arguments, copied, or made during static
 * initialisation.
 */
#include "items/tarno_type_tag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "items/tarno_object_names.h"
#include "items/tarno_property.h"
#include "items/tarno_table.h"

namespace {

// Expected values computed independently (a short Python FNV-1a script).
struct tag_case {
  std::string_view text;
  std::uint64_t tag;
};

constexpr tag_case tag_cases[] = {
    {"", 14695981039346656037ULL},
    {"a", 12638187200555641996ULL},
    {"TarnoItem Object", 3988927590234868483ULL},
    {"TarnoProperty Object", 16391943687884478085ULL},
    {"TarnoTable Object", 7753021675304365124ULL},
    {"TarnoModel Object", 17640604247086136351ULL},
    {"TarnoEngine Object", 6040036146910552828ULL},
};

TEST(TarnoTypeTag, HashesMatchIndependentlyComputedValues) {
  for (const tag_case& c : tag_cases) {
    // Each text's tag must match the listed value, the empty text included.
    EXPECT_EQ(tarno_type_tag(c.text), c.tag) << c.text;
  }
}

TEST(TarnoTypeTag, IsAvailableAtCompileTime) {
  // The static_assert fails the build rather than the test if the hash cannot be evaluated at
  // compile time or differs.
  static_assert(tarno_type_tag("a") == 12638187200555641996ULL);
}

TEST(TarnoTypeTag, IdentityTextsAreTheClassTexts) {
  EXPECT_EQ(tarno_object_names::item, "TarnoItem Object");
  EXPECT_EQ(tarno_object_names::property, "TarnoProperty Object");
  EXPECT_EQ(tarno_object_names::table, "TarnoTable Object");
  EXPECT_EQ(tarno_object_names::model, "TarnoModel Object");
  EXPECT_EQ(tarno_object_names::engine, "TarnoEngine Object");
}

TEST(TarnoTypeTag, ObjectsCarryTheirClassTagThroughCopies) {
  tarno_property defaulted;
  tarno_property built(0, "Length", 'C', 'R', "HIS", "length", HIS, "L", 1.0F, 0.0F, 10.0F,
                       "NoDependency", 0, ' ', 0);
  tarno_table table;
  // 16391943687884478085 is the tag listed for "TarnoProperty Object" in tag_cases, and
  // 7753021675304365124 the one for "TarnoTable Object".
  EXPECT_EQ(defaulted.trn_get_hash(), 16391943687884478085ULL);
  EXPECT_EQ(built.trn_get_hash(), 16391943687884478085ULL);
  EXPECT_EQ(tarno_property(built).trn_get_hash(), 16391943687884478085ULL);
  EXPECT_EQ(table.trn_get_hash(), 7753021675304365124ULL);
  EXPECT_EQ(tarno_table(table).trn_get_hash(), 7753021675304365124ULL);
}

// Objects made while the library's static objects are being initialised must
// already see their identity text.
const tarno_property static_property;
// Constructors of namespace-scope objects run before main, in an order across translation units
// that the language leaves unspecified.
const tarno_table static_table;

TEST(TarnoTypeTag, ObjectsBuiltDuringStaticInitialisationAreTagged) {
  EXPECT_EQ(static_property.trn_get_hash(), 16391943687884478085ULL);
  EXPECT_EQ(static_table.trn_get_hash(), 7753021675304365124ULL);
}

}  // namespace
