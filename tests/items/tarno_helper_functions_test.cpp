/*
 * Checks the tab splitter and the template loader. The TemplateFile fixture gives each test a
 * fresh temporary directory, and write() puts the content into values.tpl there. Each loader test
 * then reads back the map load_template returns, which holds either a scalar value or rows of
 * table fields per key. The cases cover two-field lines, TABLE/END_TABLE blocks, the first entry
 * winning, dropped carriage returns and skipped lines, plus the refusals of missing, non-regular
 * and NUL-bearing paths and overlong lines.
 */
#include "items/tarno_helper_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using texts = std::vector<std::string>;
using rows = std::vector<texts>;

// Writes each template into a fresh directory of its own.
class TemplateFile : public ::testing::Test {
 protected:
  // The test name and process id keep directories of different tests and parallel runs apart.
  // remove_all first clears one left by an earlier aborted run.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("tarno_template_") + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Binary mode writes the bytes as given, so "\r\n" reaches the file for the line-end test. Every
  // call overwrites the same values.tpl.
  std::string write(const std::string& content) {
    const std::string path = (dir / "values.tpl").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir;
};

// A trailing separator adds no empty piece but a leading one does, empty text gives no pieces, and
// blanks around pieces are kept.
TEST(TarnoHelperSplit, PiecesAsGetlineGivesThem) {
  struct split_case {
    std::string text;
    texts pieces;
  };
  const std::vector<split_case> cases = {
      {"", {}},
      {"abc", {"abc"}},
      {"a\t", {"a"}},
      {"\ta", {"", "a"}},
      {"a\t\tb", {"a", "", "b"}},
      {"\t", {""}},
      {" a \t b ", {" a ", " b "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tarno_helper_functions::split(c.text, '\t'), c.pieces) << c.text;
  }
  EXPECT_EQ(tarno_helper_functions::split("1;2", ';'), (texts{"1", "2"}));
}

// Only the first two tab fields count, so "extra" is dropped, and key and value keep their
// surrounding blanks.
TEST_F(TemplateFile, ScalarLinesTakeTheFirstTwoFields) {
  auto entries = tarno_helper_functions::load_template(
      write("Density\t998\nInner diameter\t0.5\textra\n Spaced key \t 7 \n"));
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries["Density"].value, "998");
  EXPECT_TRUE(entries["Density"].table.empty());
  EXPECT_EQ(entries["Inner diameter"].value, "0.5");
  EXPECT_EQ(entries[" Spaced key "].value, " 7 ");
}

// A line whose first field ends in TABLE opens a block keyed by the text before ":TABLE", or by
// the whole field when there is no colon, as "TABLE" shows. The header fields x and y are not
// kept, and rows up to END_TABLE are split on tabs.
TEST_F(TemplateFile, TableBlocksCollectTheirRows) {
  auto entries = tarno_helper_functions::load_template(
      write("Inner diameter\t0.5\nProfile:TABLE\tx\ty\n0\t0\n100\t2\nEND_TABLE\n"
            "TABLE\n1\nEND_TABLE\n"));
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries["Inner diameter"].value, "0.5");
  EXPECT_EQ(entries["Profile"].value, "");
  EXPECT_EQ(entries["Profile"].table, (rows{{"0", "0"}, {"100", "2"}}));
  EXPECT_EQ(entries["TABLE"].table, rows{{"1"}});
}

// Later duplicates of a key are ignored, whether scalar or table, so the "T\t3" after the table
// leaves T's value empty.
TEST_F(TemplateFile, FirstEntryOfAKeyWins) {
  auto entries = tarno_helper_functions::load_template(
      write("A\t1\nA\t2\nT:TABLE\n1\nEND_TABLE\nT:TABLE\n2\nEND_TABLE\nT\t3\n"));
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries["A"].value, "1");
  EXPECT_EQ(entries["T"].table, rows{{"1"}});
  EXPECT_EQ(entries["T"].value, "");
}

