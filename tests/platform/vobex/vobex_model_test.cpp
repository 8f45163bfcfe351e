// The data model and the range rules of the file library, through its C API.
#include <cstring>
#include <string>
#include <vector>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

// A file with the kinds of groups real files hold: a 1-D variable group with
// numbers, texts and multi-valued elements, a 2-D variable group, a fixed one.
class VobexModelTest : public ::testing::Test {
 protected:
  // Builds the same file before each test, in a fixed order: elements first, then the cells that
  // list them, then the groups that use the cells. LIST, GRID and FIXED are defined in that order,
  // which is the order the group walk in InquiriesAndNameLists expects.
  void SetUp() override {
    path_ = dir_.file("model.vbx");
    ASSERT_VOBEX(vobex_create(&fd_, path_.c_str()));
    int three = 3, four = 4;
    // Count alone gets a quantity, unit and description, so that InquiriesAndNameLists can read
    // back "Number|-|a count"; every other element passes null for all three.
    ASSERT_VOBEX(vobex_define_element(&fd_, "Count", VOBEX_TYPE_INTEGER, 0, 0, nullptr, "Number",
                                      "-", "a count"));
    ASSERT_VOBEX(vobex_define_element(&fd_, "Level", VOBEX_TYPE_REAL, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr));
    ASSERT_VOBEX(vobex_define_element(&fd_, "Key", VOBEX_TYPE_TEXT, 8, 0, nullptr, nullptr, nullptr,
                                      nullptr));
    // A rank of 1 with a dimension of 3 gives each cell three values, so a two-cell range holds
    // six numbers or 24 bytes of text at width 4.
    ASSERT_VOBEX(vobex_define_element(&fd_, "Ints3", VOBEX_TYPE_INTEGER, 0, 1, &three, nullptr,
                                      nullptr, nullptr));
    ASSERT_VOBEX(vobex_define_element(&fd_, "Reals3", VOBEX_TYPE_REAL, 0, 1, &three, nullptr,
                                      nullptr, nullptr));
    ASSERT_VOBEX(vobex_define_element(&fd_, "Texts3", VOBEX_TYPE_TEXT, 4, 1, &three, nullptr,
                                      nullptr, nullptr));
    // The name of two blanks is a real element of width 12;
    // TextsTravelAtTheirWidthThroughBothReads writes and reads it like any other.
    ASSERT_VOBEX(vobex_define_element(&fd_, "  ", VOBEX_TYPE_TEXT, 12, 0, nullptr, nullptr, nullptr,
                                      nullptr));
    // Other is defined but put in no cell, so reading it through LIST gives the "is not in cell"
    // error.
    ASSERT_VOBEX(vobex_define_element(&fd_, "Other", VOBEX_TYPE_INTEGER, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr));
    const char* row[] = {"Count", "Level", "Key", "Ints3", "Reals3", "Texts3", "  "};
    ASSERT_VOBEX(vobex_define_cell(&fd_, "ROW", 7, row));
    const char* pair[] = {"Count", "Level", "Key"};
    ASSERT_VOBEX(vobex_define_cell(&fd_, "PAIR", 3, pair));
    // A dimension of 0 makes it grow with the cells written, and a positive one fixes its size:
    // LIST and both GRID dimensions grow, FIXED holds at most 4 cells.
    int variable = 0, grid[2] = {0, 0}, fixed = 4;
    ASSERT_VOBEX(vobex_define_group(&fd_, "LIST", "ROW", 1, &variable));
    ASSERT_VOBEX(vobex_define_group(&fd_, "GRID", "PAIR", 2, grid));
    ASSERT_VOBEX(vobex_define_group(&fd_, "FIXED", "PAIR", 1, &fixed));
    (void)four;
  }
  // Closes whatever fd_ holds at the end, including a handle that a test closed and reopened.
  void TearDown() override { vobex_close(&fd_); }

