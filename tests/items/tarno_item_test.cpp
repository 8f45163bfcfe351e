/*
 * Tests tarno_item directly, filling its property map through operator[] with properties from the
 * input and output helpers instead of from class definitions. input() fixes everything except the
 * default, dependency, view bits, view mask and input type, so each test sets only what it
 * examines. Most tests change something, then check both the result and whether the item's
 * modified flag was raised, after clearing it with reset_modified where needed.
 */
#include "items/tarno_item.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "items/tarno_type_tag.h"

namespace {

// -999, the default value input() gives unless a test passes one.
constexpr float none = -999.0F;

// The arguments are passed in the order of the tarno_property constructor. The range is fixed at 0
// to 100 and the dependency defaults to "NoDependency".
tarno_property input(const std::string& description, tarno_property_types type = HIS,
                     char field = 'R', float default_value = none,
                     const std::string& dependency = "NoDependency", int view_list_bits = 0,
                     int view_mask = 1, char input_type = ' ') {
  return tarno_property(0, description, 'C', field, "HIS", "length", type, "X", default_value, 0.0F,
                        100.0F, dependency, view_list_bits, input_type, view_mask);
}

// Makes a result property of the given type, with an empty dependency and zero range.
tarno_property output(const std::string& description, tarno_property_types type) {
  return tarno_property(0, description, '0', 'R', "HOS", "length", type, "X", 0.0F, 0.0F, 0.0F, "",
                        0, ' ', 0);
}

// Adds one column named after the given text, using the property's own input field, so
// set_float_column below has that column to fill.
void add_column(tarno_property& property, const std::string& column) {
  property.get_table().add_column(column, "length", "Unrefrnc",
                                  property.get_property_spec_inp_fld(), 0, 0, column, 'C');
}

// Key 42, short name P and name p1, so its complete name spec is "P p1" and its key text
// "H0000042".
tarno_item physical_item() {
  return tarno_item(42, "Pipe", "PIPE", "P", "p1", tarno_type::physical, "Pipe");
}

std::string text_of(std::size_t length) {
  return std::string(length, 'a');
}

// Returns what() of the expected exception type, or "<no exception>" so that a missing throw shows
// up as a mismatch; other exception types pass through and fail the test.
template <typename Exception>
std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.what();
  }
  return "<no exception>";
}

// One row per setter. message_has_text says whether the refusal appends the refused text to the
// fixed message.
struct text_limit {
  const char* setter;
  std::function<void(tarno_item&, std::string)> set;
  std::function<std::string(const tarno_item&)> get;
  std::size_t limit;
  bool message_has_text;
  std::string message;
};

// For each setter, limit characters are accepted and mark the item modified. limit + 1 characters
// (129 for set_name) throw length_error and leave both the value and the cleared flag unchanged.
TEST(TarnoItemTest, TextLimitsAcceptTheLimitAndRefuseOneMoreWithoutChange) {
  const std::vector<text_limit> limits = {
      {"set_name", &tarno_item::set_name, &tarno_item::get_name, 128, true,
       "String is longer than 128 characters: "},
      {"set_comment", &tarno_item::set_comment, &tarno_item::get_comment, 50, true,
       "Comment is longer than 50 characters: "},
      {"set_user_name", &tarno_item::set_user_name, &tarno_item::get_user_name, 24, true,
       "String is longer than 24 characters: "},
      {"set_date_mod", &tarno_item::set_date_mod, &tarno_item::get_date_mod, 17, false,
       "String is longer than 17 characters"},
      {"set_model_name", &tarno_item::set_model_name, &tarno_item::get_model_name, 24, false,
       "String is longer than 24 characters"},
      {"set_ref_id", &tarno_item::set_ref_id, &tarno_item::get_ref_id, 120, false,
       "String is longer than 120 characters"},
  };
  for (const text_limit& limit : limits) {
    SCOPED_TRACE(limit.setter);
    tarno_item item = physical_item();
    limit.set(item, text_of(limit.limit));
    EXPECT_EQ(limit.get(item), text_of(limit.limit));
    EXPECT_TRUE(item.is_modified());

    item.reset_modified();
    const std::string too_long = std::string(limit.limit + 1, 'b');
    const std::string expected = limit.message + (limit.message_has_text ? too_long : "");
    EXPECT_EQ(message_of<std::length_error>([&] { limit.set(item, too_long); }), expected);
    EXPECT_EQ(limit.get(item), text_of(limit.limit));
    EXPECT_FALSE(item.is_modified());
  }
}

