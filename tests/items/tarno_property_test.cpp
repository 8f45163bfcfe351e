/*
 * Unit tests for tarno_property on its own. They cover construction defaults, deriving the type
 * from the postfix with settype, the kind predicates per type and input field, and the minimum
 * check on scalar input. They also cover choice lists read as 1-based positions, view bits, table
 * access with its modified flag, unit factor lookup, values read from template entries, copy_data,
 * and copying. make fixes min 0, max 100 and view bits 0b1010, and the expected numbers in many
 * cases follow from those arguments.
 */
#include "items/tarno_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Non-finite values for checking how the minimum test, the specified test and choice lookup treat
// them.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

// A property as the definitions build one; min 0, max 100.
tarno_property make(tarno_property_types type, char field, float default_value,
                    std::string postfix = "HIS") {
  // Argument order as the full-construction test reads it back: index 4, description "Length"
  // (which starts the error messages), spec code 'C', input field, postfix, unit dim "length",
  // type, short name "L", default, min 0, max 100, list dependency, view bits, input type 'x' and
  // view mask 6. The type is passed apart from the postfix, so any type can pair with any postfix.
  return tarno_property(4, "Length", 'C', field, std::move(postfix), "length", type, "L",
                        default_value, 0.0F, 100.0F, "NoDependency", 0b1010, 'x', 6);
}

// Uses input field 'C' with default 0, which counts as unspecified, so a new choice has nothing
// selected; "A" and "B" sit at positions 1 and 2.
tarno_property choice(tarno_property_types type = HIS) {
  tarno_property p = make(type, 'C', 0.0F);
  p.set_list({"A", "B"});
  return p;
}

std::string runtime_message(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no exception";
}

// The default type is NOT_AVAILABLE, checked both by name and as 13. Reading the scalar is refused
// with the description in the message. settype then derives GLOQUANT from the default postfix "-".
TEST(TarnoProperty, DefaultConstructionGivesTheEmptyProperty) {
  tarno_property p;
  EXPECT_EQ(p.get_property_type(), NOT_AVAILABLE);
  EXPECT_EQ(p.get_property_type(), 13);
  EXPECT_EQ(p.get_description(), "not available");
  EXPECT_EQ(p.get_tro_postfix(), "-");
  EXPECT_EQ(p.get_unit_dim(), ".");
  EXPECT_EQ(p.get_property_spec_inp_fld(), ' ');
  EXPECT_EQ(p.get_property_spec_code(), ' ');
  EXPECT_EQ(p.get_input_type_code(), ' ');
  EXPECT_EQ(p.get_unit_factor(), 0.0F);
  EXPECT_EQ(p.get_number_of_elements(), 0);
  EXPECT_TRUE(p.is_con_point_quant());
  EXPECT_FALSE(p.get_spec_status());
  EXPECT_FALSE(p.is_modified());
  EXPECT_EQ(p.get_list_dependency(), "");
  EXPECT_EQ(runtime_message([&] { p.get_scalar_float(); }), "not available has no input yet");
  p.settype();
  EXPECT_EQ(p.get_property_type(), GLOQUANT);
}

// View bits 0b1010 read as list numbers {2, 4}, and the scalar starts at the default of 7.
TEST(TarnoProperty, FullConstructionStoresEveryArgument) {
  tarno_property p = make(CIS, 'R', 7.0F, "CIS");
  EXPECT_EQ(p.get_index(), 4);
  EXPECT_EQ(p.get_description(), "Length");
  EXPECT_EQ(p.get_property_spec_code(), 'C');
  EXPECT_EQ(p.get_property_spec_inp_fld(), 'R');
  EXPECT_EQ(p.get_tro_postfix(), "CIS");
  EXPECT_EQ(p.get_unit_dim(), "length");
  EXPECT_EQ(p.get_property_type(), CIS);
  EXPECT_EQ(p.get_short_quant_name(), "L");
  EXPECT_EQ(p.get_default_input_value(), 7.0F);
  EXPECT_EQ(p.get_min_input_value(), 0.0F);
  EXPECT_EQ(p.get_max_input_value(), 100.0F);
  EXPECT_EQ(p.get_list_dependency(), "NoDependency");
  EXPECT_EQ(p.get_view_list_numbers(), (std::vector<int>{2, 4}));
  EXPECT_EQ(p.get_input_type_code(), 'x');
  EXPECT_EQ(p.get_view_mask(), 6);
  EXPECT_EQ(p.get_scalar_float(), 7.0F);
  EXPECT_EQ(p.get_group_index(), 0);
  EXPECT_EQ(p.get_hos_index(), 0);
  EXPECT_EQ(p.get_species_number(), 0);
  EXPECT_EQ(p.get_connection_point(), 0);
  EXPECT_FALSE(p.is_modified());
}