  // Reads n values of type T, giving the library a room of n * sizeof(T) bytes. On failure the
  // EXPECT records it and the zero-filled vector comes back, so the comparison after it fails too.
  template <class T>
  std::vector<T> get(const char* group, const char* element, Range r, size_t n) {
    std::vector<T> out(n);
    int room = static_cast<int>(n * sizeof(T));
    EXPECT_EQ(0, vobex_get_elements(&fd_, group, element, r.index, kOrder, &room, out.data()))
        << last_error();
    return out;
  }
  std::string get_text(const char* group, const char* element, Range r, size_t bytes) {
    // Filled with '?' so that any byte the read did not write shows up in the comparison.
    std::string out(bytes, '?');
    int room = static_cast<int>(bytes);
    EXPECT_EQ(0, vobex_get_elements(&fd_, group, element, r.index, kOrder, &room, out.data()))
        << last_error();
    return out;
  }

  TempDir dir_;
  std::string path_;
  int fd_ = 0;
};

TEST_F(VobexModelTest, OneDimensionalReadsAndWritesWithSteps) {
  std::vector<int> counts = {10, 20, 30, 40};
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Count", Range{1, 4, 1}.index, kOrder, counts.data()));
  EXPECT_EQ(get<int>("LIST", "Count", Range{1, 4, 1}, 4), counts);
  // A step of 2 over cells 1..4 visits cells 1 and 3; a step of 3 from 2 reaches 5, past the end
  // 4, so only cell 2 is read.
  EXPECT_EQ(get<int>("LIST", "Count", Range{1, 4, 2}, 2), (std::vector<int>{10, 30}));
  EXPECT_EQ(get<int>("LIST", "Count", Range{2, 4, 3}, 1), (std::vector<int>{20}));
  // Write every other cell past the end: the gap reads as unwritten.
  std::vector<int> more = {60, 80};
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Count", Range{6, 8, 2}.index, kOrder, more.data()));
  // Cells 6 and 8 were written with step 2, so cells 5 and 7 read 0 and the highest index becomes
  // 8.
  EXPECT_EQ(get<int>("LIST", "Count", Range{4, 8, 1}, 5), (std::vector<int>{40, 0, 60, 0, 80}));
  int max_index = 0;
  ASSERT_VOBEX(vobex_max_cell_index(&fd_, "LIST", &max_index));
  EXPECT_EQ(max_index, 8);
  // Other elements of the group read as zeros and blanks over the new cells.
  EXPECT_EQ(get<float>("LIST", "Level", Range{1, 8, 1}, 8), std::vector<float>(8, 0.0f));
  // Key has width 8, so two unwritten cells come back as 16 blanks.
  EXPECT_EQ(get_text("LIST", "Key", Range{7, 8, 1}, 16), std::string(16, ' '));
}

TEST_F(VobexModelTest, TextsTravelAtTheirWidthThroughBothReads) {
  // Three 8-byte keys back to back; the second is "ab" padded with six blanks.
  std::string keys = "N0000001ab      N0000003";
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Key", Range{1, 3, 1}.index, kOrder, keys.data()));
  EXPECT_EQ(get_text("LIST", "Key", Range{1, 3, 1}, 24), keys);
  // The buffer has 17 bytes but the room is 16, so the trailing '#' shows that the string read
  // writes no terminator and nothing past the two values.
  std::string out(17, '#');
  int room = 16;
  ASSERT_VOBEX(vobex_get_string_elements(&fd_, "LIST", "Key", Range{2, 3, 1}.index, kOrder, &room,
                                         out.data()));
  EXPECT_EQ(out, "ab      N0000003#");  // no terminator, nothing past the values
  // The element named by two blanks is an element like any other.
  std::string version = "version 1.0 ";
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "  ", Range{1, 1, 1}.index, kOrder, version.data()));
  EXPECT_EQ(get_text("LIST", "  ", Range{1, 1, 1}, 12), version);
  // A string read of an integer element must fail.
  EXPECT_NE(0, vobex_get_string_elements(&fd_, "LIST", "Count", Range{1, 1, 1}.index, kOrder, &room,
                                         out.data()));
}

