/*
 * Refills a text entry from the preference store on the frame it goes from hidden to shown, and
 * describes the component's class and bindable fields to the platform.
 */
#include "widgets/stored_entry.h"

#include "platform/runtime.h"

namespace widgets {

const platform::ComponentClass& StoredEntry::component_class() {
  static const platform::ComponentClass c = platform::ClassBuilder<StoredEntry>("StoredEntry")
                                                .field("entry", &StoredEntry::entry, {platform::ObjectKind::Entry})
                                                .value("key", &StoredEntry::key)
                                                .build();
  return c;
}

void StoredEntry::update() {
  const bool shown = entry.shown();
  if (shown && !was_shown_) entry.set_text(rt().prefs().get_string(key));
  // Recorded on hidden frames too, so that the next showing counts as an appearance again.
  was_shown_ = shown;
}

}  // namespace widgets