// Whether a property starts specified depends on its input field and default. With 'R' or 'N',
// -999 means unspecified, while 0 and NaN count as specified. With 'C', 0 means unspecified, while
// -999 counts as specified.
TEST(TarnoProperty, SpecifiedFromTheDefault) {
  struct spec_case {
    char field;
    float default_value;
    bool specified;
  };
  const std::vector<spec_case> cases = {
      {'R', -999.0F, false}, {'R', 0.0F, true},    {'R', nan_value, true}, {'C', 0.0F, false},
      {'C', 2.0F, true},     {'C', -999.0F, true}, {'N', -999.0F, false},  {'I', 1.0F, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make(HIS, c.field, c.default_value).get_spec_status(), c.specified)
        << c.field << " " << c.default_value;
  }
  EXPECT_EQ(make(HIS, 'C', 2.0F).get_scalar_float(), 2.0F);
}

// settype matches the postfix exactly: lower case, a trailing space, the empty text and unknown
// texts all give GLOQUANT. set_tro_postfix alone leaves the type unchanged.
TEST(TarnoProperty, SettypeFromEveryPostfix) {
  struct postfix_case {
    const char* postfix;
    tarno_property_types type;
  };
  const std::vector<postfix_case> cases = {
      {"HIS", HIS},   {"HCS", HCS},    {"HOS", HOS},    {"HOV", HOV},      {"CIS", CIS},
      {"COS", COS},   {"COV", COV},    {"NIS", NIS},    {"NOS", NOS},      {"NOV", NOV},
      {"GLOV", GLOV}, {"MAO", MAO},    {"-", GLOQUANT}, {"his", GLOQUANT}, {"HIS ", GLOQUANT},
      {"", GLOQUANT}, {"P", GLOQUANT},
  };
  for (const auto& c : cases) {
    tarno_property p;
    p.set_tro_postfix(c.postfix);
    EXPECT_EQ(p.get_property_type(), NOT_AVAILABLE) << "set_tro_postfix re-derived the type";
    p.settype();
    EXPECT_EQ(p.get_property_type(), c.type) << c.postfix;
  }
  // Pins the enum numbering, because the traces print types as numbers and the default test
  // expects 13.
  static_assert(GLOQUANT == 0 && HIS == 1 && HCS == 2 && HOS == 3 && HOV == 4 && CIS == 5 &&
                COS == 6 && COV == 7 && NIS == 8 && NOS == 9 && NOV == 10 && GLOV == 11 &&
                MAO == 12 && NOT_AVAILABLE == 13);
}

// Examples from the table: HIS with 'N' is a table and has no scalar, while HIS with 'C' is a
// scalar and a string. GLOQUANT has a series but is not an input. HCS and NOT_AVAILABLE match no
// kind, and the output types HOS, COS and NOS are the only outputs.
TEST(TarnoProperty, KindTests) {
  struct kind_case {
    tarno_property_types type;
    char field;
    bool input, output, series, scalar, table, text, glo;
  };
  const std::vector<kind_case> cases = {
      {GLOQUANT, 'R', false, false, true, false, false, false, true},
      {HIS, 'R', true, false, false, true, false, false, false},
      {HIS, 'N', true, false, false, false, true, false, false},
      {HIS, 'C', true, false, false, true, false, true, false},
      {HCS, 'R', false, false, false, false, false, false, false},
      {HOS, 'R', false, true, true, false, false, false, false},
      {HOV, 'R', false, false, false, true, false, false, false},
      {CIS, 'S', true, false, false, false, true, true, false},
      {COS, 'R', false, true, true, false, false, false, false},
      {COV, 'I', false, false, false, true, false, false, false},
      {NIS, 'T', true, false, false, false, true, false, false},
      {NOS, 'R', false, true, true, false, false, false, false},
      {NOV, 'R', false, false, false, true, false, false, false},
      {GLOV, 'R', false, false, false, true, false, false, false},
      {MAO, ' ', false, false, false, true, false, false, false},
      {NOT_AVAILABLE, 'R', false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    tarno_property p = make(c.type, c.field, 1.0F);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " field " << c.field);
    EXPECT_EQ(p.is_input(), c.input);
    EXPECT_EQ(p.is_output(), c.output);
    EXPECT_EQ(p.has_series(), c.series);
    EXPECT_EQ(p.has_scalar(), c.scalar);
    EXPECT_EQ(p.has_table(), c.table);
    EXPECT_EQ(p.has_string(), c.text);
    EXPECT_EQ(p.is_glo_quant(), c.glo);
  }
}