// Two rows (cells) of three values: reals vary the first index fastest, integers
// and texts the last; values no triple addresses lie innermost.
TEST_F(VobexModelTest, FlatOrderOfMultiValuedElements) {
  // A 1-D range over cells 1..2 lays each cell's three values together, for all three types, so
  // the first reads return the data as it was written.
  std::vector<int> ints = {11, 12, 13, 21, 22, 23};  // cell-major as a 1-D put lays them
  std::vector<float> reals = {1.1f, 1.2f, 1.3f, 2.1f, 2.2f, 2.3f};
  std::string texts = "a1  a2  a3  b1  b2  b3  ";
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Ints3", Range{1, 2, 1}.index, kOrder, ints.data()));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Reals3", Range{1, 2, 1}.index, kOrder, reals.data()));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Texts3", Range{1, 2, 1}.index, kOrder, texts.data()));

  EXPECT_EQ(get<int>("LIST", "Ints3", Range{1, 2, 1}, 6), ints);
  EXPECT_EQ(get<float>("LIST", "Reals3", Range{1, 2, 1}, 6), reals);
  // With a second triple for the values, reals come back with the cell index fastest, {1.1, 2.1,
  // 1.2, ...}, while integers and texts stay in cell-major order.
  EXPECT_EQ(get<int>("LIST", "Ints3", Range{1, 2, 1, 1, 3, 1}, 6), ints);
  EXPECT_EQ(get<float>("LIST", "Reals3", Range{1, 2, 1, 1, 3, 1}, 6),
            (std::vector<float>{1.1f, 2.1f, 1.2f, 2.2f, 1.3f, 2.3f}));
  EXPECT_EQ(get_text("LIST", "Texts3", Range{1, 2, 1, 1, 3, 1}, 24), texts);
  // One value of each cell, and one cell's values with a step.
  EXPECT_EQ(get<int>("LIST", "Ints3", Range{1, 2, 1, 2, 2, 1}, 2), (std::vector<int>{12, 22}));
  EXPECT_EQ(get<float>("LIST", "Reals3", Range{2, 2, 1, 1, 3, 2}, 2),
            (std::vector<float>{2.1f, 2.3f}));
  EXPECT_EQ(get_text("LIST", "Texts3", Range{2, 2, 1}, 12), "b1  b2  b3  ");
  // A 2-D put uses the same flat order as the 2-D get.
  std::vector<float> column_major = {9.1f, 9.2f, 8.1f, 8.2f, 7.1f, 7.2f};
  // Read with the cell index fastest, cell 1 gets 9.1, 8.1, 7.1 and cell 2 gets 9.2, 8.2, 7.2. A
  // 1-D read of cell 1 then returns those three.
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Reals3", Range{1, 2, 1, 1, 3, 1}.index, kOrder,
                                  column_major.data()));
  EXPECT_EQ(get<float>("LIST", "Reals3", Range{1, 1, 1}, 3),
            (std::vector<float>{9.1f, 8.1f, 7.1f}));
}

