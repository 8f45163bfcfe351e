#include "zentik/zentik_classes.h"

#include <array>

namespace {

// Slots of the catalogue's classes with calculated specifications. A test
// checks them against the generated definitions database.
constexpr std::array<zentik_layout, 3> layouts{{
    {"PIPE", 1, 4, 12, 13, 0, 1},
    {"CONDUIT", 1, 4, 16, 17, 0, 1},
    {"PIPE_V1", 1, 4, -1, -1, 0, 1},
}};

}  // namespace

std::span<const zentik_layout> zentik_layouts() {
  return layouts;
}

const zentik_layout* zentik_find_layout(std::string_view class_key) {
  const auto end = class_key.find_last_not_of(' ');
  class_key = end == std::string_view::npos ? std::string_view() : class_key.substr(0, end + 1);
  for (const zentik_layout& layout : layouts) {
    if (layout.class_key == class_key) {
      return &layout;
    }
  }
  return nullptr;
}
