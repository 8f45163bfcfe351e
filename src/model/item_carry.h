#ifndef TARNO_MODEL_ITEM_CARRY_H
#define TARNO_MODEL_ITEM_CARRY_H

#include "items/tarno_component.h"
#include "items/tarno_item.h"

// What an item holds besides its input values, taken over by an item made
// from it: a copy, the new half of a split pipe, or the replacement of an
// item by one of another class. The receiving item keeps its own key, name,
// position and editing marks (user name, modification date, sort sequence);
// a replacement that takes the old item's place takes those itself.
namespace item_carry {

// Comment, keywords, reference id and the disused flag; for a component
// also the model and material names where both classes have them, the
// rotation angle, the mirrored flag and the use of the action table. Every
// text fits the receiver's limits, since the source holds it within the
// same ones; on a failure the receiver keeps what was taken before it.
// from is only read (its action table query is not const).
void carry_held(tarno_item& to, const tarno_item& from);
void carry_held(tarno_component& to, tarno_component& from);

}  // namespace item_carry

#endif