TEST_F(VobexModelTest, TwoDimensionalGroupsGrowInBothDimensions) {
  // Cell (r, t) holds 10 r + t; written one cell at a time, in no order.
  for (int t : {2, 1}) {
    // Writes are out of order, by t = 2 then 1 and r = 3, 1, 2, so the reads show that placement
    // depends on the index alone.
    for (int r : {3, 1, 2}) {
      int v = 10 * r + t;
      float f = static_cast<float>(v);
      // "k" plus two digits plus five blanks is exactly the 8-byte width of Key.
      std::string k = "k" + std::to_string(v) + "     ";
      ASSERT_VOBEX(
          vobex_put_elements(&fd_, "GRID", "Count", Range{r, r, 1, t, t, 1}.index, kOrder, &v));
      ASSERT_VOBEX(
          vobex_put_elements(&fd_, "GRID", "Level", Range{r, r, 1, t, t, 1}.index, kOrder, &f));
      ASSERT_VOBEX(
          vobex_put_elements(&fd_, "GRID", "Key", Range{r, r, 1, t, t, 1}.index, kOrder, k.data()));
    }
  }
  // Integers vary the second index fastest: (1,1)=11, (1,2)=12, (2,1)=21 and so on. Reals vary the
  // first index fastest: 11, 21, 31, 12, ...
  EXPECT_EQ(get<int>("GRID", "Count", Range{1, 3, 1, 1, 2, 1}, 6),
            (std::vector<int>{11, 12, 21, 22, 31, 32}));
  EXPECT_EQ(get<float>("GRID", "Level", Range{1, 3, 1, 1, 2, 1}, 6),
            (std::vector<float>{11, 21, 31, 12, 22, 32}));
  // Rows 2..3 by columns 1..2 give four keys of 8 bytes, 32 in all.
  EXPECT_EQ(get_text("GRID", "Key", Range{2, 3, 1, 1, 2, 1}, 32),
            "k21     k22     k31     k32     ");
  // Growing the first dimension later keeps what the others hold.
  int v = 51;
  // Writing (5,1) grows the first dimension from 3 to 5. Rows 4 and 5 read as zeros except 51 at
  // (5,1), and the earlier cells keep their values.
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "GRID", "Count", Range{5, 5, 1, 1, 1, 1}.index, kOrder, &v));
  EXPECT_EQ(get<int>("GRID", "Count", Range{3, 5, 1, 1, 2, 1}, 6),
            (std::vector<int>{31, 32, 0, 0, 51, 0}));
  EXPECT_EQ(get<float>("GRID", "Level", Range{4, 5, 1, 2, 2, 1}, 2), (std::vector<float>{0, 0}));
  // A triple for the first dimension alone takes the second whole.
  EXPECT_EQ(get<int>("GRID", "Count", Range{1, 1, 1}, 2), (std::vector<int>{11, 12}));
  // A fixed second dimension reads whole however far it was written.
  int wide[2] = {0, 3};
  // WIDE's first dimension grows and its second is fixed at 3. Writing v, still 51, at (2,2) puts
  // it at flat position (2-1)*3 + (2-1) = 4 of a 2x3 read.
  ASSERT_VOBEX(vobex_define_group(&fd_, "WIDE", "PAIR", 2, wide));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "WIDE", "Count", Range{2, 2, 1, 2, 2, 1}.index, kOrder, &v));
  EXPECT_EQ(get<int>("WIDE", "Count", Range{1, 2, 1, 1, 3, 1}, 6),
            (std::vector<int>{0, 0, 0, 0, 51, 0}));
  // One triple takes all three fixed values of row 2, 3 * 8 = 24 blank bytes, although only column
  // 2 was written.
  EXPECT_EQ(get_text("WIDE", "Key", Range{2, 2, 1}, 24), std::string(24, ' '));
  // The group's cell name comes back blank-padded to 16 characters plus a NUL, hence the buffer of
  // 17. ndims goes in as the room of dims and order and comes back as the group's rank.
  char cell[17];
  int ndims = 5, dims[5], order[5];
  ASSERT_VOBEX(vobex_inquire_group(&fd_, "GRID", cell, &ndims, dims, order));
  EXPECT_EQ(std::string(cell), "PAIR            ");
  EXPECT_EQ(ndims, 2);
  // GRID was written up to row 5 and column 2, so these are its current sizes.
  EXPECT_EQ(dims[0], 5);
  EXPECT_EQ(dims[1], 2);
  EXPECT_EQ(order[1], 2);
  // With room for one dimension the rank still comes back as 2, but dims[1] keeps its -7 sentinel.
  ndims = 1;
  dims[1] = -7;
  ASSERT_VOBEX(vobex_inquire_group(&fd_, "GRID", cell, &ndims, dims, order));
  EXPECT_EQ(ndims, 2);
  EXPECT_EQ(dims[1], -7);  // only the room given is filled
}

TEST_F(VobexModelTest, EmptyRangesSucceedAndChangeNothing) {
  // A range whose end is below its start addresses no cells, so room 0 and a null buffer are
  // accepted.
  int max_index = -1, room = 0;
  ASSERT_VOBEX(
      vobex_get_elements(&fd_, "LIST", "Count", Range{1, 0, 1}.index, kOrder, &room, nullptr));
  // The empty put must not grow LIST; its highest index stays 0.
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Count", Range{5, 4, 1}.index, kOrder, nullptr));
  ASSERT_VOBEX(vobex_max_cell_index(&fd_, "LIST", &max_index));
  EXPECT_EQ(max_index, 0);
}

