/*
 * Steps frames over a scene of one panel with one entry in it and compares the entry's text with
 * the stored string. The cases cover the first frame, an edit made while the form is shown, and
 * hiding and showing the form, also with an empty stored text.
 */
#include "widgets/stored_entry.h"

#include <gtest/gtest.h>

#include "platform/testing/runtime_fixture.h"

namespace widgets {
namespace {

using platform::Object;
using platform::ObjectKind;

// A form panel holding one entry, the entry's StoredEntry on "name", and a stored name.
class StoredEntryTest : public ::testing::Test {
 protected:
  StoredEntryTest() {
    Object panel;
    panel.name = "Profile";
    form = scene().create(panel);
    Object e;
    e.name = "fullnameid";
    e.kind = ObjectKind::Entry;
    entry = scene().create(e, form);
    f.prefs.set_string("name", "Ada Byron");
    f.runtime->add_component(StoredEntry::component_class(), entry);
    // The cast relies on index 0 being the component added just above, the first in this runtime.
    auto& c = static_cast<StoredEntry&>(f.runtime->component(0));
    c.entry = scene().ref(entry);
    c.key = "name";
  }
  platform::Scene& scene() { return f.runtime->scene(); }
  std::string text() { return scene().at(entry).text; }

  platform::testing::RuntimeFixture f;
  std::uint32_t form = 0, entry = 0;
};

TEST_F(StoredEntryTest, AFormShownAtTheFirstFrameOpensOnTheStoredText) {
  f.step();
  EXPECT_EQ(text(), "Ada Byron");
}

TEST_F(StoredEntryTest, WhatIsTypedStaysWhileTheFormIsShownAndWritesNothing) {
  f.step();
  scene().ref(entry).set_text("Someone else");
  f.step(3);
  EXPECT_EQ(text(), "Someone else");
  EXPECT_EQ(f.prefs.get_string("name"), "Ada Byron");
}

TEST_F(StoredEntryTest, AFormOpenedAgainDropsTheUnsavedEditForTheStoredText) {
  // Hidden through the panel before the first frame, so the entry itself is never hidden directly.
  scene().ref(form).hide();
  f.step();
  EXPECT_EQ(text(), "") << "hidden (through its panel): not filled";
  scene().ref(entry).set_text("never confirmed");
  f.prefs.set_string("name", "Saved Later");
  // A hidden frame after both changes leaves the edit alone; only the showing below replaces it.
  f.step();
  scene().ref(form).show();
  f.step();
  EXPECT_EQ(text(), "Saved Later");
  f.prefs.set_string("name", "");
  scene().ref(form).hide();
  f.step();
  scene().ref(form).show();
  f.step();
  EXPECT_EQ(text(), "") << "an empty stored text empties the entry too";
}

}  // namespace
}  // namespace widgets