// Trailing blanks and NULs are stripped, but leading and inner blanks are kept. "pipe \0 " is
// built with length 7 so that its NUL survives. The stripped name is what the complete name spec
// shows, and all blanks leave an empty name.
TEST(TarnoItemTest, NamesAreHeldAsTheCaseFileGivesThemBack) {
  struct name_case {
    std::string given;
    std::string held;
  };
  const name_case cases[] = {
      {"pipe ", "pipe"},
      {"pipe   ", "pipe"},
      {std::string("pipe \0 ", 7), "pipe"},
      {" lead", " lead"},
      {"two words", "two words"},
      {"   ", ""},
      {std::string(127, 'a') + " ", std::string(127, 'a')},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.given);
    tarno_item item = physical_item();
    item.reset_modified();
    item.set_name(c.given);
    EXPECT_EQ(item.get_name(), c.held);
    EXPECT_EQ(item.get_complete_name_spec(), "P " + c.held);
    EXPECT_TRUE(item.is_modified());
  }
  // The limit counts the text given, blanks included.
  tarno_item item = physical_item();
  const std::string padded = std::string(128, 'a') + " ";
  // 129 characters are refused even though stripping would leave 128; the name stays "p1".
  EXPECT_EQ(message_of<std::length_error>([&] { item.set_name(padded); }),
            "String is longer than 128 characters: " + padded);
  EXPECT_EQ(item.get_name(), "p1");
}

// Kind is checked before text: a control asked for a model name and a non-pipe asked for a
// material name throw runtime_error even with harmless text, and neither is marked modified.
TEST(TarnoItemTest, KindRefusalsComeBeforeTextChecks) {
  tarno_item control(3, "PID", "PIDCTRL", "PID", "c1", tarno_type::control, "PID controller");
  EXPECT_EQ(message_of<std::runtime_error>([&] { control.set_model_name(""); }),
            "Only physical components have a model name field");
  tarno_item item = physical_item();
  EXPECT_EQ(message_of<std::runtime_error>([&] { item.set_material_name("steel"); }),
            "P p1 is not a pipe");
  EXPECT_FALSE(control.is_modified());
  EXPECT_FALSE(item.is_modified());
}

// One letter by kind and the key zero-padded to seven digits. 12345678 has eight digits and gets
// no padding, -999 gives "Unrefrnc", and kind 9, outside the named ones, gives X.
TEST(TarnoItemTest, KeyTexts) {
  struct key_case {
    tarno_type kind;
    int key;
    const char* expected;
  };
  const key_case cases[] = {
      {tarno_type::physical, 42, "H0000042"},      {tarno_type::control, 0, "C0000000"},
      {tarno_type::node, 7, "N0000007"},           {tarno_type::signal_line, 12345678, "S12345678"},
      {tarno_type::physical, 1234567, "H1234567"}, {tarno_type::node, -999, "Unrefrnc"},
      {static_cast<tarno_type>(9), 5, "X0000005"},
  };
  for (const key_case& c : cases) {
    tarno_item item(c.key, "c", "K", "P", "n", c.kind, "t");
    EXPECT_EQ(item.get_key_as_string(), c.expected);
  }
}

