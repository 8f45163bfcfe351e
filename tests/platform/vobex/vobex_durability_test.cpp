// A writer killed at any moment leaves the previous complete file or the new
// one, and the temporary it may leave is removed by a later write.
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

constexpr int kCells = 20000;  // large enough for kills to land inside a write

// Every round writes the round number into every cell, a text and an attribute.
[[noreturn]] void write_rounds(const std::string& path) {
  int fd = 0;
  if (vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u') != 0) {
    _exit(2);
  }
  std::vector<int> values(kCells);
  std::string texts(kCells * 8, ' ');
  int start = 0;
  if (vobex_get_int_attribute(&fd, "G", "Round", &start) != 0) {
    _exit(2);
  }
  for (int round = start + 1;; ++round) {
    values.assign(kCells, round);
    std::string tag = "R" + std::to_string(round);
    tag.resize(8, ' ');
    for (int i = 0; i < kCells; ++i) {
      texts.replace(static_cast<size_t>(i) * 8, 8, tag);
    }
    int all = kCells;
    Range r{1, all, 1};
    if (vobex_put_elements(&fd, "G", "Round", r.index, kOrder, values.data()) != 0 ||
        vobex_put_elements(&fd, "G", "Tag", r.index, kOrder, texts.data()) != 0 ||
        vobex_put_int_attribute(&fd, "G", "Round", &round) != 0 || vobex_flush_data(&fd) != 0) {
      _exit(3);
    }
  }
}

// The round the file holds, or -1 when it is not one complete round.
int complete_round(const std::string& path) {
  int fd = 0, round = -1, max_index = 0;
  if (vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r') != 0) {
    ADD_FAILURE() << last_error();
    return -1;
  }
  vobex_get_int_attribute(&fd, "G", "Round", &round);
  vobex_max_cell_index(&fd, "G", &max_index);
  std::vector<int> values(kCells, -2);
  std::string texts(kCells * 8, '?');
  int room = kCells * 4, text_room = kCells * 8;
  Range r{1, kCells, 1};
  bool read = max_index == kCells &&
              vobex_get_elements(&fd, "G", "Round", r.index, kOrder, &room, values.data()) == 0 &&
              vobex_get_elements(&fd, "G", "Tag", r.index, kOrder, &text_room, texts.data()) == 0;
  vobex_close(&fd);
  std::string tag = "R" + std::to_string(round);
  tag.resize(8, ' ');
  for (int i = 0; read && i < kCells; ++i) {
    read = values[i] == round && texts.compare(static_cast<size_t>(i) * 8, 8, tag) == 0;
  }
  return read ? round : -1;
}

TEST(VobexDurabilityTest, KilledWriterLeavesACompleteEarlierOrLaterState) {
  TempDir dir;
  std::string path = dir.file("durable.vbx");
  {
    int fd = 0, variable = 0, zero = 0;
    ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
    ASSERT_VOBEX(vobex_define_element(&fd, "Round", VOBEX_TYPE_INTEGER, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr));
    ASSERT_VOBEX(vobex_define_element(&fd, "Tag", VOBEX_TYPE_TEXT, 8, 0, nullptr, nullptr, nullptr,
                                      nullptr));
    const char* cell[] = {"Round", "Tag"};
    ASSERT_VOBEX(vobex_define_cell(&fd, "CELL", 2, cell));
    ASSERT_VOBEX(vobex_define_group(&fd, "G", "CELL", 1, &variable));
    std::vector<int> zeros(kCells, 0);
    std::string tag(kCells * 8, ' ');
    tag.replace(0, 8, "R0      ");
    for (int i = 1; i < kCells; ++i) {
      tag.replace(static_cast<size_t>(i) * 8, 8, "R0      ");
    }
    ASSERT_VOBEX(
        vobex_put_elements(&fd, "G", "Round", Range{1, kCells, 1}.index, kOrder, zeros.data()));
    ASSERT_VOBEX(
        vobex_put_elements(&fd, "G", "Tag", Range{1, kCells, 1}.index, kOrder, tag.data()));
    ASSERT_VOBEX(vobex_put_int_attribute(&fd, "G", "Round", &zero));
    ASSERT_VOBEX(vobex_close(&fd));
  }
  std::mt19937 random(20240601);
  int last = 0, advanced = 0;
  for (int round = 0; round < 60; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write_rounds(path);
    }
    // Mostly short lives, so kills land inside writes; now and then a long one,
    // so that the file moves on even on a busy machine.
    int wait = round % 6 == 5 ? 150000 : static_cast<int>(random() % 40000);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with " << WEXITSTATUS(status);
    // Each writer continues from the round the file holds, so the file must
    // hold one complete round, the same as before the kill or a later one.
    int now = complete_round(path);
    ASSERT_GE(now, last) << "torn or older file after kill " << round;
    advanced += now != last;
    last = now;
  }
  EXPECT_GT(advanced, 0);  // some kills did land after flushes
}

std::set<std::string> entries_of(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A killed writer's temporary is the size of the file and nothing removed it:
// a quarter of random kills left one. The next write removes those whose
// writer is gone and never one that a live writer holds.
TEST(VobexDurabilityTest, AWriteRemovesTemporariesLeftByWritersThatAreGone) {
  TempDir dir;
  std::string path = dir.file("case.vbx");
  int fd = 0, variable = 0, value = 1;
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(
      vobex_define_element(&fd, "V", VOBEX_TYPE_INTEGER, 0, 0, nullptr, nullptr, nullptr, nullptr));
  const char* cell[] = {"V"};
  ASSERT_VOBEX(vobex_define_cell(&fd, "CELL", 1, cell));
  ASSERT_VOBEX(vobex_define_group(&fd, "G", "CELL", 1, &variable));
  ASSERT_VOBEX(vobex_flush_data(&fd));
  auto temporary = [&](pid_t pid) { return ".case.vbx.vobex-" + std::to_string(pid) + "-1"; };

  pid_t gone = fork();  // a writer that ended without its rename
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    _exit(0);
  }
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  write_bytes(dir.file(temporary(gone)), std::vector<unsigned char>(4096, 7));

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t live = fork();  // a writer still at work on its temporary
  ASSERT_GE(live, 0);
  if (live == 0) {
    int own = ::open(dir.file(temporary(getpid())).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (own < 0 || flock(own, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) {
      _exit(1);
    }
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // Named by a live process that holds no lock (the name's pid was reused).
  write_bytes(dir.file(temporary(1)), {1});
  write_bytes(dir.file(".case.vbx.vobex-notes"), {1});  // not of our form

  ASSERT_VOBEX(vobex_put_elements(&fd, "G", "V", Range{1, 1, 1}.index, kOrder, &value));
  ASSERT_VOBEX(vobex_flush_data(&fd));
  EXPECT_EQ(entries_of(dir.path()), (std::set<std::string>{"case.vbx", temporary(live),
                                                           temporary(1), ".case.vbx.vobex-notes"}));

  kill(live, SIGKILL);
  ASSERT_EQ(waitpid(live, nullptr, 0), live);
  value = 2;
  ASSERT_VOBEX(vobex_put_elements(&fd, "G", "V", Range{1, 1, 1}.index, kOrder, &value));
  ASSERT_VOBEX(vobex_close(&fd));
  EXPECT_EQ(entries_of(dir.path()),
            (std::set<std::string>{"case.vbx", temporary(1), ".case.vbx.vobex-notes"}));
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace vobex_test