// One refused read: the range and room passed, the expected code, and a substring the last error
// must contain.
struct BadCall {
  const char* what;
  const char* group;
  const char* element;
  Range range;
  // Room in bytes. The check also reads buffer[room], so room must stay below the 65-byte buffer.
  int room;
  int code;
  const char* message;  // a part of the last error
};

TEST_F(VobexModelTest, BadRangesAndNamesFailWithAClearMessage) {
  std::vector<int> counts = {1, 2, 3};
  // Three cells are written first so that "past written" has a highest index of 3 to report.
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Count", Range{1, 3, 1}.index, kOrder, counts.data()));
  // "room" needs 3 ints = 12 bytes against 11 given. "gap" has a middle triple of zeros followed
  // by a used one. "too many triples" gives LIST, a 1-D group of single-valued Count, two triples.
  const BadCall calls[] = {
      {"step 0", "LIST", "Count", Range{1, 3, 0}, 64, VOBEX_E_RANGE, "step 0 in dimension 1"},
      {"index 0", "LIST", "Count", Range{0, 2, 1}, 64, VOBEX_E_RANGE,
       "index 0 in dimension 1 is below 1"},
      {"past written", "LIST", "Count", Range{2, 4, 1}, 64, VOBEX_E_RANGE,
       "past the highest index written (3)"},
      {"past fixed", "FIXED", "Count", Range{5, 5, 1}, 64, VOBEX_E_RANGE, "past the fixed size 4"},
      {"past values", "LIST", "Ints3", Range{1, 1, 1, 2, 4, 1}, 64, VOBEX_E_RANGE,
       "past the element's 3 values"},
      {"too many triples", "LIST", "Count", Range{1, 1, 1, 1, 1, 1}, 64, VOBEX_E_RANGE,
       "2 triples address only 1"},
      {"gap", "LIST", "Count", Range{1, 1, 1, 0, 0, 0, 1, 1, 1}, 64, VOBEX_E_RANGE,
       "follows an unused triple"},
      {"room", "LIST", "Count", Range{1, 3, 1}, 11, VOBEX_E_RANGE,
       "room of 11 bytes is too small for the 12"},
      {"group", "NOPE", "Count", Range{1, 1, 1}, 64, VOBEX_E_NOT_FOUND,
       "group 'NOPE' does not exist"},
      {"element", "LIST", "Nope", Range{1, 1, 1}, 64, VOBEX_E_NOT_FOUND,
       "element 'Nope' does not exist"},
      {"not in cell", "LIST", "Other", Range{1, 1, 1}, 64, VOBEX_E_NOT_FOUND,
       "element 'Other' is not in cell 'ROW' of group 'LIST'"},
      {"long name", "LIST", "Count_is_too_long", Range{1, 1, 1}, 64, VOBEX_E_NOT_FOUND,
       "longer than 16"},
  };
  for (const BadCall& c : calls) {
    // The buffer is pre-filled with '#' so that a refused read that wrote at or past the room is
    // caught at buffer[room].
    std::vector<char> buffer(65, '#');
    int room = c.room;
    EXPECT_EQ(c.code, vobex_get_elements(&fd_, c.group, c.element, c.range.index, kOrder, &room,
                                         buffer.data()))
        << c.what;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.what << ": " << last_error();
    EXPECT_EQ(buffer[c.room], '#') << c.what << ": wrote past the room";
  }
  // A write past a fixed dimension or with a bad step changes nothing.
  int v = 9;
  // Cells 3..5 cross FIXED's size of 4, and the whole put is refused; cells 3 and 4 are not
  // written, so FIXED's highest index stays 0.
  EXPECT_VOBEX_FAILS(VOBEX_E_RANGE,
                     vobex_put_elements(&fd_, "FIXED", "Count", Range{3, 5, 1}.index, kOrder, &v));
  // A step of -1 is refused and LIST keeps its highest index of 3.
  EXPECT_VOBEX_FAILS(VOBEX_E_RANGE,
                     vobex_put_elements(&fd_, "LIST", "Count", Range{4, 5, -1}.index, kOrder, &v));
  int max_index = 0;
  ASSERT_VOBEX(vobex_max_cell_index(&fd_, "FIXED", &max_index));
  EXPECT_EQ(max_index, 0);
  ASSERT_VOBEX(vobex_max_cell_index(&fd_, "LIST", &max_index));
  EXPECT_EQ(max_index, 3);
}