// The definition form has no key and no name, so the spec keeps the trailing blank after P. The
// position is two zeros and no species count is attached.
TEST(TarnoItemTest, DefinitionFormIsUnreferencedAndUnnamed) {
  tarno_item prototype("PIPE", "P", tarno_type::physical, "mask", "PIPE2", "Pipe");
  EXPECT_EQ(prototype.get_key_as_string(), "Unrefrnc");
  EXPECT_EQ(prototype.get_complete_name_spec(), "P ");
  EXPECT_EQ(prototype.get_default_mask(), "mask");
  EXPECT_EQ(prototype.get_convert2component(), "PIPE2");
  EXPECT_EQ(prototype.get_position(), (std::vector<float>{0.0F, 0.0F}));
  EXPECT_EQ(prototype.trn_get_hash(), tarno_type_tag("TarnoItem Object"));
  EXPECT_EQ(prototype.get_number_of_species(), 0);
}

// Each keyword costs its length plus one: "ab" 3, "cde" 4 and 42 characters 43 make exactly 50, so
// "z" at 2 more is refused without change. Duplicates are accepted, removing "x" takes out one of
// the two, matching is case-sensitive, and removing an absent keyword throws.
TEST(TarnoItemTest, KeywordsShareABudgetOfFifty) {
  tarno_item item = physical_item();
  item.add_keyword("ab");
  item.add_keyword("cde");        // 3 + 4 = 7 used
  item.add_keyword(text_of(42));  // 7 + 43 = 50 exactly
  item.reset_modified();
  EXPECT_EQ(message_of<std::runtime_error>([&] { item.add_keyword("z"); }),
            "size of keywords exceeds limit of 50 characters");
  EXPECT_EQ(item.get_keywords().size(), 3U);
  EXPECT_FALSE(item.is_modified());

  item.clear_keywords();
  item.add_keyword("x");
  item.add_keyword("x");
  item.add_keyword("y");
  item.remove_keyword("x");
  EXPECT_EQ(item.get_keywords(), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(item.has_keyword("x"));
  EXPECT_FALSE(item.has_keyword("X"));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { item.remove_keyword("z"); }),
            "P p1 has no keyword z");
}

// Setting the CIS scalar "Gain" leaves the item unmodified, while a change to a table or to the
// HIS scalar "Setting" marks it. reset_modified also clears the table's own flag.
TEST(TarnoItemTest, ModifiedCountsHisPropertiesAndTablesOnly) {
  tarno_item item(3, "PID", "PIDCTRL", "PID", "c1", tarno_type::control, "PID controller");
  item["Gain"] = input("Gain", CIS);
  item["Curve"] = input("Curve", CIS, 'N');
  add_column(item["Curve"], "Value");
  item["Setting"] = input("Setting", HIS);
  item.reset_modified();

  item.get_property("Gain").set_scalar(5.0F);
  EXPECT_FALSE(item.is_modified());
  item.get_property("Curve").get_table().set_float_column("Value", {1.0F});
  EXPECT_TRUE(item.is_modified());
  item.reset_modified();
  EXPECT_FALSE(item.is_modified());
  EXPECT_FALSE(item.get_property("Curve").get_table().is_modified());
  item.get_property("Setting").set_scalar(1.0F);
  EXPECT_TRUE(item.is_modified());
}

// set_disused marks the item modified and makes get_series throw for the GLOQUANT and HOS results,
// but not for the HOV one. The item then reports 1 output.
TEST(TarnoItemTest, DisusedSwitchesOnlyResultSeries) {
  tarno_item item = physical_item();
  item["Head 1"] = output("Head 1", GLOQUANT);
  item["Loss"] = output("Loss", HOS);
  item["Total"] = output("Total", HOV);
  item.set_disused(true);
  EXPECT_TRUE(item.is_disused());
  EXPECT_TRUE(item.is_modified());
  for (const char* description : {"Head 1", "Loss"}) {
    EXPECT_EQ(message_of<std::runtime_error>([&] { item.get_property(description).get_series(); }),
              "Component is disused");
  }
  EXPECT_NE(message_of<std::runtime_error>([&] { item.get_property("Total").get_series(); }),
            "Component is disused");
  EXPECT_EQ(item.get_number_of_outputs(), 1);
}

