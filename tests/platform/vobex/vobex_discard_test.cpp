// Dropping the unwritten changes of an image, and the fault-injection hook
// that the case model's save tests use.
#include <string>

#include "vobex/vobex_testing.h"
#include "vobex_test_support.h"

namespace vobex_test {
namespace {

class VobexDiscardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("case.vbx");
    create_value_file(path_);
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
    put(fd, 1, 7);
    ASSERT_VOBEX(vobex_close(&fd));
  }
  // Runs after every test and calls vobex_test_fail_call(0), so a call count armed by a test is
  // not carried into the next test.
  void TearDown() override { vobex_test_fail_call(0); }

  // Writes one int into element "Value" of the given cell of group G; ASSERT_VOBEX inside this
  // void helper only returns from the helper, so the calling test goes on after a failed put.
  void put(int fd, int cell, int value) {
    ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{cell, cell, 1}.index, kOrder, &value));
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(VobexDiscardTest, DroppedChangesNeverReachTheFileAndEveryDescriptorSeesTheFile) {
  const auto before = read_bytes(path_);
  int writer = 0, reader = 0;
  ASSERT_VOBEX(vobex_open(&writer, path_.c_str(), path_.c_str(), ' ', 'u'));
  ASSERT_VOBEX(vobex_open(&reader, path_.c_str(), path_.c_str(), ' ', 'r'));
  put(writer, 1, 8);
  put(writer, 3, 9);
  int one = 99;
  ASSERT_VOBEX(vobex_put_int_attribute(&writer, "G", "N", &one));
  // The writer has put 8 in cell 1, put 9 in cell 3 and added attribute N; dropping its image must
  // undo all three.
  ASSERT_VOBEX(vobex_discard_changes(&writer));
  int max_index = 0, value = 0, room = 4;
  // The reader was opened before the discard, yet it still sees one cell, value 7 and no N, so
  // none of the writer's changes reached what other descriptors see.
  ASSERT_VOBEX(vobex_max_cell_index(&reader, "G", &max_index));
  EXPECT_EQ(max_index, 1);
  ASSERT_VOBEX(
      vobex_get_elements(&reader, "G", "Value", Range{1, 1, 1}.index, kOrder, &room, &value));
  EXPECT_EQ(value, 7);
  EXPECT_VOBEX_FAILS(VOBEX_E_NOT_FOUND, vobex_get_int_attribute(&reader, "G", "N", &value));
  ASSERT_VOBEX(vobex_close(&writer));
  ASSERT_VOBEX(vobex_close(&reader));
  // The bytes match those read before either open, so closing the writer after the discard writes
  // nothing.
  EXPECT_EQ(read_bytes(path_), before);
  // An unchanged image and a read-only descriptor are left alone.
  ASSERT_VOBEX(vobex_open(&reader, path_.c_str(), path_.c_str(), ' ', 'r'));
  ASSERT_VOBEX(vobex_discard_changes(&reader));
  ASSERT_VOBEX(vobex_close(&reader));
  // After close the descriptor is no longer valid, so even a discard on it fails.
  EXPECT_VOBEX_FAILS(VOBEX_E_DESCRIPTOR, vobex_discard_changes(&reader));
}

TEST_F(VobexDiscardTest, TheArmedCallFailsOnceAndChangesNothing) {
  int fd = 0;
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
  ASSERT_VOBEX(vobex_test_fail_call(2));
  put(fd, 1, 10);
  int value = 11;
  EXPECT_VOBEX_FAILS(VOBEX_E_IO,
                     vobex_put_elements(&fd, "G", "Value", Range{2, 2, 1}.index, kOrder, &value));
  EXPECT_EQ(last_error(), "injected failure of call 2");
  // Counting starts after arming: put of cell 1 is call 1 and succeeds, the put of cell 2 is call
  // 2 and fails.
  EXPECT_EQ(vobex_test_calls_counted(), 2);
  int max_index = 0;
  ASSERT_VOBEX(vobex_max_cell_index(&fd, "G", &max_index));
  // The failed put of cell 2 did not raise the maximum cell index to 2.
  EXPECT_EQ(max_index, 1);
  // Counting goes on past the injected failure, and call 3 succeeds, so the failure fires once.
  EXPECT_EQ(vobex_test_calls_counted(), 3);
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_test_fail_call(-1));
  ASSERT_VOBEX(vobex_close(&fd));
}

}  // namespace
}  // namespace vobex_test
