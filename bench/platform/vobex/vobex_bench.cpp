// The file library against the plain system calls it stands on: (a) opening a
// 100 MB file and reading one real element over its 1,000,000 cells against a
// pread(2) of the same bytes, both when the column was checked before in this
// process and when the file changed since, each into a buffer on a cache line
// (argument 0) and 16 bytes past one (16), (b) writing the 100 MB file against
// write(2) and fsync(2) of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vobex/vobex.h"

namespace {

constexpr int kCells = 1000000;
constexpr int kElements = 25;  // 25 reals of 4 bytes over 1,000,000 cells: 100 MB
const int kOrder[5] = {1, 2, 3, 4, 5};

void check(int rc, const char* what) {
  if (rc != 0) {
    char text[VOBEX_ERROR_LEN];
    vobex_error(0, text);
    std::fprintf(stderr, "%s: %s\n", what, text);
    std::abort();
  }
}

std::string element_name(int i) {
  return "Value_" + std::to_string(i);
}

// A temporary directory with the 100 MB file, made once for all benchmarks.
class BigFile {
 public:
  BigFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vobex-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = dir_ + "/big.vbx";
    int fd = 0, variable = 0;
    check(vobex_create(&fd, path_.c_str()), "create");
    std::vector<std::string> names;
    for (int i = 0; i < kElements; ++i) {
      names.push_back(element_name(i));
      check(vobex_define_element(&fd, names.back().c_str(), VOBEX_TYPE_REAL, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr),
            "define element");
    }
    std::vector<const char*> cell;
    for (const std::string& n : names) {
      cell.push_back(n.c_str());
    }
    check(vobex_define_cell(&fd, "CELL", kElements, cell.data()), "define cell");
    check(vobex_define_group(&fd, "BIG", "CELL", 1, &variable), "define group");
    std::vector<float> values(kCells);
    int range[15] = {1, kCells, 1};
    for (int i = 0; i < kElements; ++i) {
      for (int c = 0; c < kCells; ++c) {
        values[c] = static_cast<float>(i) + static_cast<float>(c) * 1e-3f;
      }
      check(vobex_put_elements(&fd, "BIG", names[i].c_str(), range, kOrder, values.data()), "put");
    }
    check(vobex_close(&fd), "close");
    // The library trusts its record of checked columns only for files whose
    // times lie two seconds back; the files it is used on are older than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
  ~BigFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_, path_;
};

BigFile& big_file() {
  static BigFile file;
  return file;
}

// The caller's buffer for one column, its start a given number of bytes past a
// cache line: malloc gives a fresh large block 16 bytes past one, a reused
// block anywhere, and the checksum's speed depends on it.
class ColumnBuffer {
 public:
  explicit ColumnBuffer(int64_t offset)
      : storage_(static_cast<std::byte*>(std::aligned_alloc(64, kCells * 4 + 64))),
        data_(reinterpret_cast<float*>(storage_.get() + offset)) {
    std::memset(storage_.get(), 0, kCells * 4 + 64);
  }
  float* data() { return data_; }

 private:
  struct Free {
    void operator()(std::byte* p) const { std::free(p); }
  };
  std::unique_ptr<std::byte, Free> storage_;
  float* data_;
};

void BM_OpenAndReadOneElement(benchmark::State& state) {
  const std::string& path = big_file().path();
  ColumnBuffer out(state.range(0));
  int range[15] = {1, kCells, 1};
  int room = kCells * 4;
  for (auto _ : state) {
    int fd = 0;
    check(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'), "open");
    check(vobex_get_elements(&fd, "BIG", "Value_12", range, kOrder, &room, out.data()), "get");
    check(vobex_close(&fd), "close");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kCells} * 4);
}
BENCHMARK(BM_OpenAndReadOneElement)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// The baseline: open(2) and one pread(2) of as many bytes from the same file.
void BM_PreadSameBytes(benchmark::State& state) {
  const std::string& path = big_file().path();
  ColumnBuffer out(state.range(0));
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (pread(fd, out.data(), kCells * 4, off_t{12} * kCells * 4) != kCells * 4) {
      std::abort();
    }
    close(fd);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kCells} * 4);
}
BENCHMARK(BM_PreadSameBytes)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// Changes the file's times (as a change in place would change them), so that
// the read checks the column's checksum, then opens and reads.
void read_after_change(const std::string& path, const int* range, int room, void* out) {
  if (utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) {
    std::abort();
  }
  int fd = 0;
  check(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'), "open");
  check(vobex_get_elements(&fd, "BIG", "Value_12", range, kOrder, &room, out), "get");
  check(vobex_close(&fd), "close");
}

// As the first one, but the file changes before every open.
void BM_OpenAndReadOneElementChangedFile(benchmark::State& state) {
  const std::string& path = big_file().path();
  ColumnBuffer out(state.range(0));
  int range[15] = {1, kCells, 1};
  for (auto _ : state) {
    read_after_change(path, range, kCells * 4, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kCells} * 4);
}
BENCHMARK(BM_OpenAndReadOneElementChangedFile)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// As the one before, but only one cell is read: the whole column is brought
// into memory and checked.
void BM_OpenAndReadOneCellChangedFile(benchmark::State& state) {
  const std::string& path = big_file().path();
  float value = 0;
  int range[15] = {500000, 500000, 1};
  for (auto _ : state) {
    read_after_change(path, range, 4, &value);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kCells} * 4);
}
BENCHMARK(BM_OpenAndReadOneCellChangedFile)->Unit(benchmark::kMicrosecond);

// One changed value, then the whole file written again (the columns are in
// memory after the first pass).
void BM_Flush100MB(benchmark::State& state) {
  const std::string& path = big_file().path();
  int fd = 0;
  check(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'), "open");
  std::vector<float> all(kCells);
  int range[15] = {1, kCells, 1}, room = kCells * 4;
  for (int i = 0; i < kElements; ++i) {  // bring every column into memory
    check(vobex_get_elements(&fd, "BIG", element_name(i).c_str(), range, kOrder, &room, all.data()),
          "get");
    check(vobex_put_elements(&fd, "BIG", element_name(i).c_str(), range, kOrder, all.data()),
          "put");
  }
  check(vobex_flush_data(&fd), "flush");
  float v = 0;
  int one[15] = {7, 7, 1};
  for (auto _ : state) {
    v += 1;
    check(vobex_put_elements(&fd, "BIG", "Value_3", one, kOrder, &v), "put");
    check(vobex_flush_data(&fd), "flush");
  }
  check(vobex_close(&fd), "close");
  state.SetBytesProcessed(state.iterations() * int64_t{kCells} * 4 * kElements);
}
BENCHMARK(BM_Flush100MB)->Unit(benchmark::kMillisecond)->Iterations(12);

// The baseline: the same bytes into a new file with write(2), then fsync(2).
void BM_WriteAndFsync100MB(benchmark::State& state) {
  std::string path = big_file().dir() + "/plain.bin";
  std::vector<char> bytes(size_t{kCells} * 4 * kElements, 'x');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        std::abort();
      }
      done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteAndFsync100MB)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