// A description the item lacks throws. set_number_of_species keeps a pointer to the caller's int:
// species 3 is refused while the int holds 2, then accepted once it becomes 3 with no further
// call. Without a count attached, no species check happens.
TEST(TarnoItemTest, PropertyAccessChecksSpecies) {
  tarno_item item = physical_item();
  item["Composition 3 1"] = output("Composition 3 1", GLOQUANT);
  item["Composition 3 1"].set_species_number(3);
  item["Head 1"] = output("Head 1", GLOQUANT);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { item.get_property("Nope"); }),
            "Property doesn't exist: Nope");
  EXPECT_NO_THROW(item.get_property("Composition 3 1"));  // no count attached
  int species = 2;
  item.set_number_of_species(&species);
  EXPECT_EQ(item.get_number_of_species(), 2);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { item.get_property("Composition 3 1"); }),
            "Tarno case only has 2 Composition 3 1 is not existing in this case");
  EXPECT_NO_THROW(item.get_property("Head 1"));
  species = 3;
  EXPECT_NO_THROW(item.get_property("Composition 3 1"));
}

// Both the getter and the setter need a property named "Action table"; before it exists they throw
// runtime_error and mark nothing.
TEST(TarnoItemTest, ActionTableUseNeedsAnActionTable) {
  tarno_item item = physical_item();
  EXPECT_EQ(message_of<std::runtime_error>([&] { item.is_action_table_used(); }),
            "Component has no action table");
  EXPECT_THROW(item.set_use_action_table(true), std::runtime_error);
  EXPECT_FALSE(item.is_modified());
  item["Action table"] = input("Action table", HIS, 'T');
  item.set_use_action_table(true);
  EXPECT_TRUE(item.is_action_table_used());
  EXPECT_TRUE(item.is_modified());
}

