/*
 * Checks tarno_table, a set of named columns whose definitions (unit, key, table type, index,
 * column number, related properties, spec code) are kept apart from their values, which sit in a
 * float or a string vector according to the column's kind. Tests build tables with add_column
 * first, fill them through per-column or whole-table setters, and read them back through the
 * getters. Named members throw std::invalid_argument for an unknown column and std::runtime_error
 * for a column of the other kind. Data setters and clear_table set the modified flag, while
 * add_column and key changes leave it alone, so tests reset it with set_modified(false) before the
 * step they measure.
 */
#include "items/tarno_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using floats = std::vector<float>;
using texts = std::vector<std::string>;

// A two-column 'T' table, as the definitions build one (x then y).
tarno_table curve(floats x, floats y) {
  tarno_table table;
  // Both columns share table type 'T', index 3 and related property Profile; only the column
  // number differs, 0 for x and 1 for y.
  table.add_column("x", "length", "Unrefrnc", 'T', 3, 0, "Profile", 'C');
  table.add_column("y", "height", "Unrefrnc", 'T', 3, 1, "Profile", 'C');
  // Filling the columns marks the table modified, so every table built by curve starts out
  // modified.
  table.set_float_column("x", std::move(x));
  table.set_float_column("y", std::move(y));
  return table;
}

// One text column followed by one numeric column.
tarno_table mixed() {
  tarno_table table;
  table.add_column("names", "", "S0000001", 'S', 1, 0, "", '0');
  table.add_column("values", "time", "N0000002", 'T', 2, 0, "Curve", '0');
  return table;
}

TEST(TarnoTable, NewTableIsEmptyAndUnmodified) {
  tarno_table table;
  EXPECT_TRUE(table.get_descriptions().empty());
  EXPECT_TRUE(table.get_float_data().empty());
  EXPECT_TRUE(table.get_string_data().empty());
  EXPECT_TRUE(table.get_table_types().empty());
  EXPECT_FALSE(table.has_data());
  EXPECT_FALSE(table.is_modified());
  // An empty list of vectors matches a table with no float columns, so it is accepted and still
  // marks the table modified.
  table.set_float_data({});
  EXPECT_TRUE(table.is_modified());
}

TEST(TarnoTable, AddColumnKeepsOrderAndRecordFields) {
  tarno_table table = mixed();
  EXPECT_EQ(table.get_descriptions(), (texts{"names", "values"}));
  // get_table_types reports the kind of storage rather than the stored type: the 'T' column shows
  // as 'F', while get_table_type below still returns 'T'.
  EXPECT_EQ(table.get_table_types(), (std::vector<char>{'S', 'F'}));
  EXPECT_TRUE(table.is_string_column("names"));
  EXPECT_FALSE(table.is_string_column("values"));
  EXPECT_EQ(table.get_table_type("values"), 'T');
  EXPECT_EQ(table.get_index("values"), 2);
  EXPECT_EQ(table.get_col_num("values"), 0);
  EXPECT_EQ(table.get_spec_code("names"), '0');
  EXPECT_EQ(table.get_unit("values"), "time");
  EXPECT_EQ(table.get_key("names"), "S0000001");
  // An empty related property at the first add_column gives an empty list, not a list holding "".
  EXPECT_TRUE(table.get_related_prop("names").empty());
  EXPECT_EQ(table.get_related_prop("values"), texts{"Curve"});
  EXPECT_FALSE(table.is_modified());
}

TEST(TarnoTable, AddingAnExistingColumnMergesRelatedPropertyAndKey) {
  tarno_table table = mixed();
  // Re-adding a known name keeps the column order; this first repeat passes an empty related
  // property.
  table.add_column("values", "other", "N0000009", 'S', 7, 1, "", 'C');
  table.add_column("values", "other", "N0000010", 'S', 7, 1, "Second", 'C');
  EXPECT_EQ(table.get_descriptions(), (texts{"names", "values"}));
  // On a repeat the related property is appended even when empty, so Curve is followed by "" and
  // then Second.
  EXPECT_EQ(table.get_related_prop("values"), (texts{"Curve", "", "Second"}));
  // The key comes from the latest add_column, while unit, type and index keep the values from the
  // first.
  EXPECT_EQ(table.get_key("values"), "N0000010");
  EXPECT_EQ(table.get_unit("values"), "time");
  EXPECT_EQ(table.get_table_type("values"), 'T');
  EXPECT_EQ(table.get_index("values"), 2);
  EXPECT_FALSE(table.is_modified());
}