// Only the input types are checked against the minimum, and only from below. A value equal to the
// default is exempt, so HIS with default -999 takes -999 and NIS with default -1 takes -1. A
// refusal leaves modified false and the spec status as it was: true unless the default was -999.
TEST(TarnoProperty, SetScalarAgainstTheMinimum) {
  struct minimum_case {
    tarno_property_types type;
    float default_value;
    float v;
    bool accepted;
  };
  const std::vector<minimum_case> cases = {
      {HIS, -999.0F, -999.0F, true},  // the default is exempt
      {HIS, -999.0F, -5.0F, false},  {CIS, 3.0F, -1.0F, false}, {NIS, -1.0F, -1.0F, true},
      {NIS, 3.0F, -0.5F, false},     {HIS, 3.0F, 0.0F, true},  // equal to the minimum
      {HIS, 3.0F, 1e30F, true},                                // no maximum check
      {HIS, 3.0F, nan_value, true},                            // NaN is not below anything
      {HOV, 3.0F, -5.0F, true},                                // only inputs are checked
      {GLOV, 3.0F, -5.0F, true},     {MAO, 3.0F, -5.0F, true},  {HCS, 3.0F, -5.0F, true},
  };
  for (const auto& c : cases) {
    tarno_property p = make(c.type, 'R', c.default_value);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " v " << c.v);
    if (c.accepted) {
      p.set_scalar(c.v);
      EXPECT_TRUE(p.get_spec_status());
      EXPECT_TRUE(p.is_modified());
      const float stored = p.get_scalar_float();
      EXPECT_TRUE(stored == c.v || (std::isnan(stored) && std::isnan(c.v)));
    } else {
      EXPECT_EQ(runtime_message([&] { p.set_scalar(c.v); }), "Length value below minimum value");
      EXPECT_FALSE(p.is_modified());
      EXPECT_EQ(p.get_spec_status(), c.default_value != -999.0F);
    }
  }
}

// The by-reference setter has no default exemption: -999 is refused even though it is the default,
// and its message does not name the property. An HOS output takes -999 without a check.
TEST(TarnoProperty, SetScalarByRefHasNoDefaultExemption) {
  tarno_property p = make(HIS, 'R', -999.0F);
  float v = -999.0F;
  EXPECT_EQ(runtime_message([&] { p.set_scalar_by_ref(v); }), "Value below minimum value");
  EXPECT_FALSE(p.get_spec_status());
  EXPECT_FALSE(p.is_modified());
  float result = 5.0F;
  p.set_scalar_by_ref(result);
  EXPECT_EQ(p.get_scalar_float(), 5.0F);
  EXPECT_TRUE(p.is_modified());
  tarno_property output = make(HOS, 'R', 0.0F, "HOS");
  output.set_scalar_by_ref(v);
  EXPECT_EQ(output.get_scalar_float(), -999.0F);
}

// Setting a choice by text stores its 1-based position: "B" becomes 2. An unknown text such as "Z"
// stores 1, the first entry. get_list_item returns "" for 0, negative numbers and numbers past the
// end.
TEST(TarnoProperty, ChoiceSelection) {
  tarno_property p = choice();
  EXPECT_FALSE(p.get_spec_status());
  EXPECT_EQ(p.get_scalar_str(), "");
  p.set_scalar("B");
  EXPECT_EQ(p.get_scalar_float(), 2.0F);
  EXPECT_EQ(p.get_scalar_str(), "B");
  EXPECT_TRUE(p.is_modified());
  p.set_scalar("Z");
  EXPECT_EQ(p.get_scalar_float(), 1.0F);
  EXPECT_EQ(p.get_scalar_str(), "A");
  EXPECT_EQ(p.get_list_item(0), "");
  EXPECT_EQ(p.get_list_item(1), "A");
  EXPECT_EQ(p.get_list_item(2), "B");
  EXPECT_EQ(p.get_list_item(3), "");
  EXPECT_EQ(p.get_list_item(-1), "");
  EXPECT_EQ(p.get_list(), (texts{"A", "B"}));
  tarno_property global = choice(GLOV);
  global.set_scalar("B");
  EXPECT_EQ(global.get_scalar_float(), 2.0F);
}

