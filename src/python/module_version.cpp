/*
 * Turns the interpreter's version text into the ImportError text for a mismatched major or minor
 * version, or an empty string when both match.
 */
#include "python/module_version.h"

#include <cstdio>

namespace pytarno {

std::string version_refusal(const char* version_text, int compiled_major, int compiled_minor) {
  int major = 0;
  int minor = 0;
  // %i stops at the second dot, so "3.11.4 ..." reads 3 and 11; fewer than two numbers means
  // refusal.
  if (std::sscanf(version_text, "%i.%i", &major, &minor) < 2) {
    return "Can't parse Python version.";
  }
  if (major == compiled_major && minor == compiled_minor) {
    return "";
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "Python version mismatch: module was compiled for version %i.%i, while the "
                "interpreter is running version %i.%i.",
                compiled_major, compiled_minor, major, minor);
  return text;
}

}  // namespace pytarno
