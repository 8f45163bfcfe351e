/*
 * Tests version_refusal, which compares the major and minor numbers at the start of an
 * interpreter's version text with the compiled ones. It returns an empty string on a match, a
 * mismatch message naming both versions otherwise, and a parse message when two numbers cannot be
 * read.
 */
#include "python/module_version.h"

#include <gtest/gtest.h>

namespace {

using pytarno::version_refusal;

TEST(ModuleVersion, TheCompiledVersionIsTakenWhateverFollowsIt) {
  // Anything after the minor number, patch level included, is ignored.
  EXPECT_EQ(version_refusal("3.11.2 (main, Apr 28 2025, 14:11:48) [GCC 12.2.0]", 3, 11), "");
  EXPECT_EQ(version_refusal("3.5", 3, 5), "");
}

TEST(ModuleVersion, AnotherMinorOrMajorVersionIsRefusedWithBothVersions) {
  EXPECT_EQ(version_refusal("3.6.1 (default)", 3, 5),
            "Python version mismatch: module was compiled for version 3.5, while the "
            "interpreter is running version 3.6.");
  EXPECT_EQ(version_refusal("2.11.0", 3, 11),
            "Python version mismatch: module was compiled for version 3.11, while the "
            "interpreter is running version 2.11.");
  // "3.1" against 3.11 is refused, so minor numbers are compared as numbers, not as text prefixes.
  EXPECT_EQ(version_refusal("3.1", 3, 11),
            "Python version mismatch: module was compiled for version 3.11, while the "
            "interpreter is running version 3.1.");
}

TEST(ModuleVersion, AVersionTextWithoutTwoNumbersCannotBeParsed) {
  for (const char* text : {"", "3", "three.eleven", "3.", ".11"}) {
    EXPECT_EQ(version_refusal(text, 3, 11), "Can't parse Python version.") << text;
  }
}

}  // namespace