// The text, time and type lists are parallel and keep insertion order.
TEST(TarnoItemTest, MessagesKeepTheirOrder) {
  tarno_item item = physical_item();
  item.add_message("first", 'W', 1.5F);
  item.add_message("second", 'E', 2.0F);
  EXPECT_EQ(item.get_messages(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(item.get_message_time(), (std::vector<float>{1.5F, 2.0F}));
  EXPECT_EQ(item.get_message_type(), (std::vector<char>{'W', 'E'}));
  EXPECT_EQ(item.get_all_messages().size(), 2U);
}

class ValidateInputTest : public ::testing::Test {
 protected:
  // "Mode" is a choice; "Length" is needed in mode 1, "Table" in mode 2.
  ValidateInputTest() : item(physical_item()) {
    // A default of 1 selects mode 1, so Length's bit 0b01 matches and Table's bit 0b10 does not.
    item["Mode"] = input("Mode", HIS, 'C', 1.0F);
    item["Length"] = input("Length", HIS, 'R', none, "Mode", 0b01);
    item["Table"] = input("Table", HIS, 'N', none, "Mode", 0b10);
    add_column(item["Table"], "Value");
    // Hidden's view mask of 2 makes it required only by validate_input(2). Optional's input type
    // 'J' keeps it out of every list even though it stays unset, and the output Result is never
    // listed.
    item["Hidden"] = input("Hidden", HIS, 'R', none, "NoDependency", 0, 2);
    item["Optional"] = input("Optional", HIS, 'R', none, "NoDependency", 0, 1, 'J');
    item["Result"] = output("Result", HOS);
  }
  // Validates with 1, which Hidden's mask does not match.
  std::vector<std::string> missing() { return item.validate_input(1); }

  tarno_item item;
};

// Length is missing until it gets a value, switching Mode to 2 asks for Table instead, and filling
// Table's column clears the list.
TEST_F(ValidateInputTest, ListsOnlyWhatTheConfigurationRequires) {
  EXPECT_EQ(missing(), std::vector<std::string>{"Length"});
  item.get_property("Length").set_scalar(5.0F);
  EXPECT_TRUE(missing().empty());
  item.get_property("Mode").set_scalar(2.0F);
  EXPECT_EQ(missing(), std::vector<std::string>{"Table"});
  item.get_property("Table").get_table().set_float_column("Value", {1.0F, 2.0F});
  EXPECT_TRUE(missing().empty());
  EXPECT_EQ(item.validate_input(2), std::vector<std::string>{"Hidden"});
}

// A Mode whose value is 0 cannot select a mode, so validation throws instead of returning a list.
TEST_F(ValidateInputTest, UnsetControllingValueRaises) {
  item["Mode"] = input("Mode", HIS, 'C', 0.0F);
  EXPECT_EQ(message_of<std::runtime_error>([&] { missing(); }), "Mode has no input yet");
}

// Making Mode depend on Length closes a loop between the two.
TEST_F(ValidateInputTest, DependencyLoopReportsTheInput) {
  item["Mode"] = input("Mode", HIS, 'C', 1.0F, "Length", 0b01);
  // Length -> Mode -> Length: reported once, the walk ends.
  EXPECT_EQ(missing(), std::vector<std::string>{"Length"});
}

// For a time table with its action table in use, the empty table is listed twice; filling its Time
// column clears both entries.
TEST(TarnoItemValidateTest, ActionTableOfATimeTableCanStandTwice) {
  tarno_item item(4, "TT", "TIMETAB", "TT", "t1", tarno_type::control, "Time table");
  item["Action table"] = input("Action table", CIS, 'T');
  add_column(item["Action table"], "Time");
  item.set_use_action_table(true);
  EXPECT_EQ(item.validate_input(1), (std::vector<std::string>{"Action table", "Action table"}));
  item.get_property("Action table").get_table().set_float_column("Time", {0.0F, 1.0F});
  EXPECT_TRUE(item.validate_input(1).empty());
}

// add_data_from_template sets only properties the item already has, parsing "12.5" to a float, and
// adds nothing for "Unknown".
TEST(TarnoItemCopyTest, TemplatesAndCopiedInputsTakeOnlyKnownProperties) {
  tarno_item target = physical_item();
  target["Length"] = input("Length");
  target["Width"] = input("Width");
  target.add_data_from_template({{"Length", {"12.5", {}}}, {"Unknown", {"3", {}}}});
  EXPECT_EQ(target.get_property("Length").get_scalar_float(), 12.5F);
  EXPECT_FALSE(target.contains_property("Unknown"));

  tarno_item source = physical_item();
  source["Width"] = input("Width");
  source["Width"].set_scalar(7.0F);
  source["Length"] = input("Length");  // unspecified: skipped
  source["Depth"] = input("Depth");
  source["Depth"].set_scalar(1.0F);
  // copy_input takes only specified inputs the target already has: Width gets 7, the unspecified
  // Length keeps 12.5, and Depth is not added.
  target.copy_input(source);
  EXPECT_EQ(target.get_property("Width").get_scalar_float(), 7.0F);
  EXPECT_EQ(target.get_property("Length").get_scalar_float(), 12.5F);
  EXPECT_FALSE(target.contains_property("Depth"));
}

// A copy holds the same species pointer, so changing the int to 6 shows through the copy; its type
// tag matches too.
TEST(TarnoItemCopyTest, CopiesShareTheSpeciesCount) {
  tarno_item item = physical_item();
  int species = 4;
  item.set_number_of_species(&species);
  tarno_item copy(item);
  species = 6;
  EXPECT_EQ(copy.get_number_of_species(), 6);
  EXPECT_EQ(copy.trn_get_hash(), item.trn_get_hash());
}

}  // namespace