TEST_F(VobexModelTest, AttributesKeepCreationOrderAndPutCreates) {
  int value = 0;
  char name[17];
  // A group with no attributes has no first attribute.
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_first_int_attribute(&fd_, "LIST", name, &value));
  // N_zeta is put twice. The second put replaces its value with 7 and leaves it first, so the
  // group ends with two attributes, N_zeta then N_alpha.
  for (auto [n, v] : {std::pair{"N_zeta", 3}, {"N_alpha", 1}, {"N_zeta", 7}}) {
    ASSERT_VOBEX(vobex_put_int_attribute(&fd_, "LIST", n, &v));
  }
  ASSERT_VOBEX(vobex_first_int_attribute(&fd_, "LIST", name, &value));
  EXPECT_EQ(std::string(name), "N_zeta");
  EXPECT_EQ(value, 7);
  // Position 1 names the second attribute created, N_alpha, so positions count from 0.
  ASSERT_VOBEX(vobex_int_attribute_at(&fd_, "LIST", 1, name, &value));
  EXPECT_EQ(std::string(name), "N_alpha");
  ASSERT_VOBEX(vobex_get_int_attribute(&fd_, "LIST", "N_alpha", &value));
  EXPECT_EQ(value, 1);
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_get_int_attribute(&fd_, "LIST", "N_beta", &value));
  EXPECT_NE(last_error().find("attribute 'N_beta' does not exist in group 'LIST'"),
            std::string::npos);
}

TEST_F(VobexModelTest, InquiriesAndNameLists) {
  // The type gets 8 characters and a NUL, so the text type reads "CHARACTE". The others hold 16 or
  // 64 characters and a NUL.
  char type[9], quantity[17], unit[17], description[65];
  int size = 0, ndims = 5, dims[5] = {};
  ASSERT_VOBEX(
      vobex_inquire_element(&fd_, "Count", type, &size, quantity, unit, description, &ndims, dims));
  EXPECT_EQ(std::string(type), "INTEGER");
  EXPECT_EQ(size, 4);
  EXPECT_EQ(std::string(quantity) + "|" + unit + "|" + description, "Number|-|a count");
  // A single-valued element reports rank 0.
  EXPECT_EQ(ndims, 0);
  ndims = 5;
  ASSERT_VOBEX(vobex_inquire_element(&fd_, "Texts3", type, &size, quantity, unit, description,
                                     &ndims, dims));
  EXPECT_EQ(std::string(type), "CHARACTE");
  EXPECT_EQ(size, 4);
  EXPECT_EQ(ndims, 1);
  EXPECT_EQ(dims[0], 3);
  ndims = 0;
  // Null for the optional outputs and a room of 0 for dims still return the type and the rank of
  // 1.
  ASSERT_VOBEX(vobex_inquire_element(&fd_, "Reals3", type, &size, nullptr, nullptr, nullptr, &ndims,
                                     nullptr));
  EXPECT_EQ(std::string(type), "REAL");
  EXPECT_EQ(ndims, 1);

  // Slots of 17 blank-padded characters, one NUL after the last.
  char names[17 * 4] = {};
  std::memset(names, '#', sizeof names);
  // count goes in as the number of 17-byte slots and comes back as the number of names, 3 here.
  int count = 4;
  ASSERT_VOBEX(vobex_cell_elements(&fd_, "PAIR", &count, names));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(names), "Count            Level            Key              ");
  // Three slots fill bytes 0..50 and the NUL is at 51, so byte 52 still holds '#'.
  EXPECT_EQ(names[52], '#');
  // Names filling the room exactly: the NUL takes the last slot's final blank.
  count = 3;
  // Room for exactly three slots is 51 bytes plus one. The NUL lands at index 50, the last slot's
  // final blank, and index 51 is left alone.
  char exact[17 * 3 + 1];
  exact[51] = '#';
  ASSERT_VOBEX(vobex_cell_elements(&fd_, "PAIR", &count, exact));
  EXPECT_EQ(std::string(exact), "Count            Level            Key             ");
  EXPECT_EQ(exact[51], '#');
  count = 2;
  // Room for two names is too little for PAIR's three.
  EXPECT_VOBEX_FAILS(VOBEX_E_RANGE, vobex_cell_elements(&fd_, "PAIR", &count, names));

  char group[17], cell[17];
  std::vector<std::string> seen;
  // Groups come back in the order they were defined. A next after the last fails with not-found.
  for (int rc = vobex_first_group(&fd_, group, cell); rc == 0;
       rc = vobex_next_group(&fd_, group, cell)) {
    seen.push_back(std::string(group) + "/" + cell);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"LIST/ROW", "GRID/PAIR", "FIXED/PAIR"}));
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_next_group(&fd_, group, cell));
}