// The text setter changes nothing for HOV, MAO and HCS choices, nor for input fields 'R' and 'S'.
// Neither the spec status nor the modified flag moves.
TEST(TarnoProperty, TextSetterIgnoresNonChoiceProperties) {
  std::vector<tarno_property> ignored = {make(HOV, 'C', 0.0F), make(MAO, 'C', 0.0F),
                                         make(HCS, 'C', 0.0F), make(HIS, 'R', -999.0F),
                                         make(HIS, 'S', -999.0F)};
  for (tarno_property& p : ignored) {
    p.set_list({"A", "B"});
    p.set_scalar("B");
    EXPECT_FALSE(p.get_spec_status()) << p.get_property_type();
    EXPECT_FALSE(p.is_modified()) << p.get_property_type();
  }
}

// HOV is used so that any float can be stored. Values outside the list, and all non-finite or huge
// values, select nothing, while 2.7 still selects "B" and 0.5 selects "A".
TEST(TarnoProperty, SelectedChoiceFromAnyStoredValue) {
  struct selected_case {
    float value;
    const char* selected;
  };
  const std::vector<selected_case> cases = {
      {1.0F, "A"},      {2.0F, "B"}, {2.7F, "B"},     {3.0F, ""},
      {0.5F, "A"},      {-1.0F, ""}, {nan_value, ""}, {inf_value, ""},
      {-inf_value, ""}, {1e30F, ""}, {-1e30F, ""},    {4294967296.0F, ""},
  };
  for (const auto& c : cases) {
    tarno_property p = choice(HOV);  // HOV: no minimum check
    p.set_scalar(c.value);
    EXPECT_EQ(p.get_selected_item(), c.selected) << c.value;
  }
  tarno_property none = choice(HOV);
  none.set_scalar(0.0F);
  EXPECT_EQ(none.get_selected_item(), "");
  none.set_scalar(0.5F);
  EXPECT_EQ(none.get_scalar_str(), "A");
  // Emptying the list leaves the stored value in place, but it no longer names any text.
  none.set_list({});
  EXPECT_EQ(none.get_scalar_str(), "");
}

// Bit k, counting from 0, gives list number k + 1, so the sign bit of a 32-bit int gives 32.
TEST(TarnoProperty, ViewListNumbers) {
  struct bits_case {
    int bits;
    std::vector<int> numbers;
  };
  const std::vector<bits_case> cases = {
      {0, {}}, {0b1010, {2, 4}}, {1, {1}}, {static_cast<int>(0x80000001U), {1, 32}}};
  for (const auto& c : cases) {
    tarno_property p(0, "d", ' ', 'R', "HIS", "", HIS, "", 0, 0, 0, "", c.bits, ' ', 0);
    EXPECT_EQ(p.get_view_list_numbers(), c.numbers) << c.bits;
  }
}

// get_table refuses for a non-table kind. Writing a column marks the property modified, and
// set_modified(false) clears both the table's flag and the property's. After true then false, the
// property ends unmodified.
TEST(TarnoProperty, TableAccessAndModifiedFlags) {
  tarno_property scalar = make(HIS, 'R', 1.0F);
  EXPECT_EQ(runtime_message([&] { scalar.get_table(); }), "Length is not a table");
  tarno_property table_kind = make(HIS, 'N', -999.0F);
  tarno_table& table = table_kind.get_table();
  table.add_column("v", "", "Unrefrnc", 'N', 4, 0, "", 'C');
  EXPECT_FALSE(table_kind.is_modified());
  table.set_float_column("v", {1.0F});
  EXPECT_TRUE(table_kind.is_modified());
  table_kind.set_modified(false);
  EXPECT_FALSE(table.is_modified());
  EXPECT_FALSE(table_kind.is_modified());
  table.set_float_column("v", {2.0F});
  EXPECT_TRUE(table_kind.is_modified());
  table_kind.set_modified(true);
  table_kind.set_modified(false);
  EXPECT_FALSE(table_kind.is_modified());
}

