// The version record of the engine library: the four-part text and the
// result codes, against fixture libraries of known versions.

#include <gtest/gtest.h>

#include <fstream>

#include "tarno_model_test_support.h"

namespace {

class TarnoModelVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a new model whose case file lies in its own temporary directory.
    model = std::make_unique<tarno_model>(dir.path() + "net.tri", TARNO_BIN_DIR);
  }

  int version_of(const std::string& file, std::string& text) {
    // The result is the return code, and the version text is filled in only on success.
    return tarno_model_test_peer(*model).get_file_version(file.c_str(), text);
  }

  temp_case_dir dir;
  std::unique_ptr<tarno_model> model;
};

TEST_F(TarnoModelVersion, TextTakesTheProductMajorAndTheFileMinorBuildAndRevision) {
  struct row {
    const char* library;
    const char* text;
  };
  // "before" must be replaced, and the largest fixture shows that every part can reach 65535.
  for (const row& entry : {row{VERSION_FIXTURE_MIXED, "6.2.3.4"},
                           row{VERSION_FIXTURE_LARGE, "65535.65535.65535.65535"}}) {
    std::string text = "before";
    EXPECT_EQ(version_of(entry.library, text), 0) << entry.library;
    EXPECT_EQ(text, entry.text);
  }
  // Major 5 comes from the high half of the first word and minor 2 from the low half of the
  // second; build 3 and revision 4 are the two halves of the third. The high half of the second
  // word is not used.
  EXPECT_EQ(tarno_model_test_peer::format_file_version(0x00050000u, 0x00050002u, 0x00030004u),
            "5.2.3.4");
}

TEST_F(TarnoModelVersion, FailuresGiveTheirCodeAndLeaveTheTextAlone) {
  const std::string not_a_library = dir.path() + "plain.so";
  std::ofstream(not_a_library) << "no library";
  struct row {
    std::string library;
    int code;
  };
  // Each failure must return its code and leave "kept" untouched.
  for (const row& entry :
       {row{dir.path() + "missing.so", 1}, row{not_a_library, 1}, row{VERSION_FIXTURE_NO_QUERY, 1},
        row{VERSION_FIXTURE_FAILING, 2}, row{VERSION_FIXTURE_UNSIGNED, 3}}) {
    std::string text = "kept";
    EXPECT_EQ(version_of(entry.library, text), entry.code) << entry.library;
    EXPECT_EQ(text, "kept");
  }
}

TEST_F(TarnoModelVersion, TheEngineLibraryIsFoundUnderItsWindowsName) {
  std::string text;
  // The library is asked for under its Windows file name, and its text must match the configured
  // engine version.
  EXPECT_EQ(version_of("TarnoEngine_native64.dll", text), 0);
  EXPECT_EQ(text, TARNO_ENGINE_VERSION_TEXT);
}

}  // namespace