TEST_F(VobexModelTest, DefinitionsAreCheckedBeforeAnythingChanges) {
  // Each refused definition must leave nothing behind; the checks after the list look for
  // leftovers.
  int zero = 0, six = 6, dims6[6] = {1, 1, 1, 1, 1, 1};
  // Count exists already, and redefining it fails even with another type.
  EXPECT_VOBEX_FAILS(VOBEX_E_EXISTS, vobex_define_element(&fd_, "Count", VOBEX_TYPE_REAL, 0, 0,
                                                          nullptr, nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_element(&fd_, "", VOBEX_TYPE_REAL, 0, 0,
                                                            nullptr, nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT,
                     vobex_define_element(&fd_, "Seventeen_chars__", VOBEX_TYPE_REAL, 0, 0, nullptr,
                                          nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_element(&fd_, "T0", VOBEX_TYPE_TEXT, 0, 0,
                                                            nullptr, nullptr, nullptr, nullptr));
  // 9 is not a type code.
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT,
                     vobex_define_element(&fd_, "T9", 9, 4, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_element(&fd_, "D0", VOBEX_TYPE_INTEGER, 0, 1,
                                                            &zero, nullptr, nullptr, nullptr));
  // Six dimensions are refused here and for the group below.
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_element(&fd_, "D6", VOBEX_TYPE_INTEGER, 0, 6,
                                                            dims6, nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT,
                     vobex_define_element(&fd_, "Q", VOBEX_TYPE_INTEGER, 0, 0, nullptr,
                                          "seventeen chars!!", nullptr, nullptr));
  const char* twice[] = {"Count", "Count"};
  const char* missing[] = {"Count", "Missing"};
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_cell(&fd_, "TWICE", 2, twice));
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_define_cell(&fd_, "MISSING", 2, missing));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_cell(&fd_, "EMPTY", 0, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_define_group(&fd_, "G", "NOCELL", 1, &zero));
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_define_group(&fd_, "G", "ROW", 6, dims6));
  EXPECT_VOBEX_FAILS(VOBEX_E_EXISTS, vobex_define_group(&fd_, "LIST", "ROW", 1, &six));
  char type[9];
  // D0 was refused for its zero dimension, so it does not exist now.
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_inquire_element(&fd_, "D0", type, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr));
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_define_cell(&fd_, "MISSING2", 1, missing + 1));
  int count = 0;
  // TWICE was refused for its repeated element, so no such cell exists.
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_cell_elements(&fd_, "TWICE", &count, nullptr));
}