TEST(TarnoTable, KeysAreSetPerColumnOrForAll) {
  tarno_table table = mixed();
  table.set_key("names", "S0000005");
  EXPECT_EQ(table.get_key("names"), "S0000005");
  EXPECT_EQ(table.get_key("values"), "N0000002");
  // set_keys overwrites the key of each column, including the one set just before.
  table.set_keys("Unrefrnc");
  EXPECT_EQ(table.get_key("names"), "Unrefrnc");
  EXPECT_EQ(table.get_key("values"), "Unrefrnc");
  EXPECT_FALSE(table.is_modified());
}

TEST(TarnoTable, UnknownColumnIsRefusedByEveryNamedMember) {
  tarno_table table = mixed();
  // has_description answers false for an unknown name instead of throwing.
  EXPECT_FALSE(table.has_description("none"));
  const std::vector<std::function<void()>> calls = {
      [&] { table.is_string_column("none"); },
      [&] { table.get_table_type("none"); },
      [&] { table.get_index("none"); },
      [&] { table.get_col_num("none"); },
      [&] { table.get_spec_code("none"); },
      [&] { table.get_unit("none"); },
      [&] { table.get_key("none"); },
      [&] { table.get_related_prop("none"); },
      [&] { table.set_key("none", "k"); },
      [&] { table.get_table_data("none"); },
      [&] { table.get_float_column("none"); },
      [&] { table.set_float_column("none", {1.0F}); },
      [&] { table.get_float_column_pnt("none"); },
      [&] { table.get_string_column("none"); },
      [&] { table.set_string_column("none", {"a"}); },
      [&] { table.has_data("none"); },
  };
  // Each call must throw; an exception of any type other than std::invalid_argument is not caught
  // here and fails the test.
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "none not in table");
    }
  }
  EXPECT_FALSE(table.is_modified());
}