TEST_F(TemplateFile, OpenTablesAndStrayEndsFollowTheFormat) {
  // A table line inside an open table renames it and keeps its rows; an end
  // outside a table makes an empty entry under the last table key; a table
  // left open makes nothing.
  auto entries = tarno_helper_functions::load_template(
      write("Curve:TABLE\n1\t2\nOther_TABLE\n3\t4\nEND_TABLE\nEND_TABLE\nEND_TABLE\n"
            "B\t5\nOpen:TABLE\n6\n"));
  // Curve's rows continue under the key Other_TABLE. The stray END_TABLE lines hit the existing
  // Other_TABLE entry and add nothing, and Open never closes, so only two keys remain.
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries["Other_TABLE"].table, (rows{{"1", "2"}, {"3", "4"}}));
  EXPECT_EQ(entries["B"].value, "5");
  EXPECT_EQ(entries.count("Open"), 0U);
  EXPECT_EQ(entries.count("Curve"), 0U);
}

TEST_F(TemplateFile, EndBeforeAnyTableMakesAnEntryWithAnEmptyKey) {
  auto entries = tarno_helper_functions::load_template(write("END_TABLE\n"));
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_TRUE(entries[""].table.empty());
}

// The trailing "\r" is removed, so "998\r" reads as "998" and "END_TABLE\r" still closes the
// block.
TEST_F(TemplateFile, WindowsLineEndsAreDropped) {
  auto entries = tarno_helper_functions::load_template(
      write("Density\t998\r\nProfile:TABLE\r\n0\t1\r\nEND_TABLE\r\nLast\t2\r\n"));
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries["Density"].value, "998");
  EXPECT_EQ(entries["Profile"].table, (rows{{"0", "1"}}));
  EXPECT_EQ(entries["Last"].value, "2");
}

// A key with no tab, a key with an empty value and empty lines make no entry, and an empty line
// inside a table adds no row. A last line without a newline is still read.
TEST_F(TemplateFile, EmptyLinesAndValuelessLinesAreSkipped) {
  auto entries = tarno_helper_functions::load_template(
      write("\nLonely\nA\t\nT:TABLE\n\n1\nEND_TABLE\nLast\t9"));
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries["T"].table, rows{{"1"}});
  EXPECT_EQ(entries["Last"].value, "9");
}

TEST_F(TemplateFile, MissingFileIsRefused) {
  const std::string path = (dir / "absent.tpl").string();
  try {
    tarno_helper_functions::load_template(path);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    // The message is the path followed by fixed text and is compared exactly.
    EXPECT_EQ(error.what(), path + " does not exit");
  }
}

// A directory, a FIFO and a device exist but are no template files: reading
// them would give nothing, wait for a writer for ever, or grow one endless
// line. Each is refused by name before it is opened.
TEST_F(TemplateFile, EntriesThatAreNotRegularFilesAreRefused) {
  const std::string fifo = (dir / "values.fifo").string();
  // Creates a FIFO readable and writable by the owner only; if that fails, the test stops here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A hang would stop the test binary here instead of passing.
  ::alarm(60);
  // The directory, the FIFO and /dev/zero (a character device) are each refused with the same
  // message form.
  for (const std::string& path : {dir.string(), fifo, std::string("/dev/zero")}) {
    try {
      tarno_helper_functions::load_template(path);
      ADD_FAILURE() << path << ": no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), path + " is not a regular file");
    }
  }
  ::alarm(0);
}

TEST_F(TemplateFile, ANulInThePathIsRefusedBeforeAnyFileIsRead) {
  // The C string would end at the NUL and read values.tpl instead.
  const std::string path = write("Density\t998\n") + std::string(1, '\0') + ".other";
  try {
    tarno_helper_functions::load_template(path);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    // Only this fragment of the message is checked.
    EXPECT_NE(std::string(error.what()).find("contains a NUL character"), std::string::npos)
        << error.what();
  }
}

TEST_F(TemplateFile, AnOverlongLineIsRefusedNamingFileAndLine) {
  const std::string path = write("Density\t998\nLong\t" + std::string(std::size_t{1} << 21, '7'));
  try {
    tarno_helper_functions::load_template(path);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Line 2 of template file " + path + " is longer than 1048576 characters");
  }
  // A long line within the bound is read whole.
  const std::string wide(std::size_t{1} << 19, 'x');
  // 2^19 = 524288 characters is half the bound.
  auto entries = tarno_helper_functions::load_template(write("Wide\t" + wide + "\n"));
  EXPECT_EQ(entries["Wide"].value, wide);
}

}  // namespace
