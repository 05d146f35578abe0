/*
 * Ties the rental buttons and the all-rented label to the state of the miner slots. The class
 * table gives the screen file its field names and the object kind each accepts; update() then asks
 * first_free_slot() about the stored slots and switches buttons and label in opposite directions.
 */
#include "shop/rental_offer.h"

#include "platform/runtime.h"
#include "shop/miner_slots.h"

namespace app {

const platform::ComponentClass& RentalOffer::component_class() {
  using platform::ObjectKind;
  static const platform::ComponentClass c = platform::ClassBuilder<RentalOffer>("RentalOffer")
                                                .field("rentR1", &RentalOffer::rentR1, {ObjectKind::PurchaseButton})
                                                .field("rentR2", &RentalOffer::rentR2, {ObjectKind::PurchaseButton})
                                                .field("rentR3", &RentalOffer::rentR3, {ObjectKind::PurchaseButton})
                                                .field("rentR4", &RentalOffer::rentR4, {ObjectKind::PurchaseButton})
                                                .field("allRented", &RentalOffer::allRented, {ObjectKind::Label})
                                                .build();
  return c;
}

void RentalOffer::update() {
  const bool all_rented = !first_free_slot(rt().prefs(), keys_.in(rt().prefs())).has_value();
  // Before the first frame the optional is empty and equals neither true nor false, so the first
  // frame gets past this line and sets the objects whatever state they were in.
  if (all_rented_ == all_rented) return;
  // Remembered before the objects are touched: an unwired field is then logged once per
  // change, not once per frame.
  all_rented_ = all_rented;
  for (const platform::ObjectRef* button : {&rentR1, &rentR2, &rentR3, &rentR4}) button->set_active(!all_rented);
  allRented.set_active(all_rented);
}

}  // namespace app