TEST(TarnoTable, WrongKindAccessIsRefusedWithTheSystemTexts) {
  tarno_table table = mixed();
  struct wrong_kind {
    std::function<void()> call;
    std::string message;
  };
  // The texts are compared in full, and get_float_column_pnt words its kind refusal differently
  // from the other members, so each case carries its own message; a float column without values is
  // refused by get_float_column_pnt with its own no-data text.
  const std::vector<wrong_kind> cases = {
      {[&] { table.get_float_column("names"); }, "names is not a float collumn"},
      {[&] { table.set_float_column("names", {1.0F}); }, "names is not a float collumn"},
      {[&] { table.get_float_column_pnt("names"); }, "names is not a float column"},
      {[&] { table.get_float_column_pnt("values"); }, "values has no data"},
      {[&] { table.get_string_column("values"); }, "values is not a string collumn"},
      {[&] { table.set_string_column("values", {"a"}); }, "values is not a string collumn"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  EXPECT_FALSE(table.is_modified());
  // None of the refused setters stored anything.
  EXPECT_FALSE(table.has_data());
}

TEST(TarnoTable, ColumnValuesRoundTripAndMarkModified) {
  tarno_table table = mixed();
  table.set_string_column("names", {"a", "b"});
  EXPECT_TRUE(table.is_modified());
  // Clearing the flag lets the next line show that set_float_column marks the table on its own.
  table.set_modified(false);
  table.set_float_column("values", {1.5F, 2.5F});
  EXPECT_TRUE(table.is_modified());
  EXPECT_EQ(table.get_string_column("names"), (texts{"a", "b"}));
  EXPECT_EQ(table.get_float_column("values"), (floats{1.5F, 2.5F}));
  float* first = table.get_float_column_pnt("values");
  EXPECT_EQ(first[1], 2.5F);
  // The pointer is the address of the column's own float_data storage, so writes through it change
  // the table directly.
  EXPECT_EQ(table.get_table_data("values")->float_data.data(), first);
  EXPECT_TRUE(table.has_data("names"));
  EXPECT_TRUE(table.has_data());
}

TEST(TarnoTable, HasDataLooksAtTheVectorOfTheColumnsKind) {
  tarno_table table = mixed();
  // Values in the vector a column does not use do not count.
  table.get_table_data("names")->float_data = {1.0F};
  table.get_table_data("values")->string_data = {"x"};
  // names is a text column, so only its string_data counts; values is numeric, so only its
  // float_data counts.
  EXPECT_FALSE(table.has_data("names"));
  EXPECT_FALSE(table.has_data("values"));
  EXPECT_FALSE(table.has_data());
}

TEST(TarnoTable, WholeTableDataGoesToColumnsOfItsKindInOrder) {
  tarno_table table = mixed();
  table.add_column("more", "", "Unrefrnc", 'N', 4, 1, "", '0');
  // Vectors go in order to the non-text columns, 'T' and 'N' alike: {1} to values, {2,3} to more,
  // and the third vector {99} has no column and is dropped.
  table.set_float_data({{1.0F}, {2.0F, 3.0F}, {99.0F}});
  // One string vector for the one text column, names.
  table.set_string_data({{"p", "q"}});
  EXPECT_EQ(table.get_float_column("values"), floats{1.0F});
  EXPECT_EQ(table.get_float_column("more"), (floats{2.0F, 3.0F}));
  // get_float_data returns one vector per float column, so the dropped {99} does not come back.
  EXPECT_EQ(table.get_float_data(), (std::vector<floats>{{1.0F}, {2.0F, 3.0F}}));
  EXPECT_EQ(table.get_string_data(), (std::vector<texts>{{"p", "q"}}));
}

TEST(TarnoTable, TooFewDataVectorsChangeNothing) {
  tarno_table table = mixed();
  table.add_column("more", "", "Unrefrnc", 'N', 4, 1, "", '0');
  table.set_float_data({{1.0F}, {2.0F}});
  table.set_modified(false);
  // One vector for two float columns is too few; the call throws before storing, so {1} and {2}
  // stay.
  EXPECT_THROW(table.set_float_data({{7.0F}}), std::invalid_argument);
  // Zero vectors for one text column is too few as well.
  EXPECT_THROW(table.set_string_data({}), std::invalid_argument);
  EXPECT_EQ(table.get_float_data(), (std::vector<floats>{{1.0F}, {2.0F}}));
  EXPECT_FALSE(table.is_modified());
}

TEST(TarnoTable, ClearTableKeepsColumnsAndKeys) {
  tarno_table table = mixed();
  table.set_string_column("names", {"a"});
  table.set_float_column("values", {1.0F});
  table.set_modified(false);
  // Only the values go: descriptions, keys and units survive, and the table is marked modified.
  table.clear_table();
  EXPECT_TRUE(table.is_modified());
  EXPECT_FALSE(table.has_data());
  EXPECT_EQ(table.get_descriptions(), (texts{"names", "values"}));
  EXPECT_EQ(table.get_key("names"), "S0000001");
  EXPECT_EQ(table.get_unit("values"), "time");
}

TEST(TarnoTable, CheckTableOutcomes) {
  struct check_case {
    const char* name;
    // Held by value, so each case owns a copy of its table.
    tarno_table table;
    bool passes;
  };
  tarno_table one_n;
  one_n.add_column("v", "", "Unrefrnc", 'N', 0, 0, "", '0');
  one_n.set_float_column("v", {3.0F, 2.0F, 1.0F});
  tarno_table texts_only;
  texts_only.add_column("s", "", "Unrefrnc", 'S', 0, 0, "", '0');
  texts_only.set_string_column("s", {"a", "b"});
  tarno_table text_then_short_number = mixed();
  text_then_short_number.set_string_column("names", {"a", "b"});
  text_then_short_number.set_float_column("values", {1.0F});
  tarno_table y_decreasing = curve({0, 1, 2}, {9, 1, 0});

  // check_table holds all columns to one row count and needs at least one row; in a 'T' table the
  // first column must not decrease, ties allowed, while other columns and 'N' columns may run in
  // any order. A text column counts its string rows: names has 2 rows and values 1, so that mixed
  // table fails. A table without columns fails.
  const std::vector<check_case> cases = {
      {"non-decreasing x with ties", curve({0, 1, 1, 3}, {5, 6, 7, 8}), true},
      {"decreasing x", curve({0, 2, 1, 3}, {5, 6, 7, 8}), false},
      {"row counts differ", curve({0, 1, 1, 3}, {5, 6, 7}), false},
      {"both columns empty", curve({}, {}), false},
      {"first column empty, second not", curve({}, {1}), false},
      {"only x is tested for order", y_decreasing, true},
      {"N column in any order", one_n, true},
      {"text column", texts_only, true},
      {"text and numeric row counts differ", text_then_short_number, false},
      {"no columns", tarno_table(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.table.check_table(), c.passes) << c.name;
  }
}

TEST(TarnoTable, CopyTableCopiesSharedColumnsOnly) {
  tarno_table target = curve({0, 1}, {5, 6});
  target.set_modified(false);
  tarno_table source;
  source.add_column("y", "", "Unrefrnc", 'T', 0, 0, "", '0');
  source.add_column("z", "", "Unrefrnc", 'T', 0, 0, "", '0');
  source.set_float_column("y", {7, 8, 9});
  source.set_float_column("z", {1});
  // Only columns both tables define are copied: y takes three rows from source even though x keeps
  // two, z is not added, and x is left as it was.
  target.copy_table(source);
  EXPECT_EQ(target.get_float_column("x"), (floats{0, 1}));
  EXPECT_EQ(target.get_float_column("y"), (floats{7, 8, 9}));
  EXPECT_FALSE(target.has_description("z"));
  // The copy sets the modified flag that was cleared above.
  EXPECT_TRUE(target.is_modified());
}

TEST(TarnoTable, CopyTableStopsAtAKindMismatchKeepingEarlierColumns) {
  tarno_table target;
  target.add_column("a", "", "Unrefrnc", 'N', 0, 0, "", '0');
  target.add_column("b", "", "Unrefrnc", 'S', 0, 1, "", '0');
  tarno_table source;
  source.add_column("a", "", "Unrefrnc", 'N', 0, 0, "", '0');
  source.add_column("b", "", "Unrefrnc", 'N', 0, 1, "", '0');
  source.set_float_column("a", {4});
  try {
    // Target b holds text while source b holds numbers; the copy stops there with the text-kind
    // refusal.
    target.copy_table(source);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "b is not a string collumn");
  }
  // Column a, copied before the refusal, keeps its new value.
  EXPECT_EQ(target.get_float_column("a"), floats{4});
}

TEST(TarnoTable, CopiesAreIndependentAndKeepEverything) {
  tarno_table original = curve({0, 1}, {2, 3});
  tarno_table copy(original);
  // Values and columns of the copy change without touching the original.
  copy.set_float_column("x", {9});
  copy.add_column("z", "", "Unrefrnc", 'T', 0, 2, "", '0');
  EXPECT_EQ(original.get_float_column("x"), (floats{0, 1}));
  EXPECT_FALSE(original.has_description("z"));
  // curve filled the original's columns, so it is modified, and a copy keeps that flag.
  EXPECT_TRUE(tarno_table(original).is_modified());
  EXPECT_EQ(tarno_table(original).get_descriptions(), (texts{"x", "y"}));
}

// Copies share their column names, units and related properties until one
// of them adds to them; keys and values are each copy's own.
TEST(TarnoTable, ColumnDefinitionsOfCopiesStayApartOnceOneAddsToThem) {
  tarno_table original;
  original.add_column("x", "length", "Unrefrnc", 'T', 3, 0, "y", 'C');
  original.add_column("y", "height", "Unrefrnc", 'T', 3, 1, "x", 'C');
  tarno_table copy(original);
  tarno_table other(original);
  // Re-adding y in the copy appends extra and takes the new key, but unit, type and index 3 stay
  // as first defined.
  copy.add_column("y", "ignored", "T0000007", 'T', 9, 9, "extra", 'O');
  copy.add_column("w", "mass", "Unrefrnc", 'N', 4, 0, "", 'O');
  // A key change is made on other alone and does not reach original.
  other.set_key("x", "T0000009");

  EXPECT_EQ(copy.get_related_prop("y"), (texts{"x", "extra"}));
  EXPECT_EQ(copy.get_key("y"), "T0000007");
  EXPECT_EQ(copy.get_descriptions(), (texts{"x", "y", "w"}));
  EXPECT_EQ(copy.get_unit("w"), "mass");
  for (const tarno_table* unchanged : {&original, &other}) {
    EXPECT_EQ(unchanged->get_related_prop("y"), (texts{"x"}));
    EXPECT_EQ(unchanged->get_descriptions(), (texts{"x", "y"}));
    EXPECT_EQ(unchanged->get_unit("y"), "height");
    EXPECT_EQ(unchanged->get_key("y"), "Unrefrnc");
    EXPECT_FALSE(unchanged->has_description("w"));
  }
  EXPECT_EQ(original.get_key("x"), "Unrefrnc");
  EXPECT_EQ(other.get_key("x"), "T0000009");
  // The index 9 passed on the repeat was ignored.
  EXPECT_EQ(copy.get_index("y"), 3);
  // Unknown names are still refused once the copy's definitions have been split off, and by an
  // empty table too.
  EXPECT_THROW(copy.get_unit("none"), std::invalid_argument);
  EXPECT_THROW(tarno_table().get_related_prop("none"), std::invalid_argument);
}

}  // namespace