// Write, read back, write again: the second file is byte for byte the first.
// Columns read back from the file are filled by the read alone; growing them
// keeps those bytes and sets only the new cells to zeros and blanks.
TEST_F(VobexModelTest, ColumnsReadFromTheFileGrowKeepingTheirValues) {
  // LIST gets three cells and GRID two rows in column 1, then the file is closed and reopened for
  // update so the columns are read from the file.
  std::vector<int> counts = {1, 2, 3};
  std::string keys = "k1      k2      k3      ";
  int grid[2] = {21, 22};
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Count", Range{1, 3, 1}.index, kOrder, counts.data()));
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Key", Range{1, 3, 1}.index, kOrder, keys.data()));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "GRID", "Count", Range{1, 2, 1, 1, 1, 1}.index, kOrder, grid));
  ASSERT_VOBEX(vobex_close(&fd_));
  ASSERT_VOBEX(vobex_open(&fd_, path_.c_str(), path_.c_str(), ' ', 'u'));
  int v = 9;
  // Cell 5 grows LIST past cell 4, which was never written and reads as 0 and 8 blanks.
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Count", Range{5, 5, 1}.index, kOrder, &v));
  ASSERT_VOBEX(vobex_put_elements(&fd_, "LIST", "Key", Range{5, 5, 1}.index, kOrder, "k5      "));
  // (3,2) grows both dimensions of GRID. With the second index fastest the six values read
  // (1,1)=21, (1,2)=0, (2,1)=22, (2,2)=0, (3,1)=0, (3,2)=9.
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "GRID", "Count", Range{3, 3, 1, 2, 2, 1}.index, kOrder, &v));
  EXPECT_EQ(get<int>("LIST", "Count", Range{1, 5, 1}, 5), (std::vector<int>{1, 2, 3, 0, 9}));
  EXPECT_EQ(get_text("LIST", "Key", Range{1, 5, 1}, 40), keys + std::string(8, ' ') + "k5      ");
  EXPECT_EQ(get<int>("GRID", "Count", Range{1, 3, 1, 1, 2, 1}, 6),
            (std::vector<int>{21, 0, 22, 0, 0, 9}));
}

TEST_F(VobexModelTest, RoundTripThroughTheFile) {
  // 3e38f lies near the top of the float range, so a narrowing or rounding in the round trip would
  // show.
  std::vector<float> levels = {0.5f, -1.25f, 3e38f};
  // 36 characters fill three cells of three 4-byte texts.
  std::string texts = "abcdefghijklmnopqrstuvwxyz0123456789";
  int v = 42, grid = 7;
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Level", Range{1, 3, 1}.index, kOrder, levels.data()));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Texts3", Range{1, 3, 1}.index, kOrder, texts.data()));
  // Writing (2,3) grows GRID to 2 by 3; in a full read it is the last of six values.
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "GRID", "Count", Range{2, 2, 1, 3, 3, 1}.index, kOrder, &grid));
  ASSERT_VOBEX(vobex_put_int_attribute(&fd_, "LIST", "N_rows", &v));
  ASSERT_VOBEX(vobex_close(&fd_));
  // The bytes of the first close, compared later with the second close.
  std::vector<unsigned char> first = read_bytes(path_);

  ASSERT_VOBEX(vobex_open(&fd_, path_.c_str(), path_.c_str(), ' ', 'u'));
  EXPECT_EQ(get<float>("LIST", "Level", Range{1, 3, 1}, 3), levels);
  EXPECT_EQ(get_text("LIST", "Texts3", Range{1, 3, 1}, 36), texts);
  EXPECT_EQ(get<int>("GRID", "Count", Range{1, 2, 1, 1, 3, 1}, 6),
            (std::vector<int>{0, 0, 0, 0, 0, 7}));
  // Key was never written, so all three cells read blank.
  EXPECT_EQ(get_text("LIST", "Key", Range{1, 3, 1}, 24), std::string(24, ' '));
  ASSERT_VOBEX(vobex_get_int_attribute(&fd_, "LIST", "N_rows", &v));
  EXPECT_EQ(v, 42);
  // Rewrite every value with itself, then write the file again.
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "LIST", "Level", Range{1, 3, 1}.index, kOrder, levels.data()));
  ASSERT_VOBEX(
      vobex_put_elements(&fd_, "GRID", "Count", Range{2, 2, 1, 3, 3, 1}.index, kOrder, &grid));
  ASSERT_VOBEX(vobex_close(&fd_));
  EXPECT_EQ(read_bytes(path_), first);
  ASSERT_VOBEX(vobex_open(&fd_, path_.c_str(), path_.c_str(), ' ', 'r'));
  // The file must read back whole when opened read-only, with walk_file returning 0.
  EXPECT_EQ(walk_file(fd_), 0);
}

}  // namespace
}  // namespace vobex_test
