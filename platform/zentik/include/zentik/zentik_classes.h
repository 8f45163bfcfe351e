#ifndef ZENTIK_ZENTIK_CLASSES_H_
#define ZENTIK_ZENTIK_CLASSES_H_

#include <span>
#include <string_view>

// Where the stand-in finds its inputs and puts its results for each class it
// computes: specification slots (common index, or common count plus
// operational index) and result slots (calculated specification index), as
// the catalogue lays the classes out. -1: the class has no such input.
struct zentik_layout {
  std::string_view class_key;
  int length;                // "Length"
  int profile;               // "S-distance" column of "Profile"
  int wave_speed_mode;       // "Wave speed mode" (2 = "Specified")
  int specified_wave_speed;  // "Specified wave speed"
  int wave_speed;            // result "Wave speed"
  int element_count;         // result "Pipe element count"
};

__attribute__((visibility("default"))) std::span<const zentik_layout> zentik_layouts();
// The layout of a class key (trailing blanks ignored); null for other classes.
__attribute__((visibility("default"))) const zentik_layout* zentik_find_layout(
    std::string_view class_key);

#endif  // ZENTIK_ZENTIK_CLASSES_H_
