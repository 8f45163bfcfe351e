// A case file its owner made read-only (mode 0444) in a directory the user may
// write: it opens and reads, and every write of it (save, runs, the engine's
// attach, the upgrade, a new case made over it, the file library's own write)
// is refused and changes nothing, until it is made writable again.
//
// Root may write any file, so the case is used by another user: as root the
// test runs its work in a child process that drops to "nobody".

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vobex/vobex.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/tarno_engine.h"
#include "other_user_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int cannot_drop = other_user::cannot_switch;

std::set<std::string> entries_of(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Failures are collected as texts: the work runs in a child process, where
// gtest's own assertions would not reach the parent.
struct findings {
  std::string text;
  void expect(bool ok, const std::string& what) {
    if (!ok) {
      text += what + "\n";
    }
  }
  // The call must fail with an error naming the file as not writable, and
  // leave the directory (case, output, temporaries, backups) as it was.
  void expect_refused(const std::string& label, const std::function<void()>& call,
                      const std::string& path, const std::string& dir) {
    const std::string before = bytes_of(path);
    const std::set<std::string> listed = entries_of(dir);
    try {
      call();
      expect(false, label + ": not refused");
    } catch (const std::exception& error) {
      const std::string message = error.what();
      expect(message.find(path) != std::string::npos &&
                 message.find("is not writable") != std::string::npos,
             label + ": " + message);
    }
    expect(bytes_of(path) == before, label + ": the case file changed");
    expect(entries_of(dir) == listed, label + ": the directory changed");
  }
};

// The scenario, as a user who owns the case but took its write permission
// away. bin: the bin directory; dir: the case's directory (the user's).
std::string read_only_case_scenario(const std::string& bin, const std::string& dir) {
  findings f;
  const std::string path = dir + "kept.tri";
  {
    tarno_model model(path, bin);
    model.add_component("Pipe", {0.0F, 0.0F}, "main").get_property("Length").set_scalar(120.0F);
    model.save_model_input();
    model.close();
  }
  f.expect(chmod(path.c_str(), 0444) == 0, "chmod 0444");
  const std::string saved = bytes_of(path);

  tarno_model model(path, bin);
  // Opening and reading go on working.
  tarno_component& pipe = model.get_component("P main");
  f.expect(pipe.get_property("Length").get_scalar_float() == 120.0F, "read Length");
  pipe.get_property("Length").set_scalar(250.0F);
  f.expect_refused(
      "save", [&] { model.save_model_input(); }, path, dir);
  f.expect_refused(
      "steady run", [&] { model.run_steady(); }, path, dir);
  model.get_property("Transient mode").set_scalar(1.0F);
  f.expect_refused(
      "transient run", [&] { model.run_unsteady(); }, path, dir);
  f.expect_refused(
      "engine attach", [&] { tarno_engine::get_instance()->initialize_engine(model); }, path, dir);
  f.expect_refused(
      "upgrade", [&] { model.upgrade_model(); }, path, dir);
  f.expect_refused(
      "new case over it", [&] { model.new_tarno_case(path); }, path, dir);
  // Called again, refused again; the edit stays in memory.
  f.expect_refused(
      "save again", [&] { model.save_model_input(); }, path, dir);
  f.expect(model.get_component("P main").get_property("Length").get_scalar_float() == 250.0F,
           "the edit stays in memory");

  // The file library's own write refuses it too, whoever writes.
  {
    int fd = 0;
    f.expect(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u') == VOBEX_OK, "C open 'u'");
    const int index[15] = {1, 1, 1};
    const char text[8] = {'O', 't', 'h', 'e', 'r', ' ', ' ', ' '};
    f.expect(vobex_put_elements(&fd, "CASE_INFORMATION", "Case", index, nullptr, text) == VOBEX_OK,
             "C put");
    f.expect(vobex_flush_data(&fd) == VOBEX_E_READ_ONLY, "C flush refused");
    char error[VOBEX_ERROR_LEN] = {};
    vobex_error(0, error);
    f.expect(std::string(error).find("is not writable") != std::string::npos, error);
    vobex_discard_changes(&fd);
    vobex_close(&fd);
  }
  f.expect(bytes_of(path) == saved, "the case file changed");

  // Made writable again, the same model saves its edit.
  f.expect(chmod(path.c_str(), 0644) == 0, "chmod 0644");
  try {
    model.get_property("Transient mode").set_scalar(0.0F);
    model.save_model_input();
    model.close();
    tarno_model reopened(path, bin);
    f.expect(reopened.get_component("P main").get_property("Length").get_scalar_float() == 250.0F,
             "the saved edit after a reopen");
  } catch (const std::exception& error) {
    f.expect(false, std::string("save once writable: ") + error.what());
  }
  return f.text;
}

// Runs work in a child process as a user other than root (nobody when the
// test runs as root), and returns what it reported; the exit code 77 when
// the child could not become another user.
int run_as_other_user(const std::function<std::string()>& work, const std::string& owned_dir,
                      std::string& report) {
  uid_t uid = getuid();
  gid_t gid = getgid();
  const bool as_root = geteuid() == 0;
  if (as_root) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) {
      return cannot_drop;
    }
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    for (const auto& entry : fs::recursive_directory_iterator(owned_dir)) {
      if (lchown(entry.path().c_str(), uid, gid) != 0) {
        return cannot_drop;
      }
    }
    if (chown(owned_dir.c_str(), uid, gid) != 0) {
      return cannot_drop;
    }
  }
  // Without root the test's own user is the other user.
  const auto become = [&] {
    return !as_root ||
           (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && geteuid() != 0);
  };
  return other_user::run_in_child(become, work, report);
}

TEST(UnwritableCase, OpensAndReadsButEveryWriteIsRefusedUntilItIsWritable) {
  temp_case_dir dir;
  // The user's own copy of the bin directory: the build tree may be out of
  // another user's reach.
  const std::string bin = dir.path() + "bin/";
  const std::string cases = dir.path() + "cases/";
  fs::create_directories(bin);
  fs::create_directories(cases);
  for (const char* file : {"tarnodef.dat", "untitled.tri"}) {
    fs::copy_file(std::string(TARNO_BIN_DIR) + file, bin + file);
  }
  std::string report;
  const int code =
      run_as_other_user([&] { return read_only_case_scenario(bin, cases); }, dir.path(), report);
  if (code == cannot_drop) {
    GTEST_SKIP() << "cannot run as a user other than root here";
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(report, "");
}

}  // namespace