// The factor is looked up through the property's unit dim, "length". No selection, or a selection
// for another dimension only, gives 1. A known unit gives its factor, and an unknown unit gives 0.
// A dimension absent from the table gives 0 even when a unit is selected for it.
TEST(TarnoProperty, UnitFactorOfTheSelectedUnit) {
  const tarno_property::unit_table units = {{"length", {{"m", 1.0F}, {"ft", 0.3048F}}}};
  struct unit_case {
    tarno_property::unit_selection selected;
    float factor;
  };
  const std::vector<unit_case> cases = {
      {{}, 1.0F},
      {{{"time", "s"}}, 1.0F},
      {{{"length", "ft"}}, 0.3048F},
      {{{"length", "mile"}}, 0.0F},
  };
  for (const auto& c : cases) {
    tarno_property p = make(HIS, 'R', 1.0F);
    p.set_unit_factor(units, c.selected);
    EXPECT_EQ(p.get_unit_factor(), c.factor);
  }
  tarno_property unknown_dim = make(HIS, 'R', 1.0F);
  unknown_dim.set_unit_dim("pressure");
  unknown_dim.set_unit_factor(units, {{"pressure", "bar"}});
  EXPECT_EQ(unknown_dim.get_unit_factor(), 0.0F);
}

// Builds a template entry keyed "Length", the description make uses, carrying the given value
// text.
std::pair<const std::string, tarno_prop_template> entry(std::string value) {
  return {"Length", tarno_prop_template{std::move(value), {{"1", "2"}}}};
}

// Surrounding spaces are accepted, so " 12.5 " stores 12.5.
TEST(TarnoProperty, TemplateValuesAreReadAsFloats) {
  tarno_property p = make(HIS, 'R', 1.0F);
  p.set_value_from_template(entry(" 12.5 "));
  EXPECT_EQ(p.get_scalar_float(), 12.5F);
  EXPECT_TRUE(p.is_modified());

  // A text that is not wholly a number is no number, whatever its first
  // digits read: reported and skipped.
  for (const char* text : {"abc", " 12.5abc", "0,005", "2,2e9"}) {
    tarno_property skipped = make(HIS, 'R', 1.0F);
    testing::internal::CaptureStdout();
    skipped.set_value_from_template(entry(text));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid stof argument") << text;
    EXPECT_EQ(skipped.get_scalar_float(), 1.0F) << text;
    EXPECT_FALSE(skipped.is_modified()) << text;
  }

  // A number outside float range escapes as std::out_of_range and leaves the value at 1. A valid
  // number below the minimum throws just as set_scalar does.
  tarno_property huge = make(HIS, 'R', 1.0F);
  EXPECT_THROW(huge.set_value_from_template(entry("1e39")), std::out_of_range);
  EXPECT_EQ(huge.get_scalar_float(), 1.0F);
  EXPECT_EQ(runtime_message([&] { huge.set_value_from_template(entry("-3")); }),
            "Length value below minimum value");
}

// Table kinds, HCS, HOS and NOT_AVAILABLE ignore template values, and so does an empty text. A
// choice reads the text as a choice name, so "2" falls back to the first entry, as an unknown text
// does.
TEST(TarnoProperty, TemplateValuesSkipNonScalarKindsAndEmptyTexts) {
  std::vector<tarno_property> untouched = {make(HIS, 'N', 1.0F), make(HCS, 'R', 1.0F),
                                           make(HOS, 'R', 1.0F), make(NOT_AVAILABLE, 'R', 1.0F)};
  for (tarno_property& p : untouched) {
    p.set_value_from_template(entry("5"));
    EXPECT_FALSE(p.is_modified()) << p.get_property_type();
  }
  tarno_property empty_text = make(HIS, 'R', 1.0F);
  empty_text.set_value_from_template(entry(""));
  EXPECT_FALSE(empty_text.is_modified());
  tarno_property selection = choice();
  selection.set_value_from_template(entry("B"));
  EXPECT_EQ(selection.get_scalar_float(), 2.0F);
  selection.set_value_from_template(entry("2"));
  EXPECT_EQ(selection.get_scalar_float(), 1.0F);  // "2" is not a choice text
}

