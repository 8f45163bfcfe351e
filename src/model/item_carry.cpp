// One list of what an item holds besides its input, so that copies, splits
// and replacements cannot drift apart in what they keep.

#include "model/item_carry.h"

namespace item_carry {

void carry_held(tarno_item& to, const tarno_item& from) {
  to.set_comment(from.get_comment());
  to.clear_keywords();
  for (const std::string& keyword : from.get_keywords()) {
    to.add_keyword(keyword);
  }
  to.set_ref_id(from.get_ref_id());
  // Also switches the result series of the receiver off or on.
  to.set_disused(from.is_disused());
}

void carry_held(tarno_component& to, tarno_component& from) {
  carry_held(static_cast<tarno_item&>(to), static_cast<const tarno_item&>(from));
  // Model and material names only where the receiving class has the field.
  if (to.get_item_type() == tarno_type::physical && from.get_item_type() == tarno_type::physical) {
    to.set_model_name(from.get_model_name());
  }
  if (to.is_pipe() && from.is_pipe()) {
    to.set_material_name(from.get_material_name());
  }
  to.set_angle(from.get_angle_rad());
  to.set_flipped(from.get_is_flipped());
  if (to.has_action_table() && from.has_action_table()) {
    to.set_use_action_table(from.is_action_table_used());
  }
}

}  // namespace item_carry