// Copying a scalar value takes 42 over.
TEST(TarnoProperty, CopyDataTakesValueChoiceOrSharedColumns) {
  tarno_property scalar = make(HIS, 'R', 1.0F);
  scalar.copy_data(make(HIS, 'R', 42.0F));
  EXPECT_EQ(scalar.get_scalar_float(), 42.0F);

  // A calculated choice has no scalar: the value, then the text are copied, so
  // the text decides where the lists differ.
  tarno_property target = choice(HIS);
  target.set_list({"B", "A"});
  tarno_property source = choice(HCS);
  source.set_scalar(2.0F);
  target.copy_data(source);
  EXPECT_EQ(target.get_scalar_float(), 1.0F);
  EXPECT_EQ(target.get_scalar_str(), "B");

  // Column data is copied for both float ('T') and string ('S') tables, and the target is marked
  // modified.
  tarno_property table_target = make(HIS, 'T', -999.0F);
  table_target.get_table().add_column("x", "", "Unrefrnc", 'T', 4, 0, "", 'C');
  table_target.get_table().add_column("y", "", "Unrefrnc", 'T', 4, 1, "", 'C');
  tarno_property table_source = table_target;
  table_source.get_table().set_float_column("y", {3.0F});
  table_target.copy_data(table_source);
  EXPECT_EQ(table_target.get_table().get_float_column("y"), std::vector<float>{3.0F});
  EXPECT_TRUE(table_target.is_modified());

  tarno_property text_target = make(HIS, 'S', -999.0F);
  text_target.get_table().add_column("names", "", "Unrefrnc", 'S', 5, 0, "", 'C');
  tarno_property text_source = text_target;
  text_source.get_table().set_string_column("names", {"a", "b"});
  text_target.copy_data(text_source);
  EXPECT_EQ(text_target.get_table().get_string_column("names"),
            (std::vector<std::string>{"a", "b"}));

  // An unspecified source is refused with "has no input yet" and the target keeps 42. A source
  // value of -5 fails the target's minimum check.
  tarno_property unspecified_source = make(HIS, 'R', -999.0F);
  EXPECT_EQ(runtime_message([&] { scalar.copy_data(unspecified_source); }),
            "Length has no input yet");
  EXPECT_EQ(scalar.get_scalar_float(), 42.0F);
  EXPECT_EQ(runtime_message([&] { scalar.copy_data(make(HIS, 'R', -5.0F)); }),
            "Length value below minimum value");
}

// A copy gets its own table, list and description: editing them leaves the original untouched. The
// hash of the two stays equal after these edits.
TEST(TarnoProperty, CopiesOwnTheirTableAndChoices) {
  tarno_property original = make(HIS, 'N', -999.0F);
  original.get_table().add_column("v", "", "Unrefrnc", 'N', 4, 0, "", 'C');
  original.set_list({"A"});
  tarno_property copy = original;
  copy.get_table().set_float_column("v", {9.0F});
  copy.set_list({"Z"});
  copy.set_description("Other");
  EXPECT_FALSE(original.get_table().has_data());
  EXPECT_EQ(original.get_list(), texts{"A"});
  EXPECT_EQ(original.get_description(), "Length");
  EXPECT_EQ(copy.trn_get_hash(), original.trn_get_hash());
}

// None of these setters marks the property modified. set_spec_status(false) makes reading the
// scalar refuse, with the new description in the message.
TEST(TarnoProperty, PlainSettersTouchOnlyTheirField) {
  tarno_property p = make(HIS, 'R', 1.0F);
  p.set_description("Renamed");
  p.set_index(9);
  p.set_group_index(8);
  p.set_hos_index(7);
  p.set_property_spec_inp_fld('I');
  p.set_unit_factor(2.5F);
  p.set_unit_dim("time");
  p.set_species_number(3);
  p.set_connection_point(2);
  p.set_con_point_quant(false);
  p.set_spec_status(false);
  EXPECT_FALSE(p.is_modified());
  EXPECT_EQ(p.get_description(), "Renamed");
  EXPECT_EQ(p.get_index(), 9);
  EXPECT_EQ(p.get_group_index(), 8);
  EXPECT_EQ(p.get_hos_index(), 7);
  EXPECT_EQ(p.get_property_spec_inp_fld(), 'I');
  EXPECT_EQ(p.get_unit_factor(), 2.5F);
  EXPECT_EQ(p.get_unit_dim(), "time");
  EXPECT_EQ(p.get_species_number(), 3);
  EXPECT_EQ(p.get_connection_point(), 2);
  EXPECT_FALSE(p.is_con_point_quant());
  EXPECT_EQ(runtime_message([&] { p.get_scalar_float(); }), "Renamed has no input yet");
}

}  // namespace
