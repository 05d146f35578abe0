/*
 * Drives one Buttonscript on a small hand-built screen and checks which objects are shown, what
 * the store holds and how often it was saved. One table, kFieldObjects, builds the scene, wires
 * the component and lists the objects whose states are compared. The component starts in the first
 * f.step(), so a test that needs start-up behind it steps once before it changes the screen, while
 * the start-up tests prepare flags and panels before that step. A restart is played by dropping
 * unsaved values, making a new runtime and building the screen again.
 */
#include "navigation/buttonscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/runtime_fixture.h"
#include "state/keys.h"

namespace app {
namespace {

using platform::kBackKeyCode;
using platform::Object;
using platform::ObjectKind;
using platform::PrefValue;
using platform::testing::RuntimeFixture;

// Every field the screen wires, in the order the class declares them, with the kind of object the
// test screen gives it and its parent there.
struct FieldObject {
  // Used both as the object's name in the scene and as the field's name in the class table, so it
  // must be unique here and match the class table exactly.
  const char* name;
  // Must be one of the kinds the class table allows for the field; build_screen() checks this.
  ObjectKind kind;
  // Must be "Canvas" or a name from an earlier row, because build_screen() looks the parent up
  // while it goes down the table.
  const char* parent;
  bool shown;  // as the screen first shows it
};
// The order carries two rules: parents come before their children, and the whole list equals the
// class's field order, which FieldsAreDeclaredInTheScreensOrder compares. A field added to the
// class needs its row at the same place here.
const std::vector<FieldObject> kFieldObjects{
    {"Login", ObjectKind::Panel, "Canvas", false},       {"Rules", ObjectKind::Panel, "Canvas", true},
    {"Home", ObjectKind::Panel, "Canvas", true},         {"BuyCoin", ObjectKind::Panel, "Canvas", false},
    {"Withdrawal", ObjectKind::Panel, "Canvas", false},  {"Profile", ObjectKind::Panel, "Canvas", true},
    {"Payment", ObjectKind::Panel, "Canvas", false},     {"Quit", ObjectKind::Panel, "Canvas", false},
    {"fullnameid", ObjectKind::Entry, "Profile", true},  {"googleid", ObjectKind::Entry, "Profile", true},
    {"walletid", ObjectKind::Entry, "Profile", true},    {"tagid", ObjectKind::Label, "Profile", true},
    {"tabrules", ObjectKind::Panel, "Rules", true},      {"tabprivacy", ObjectKind::Panel, "Rules", false},
    {"tabterms", ObjectKind::Panel, "Rules", false},     {"AcceptButton", ObjectKind::Button, "Rules", false},
    {"BlockCheck", ObjectKind::Panel, "Rules", false},   {"IsFirstWelcome", ObjectKind::Panel, "Canvas", true},
    {"a1", ObjectKind::Label, "IsFirstWelcome", true},   {"a2", ObjectKind::Label, "IsFirstWelcome", true},
    {"a3", ObjectKind::Button, "IsFirstWelcome", true},  {"b1", ObjectKind::Label, "IsFirstWelcome", false},
    {"b2", ObjectKind::Label, "IsFirstWelcome", false},  {"b3", ObjectKind::Button, "IsFirstWelcome", false},
    {"c1", ObjectKind::Label, "IsFirstWelcome", false},  {"c2", ObjectKind::Label, "IsFirstWelcome", false},
    {"c3", ObjectKind::Button, "IsFirstWelcome", false}, {"d1", ObjectKind::Label, "IsFirstWelcome", false},
    {"d2", ObjectKind::Button, "IsFirstWelcome", false},
};

// A hand-made screen with one Buttonscript on the canvas, wired through the class's field table
// as the screen loader wires it.
class ButtonscriptTest : public ::testing::Test {
 protected:
  void SetUp() override { build_screen(); }

  // Returns void because the ASSERT macros need that. Tests that replace the runtime call it
  // again, since the scene and the component belong to the runtime.
  void build_screen() {
    platform::Scene& scene = f.runtime->scene();
    Object canvas;
    canvas.name = "Canvas";
    canvas.canvas = true;
    // Maps each name to the scene index of its object, starting with the canvas so that the top
    // panels find their parent.
    std::map<std::string, std::uint32_t> index{{"Canvas", scene.create(canvas)}};
    for (const FieldObject& fo : kFieldObjects) {
      Object o;
      o.name = fo.name;
      o.kind = fo.kind;
      o.active = fo.shown;
      index[fo.name] = scene.create(o, index.at(fo.parent));
    }
    const platform::ComponentClass& klass = Buttonscript::component_class();
    // The component is added after its objects exist but before its fields are wired; nothing runs
    // on it until the first step or call.
    f.runtime->add_component(klass, index.at("Canvas"));
    for (const FieldObject& fo : kFieldObjects) {
      const platform::FieldSpec* spec = klass.field(fo.name);
      ASSERT_NE(spec, nullptr) << fo.name;
      ASSERT_NE(std::find(spec->kinds.begin(), spec->kinds.end(), fo.kind), spec->kinds.end()) << fo.name;
      // A field that has no reference accessor still has its name and kind checked above, but is
      // not wired.
      if (spec->ref) spec->ref(bs()) = scene.ref(index.at(fo.name));
    }
  }

  // The cast is unchecked and holds because build_screen() adds a single component to a new
  // runtime. It is looked up on each use, so it follows a replaced runtime.
  Buttonscript& bs() { return static_cast<Buttonscript&>(f.runtime->component(0)); }
  platform::ObjectRef obj(const std::string& name) { return f.runtime->scene().find(name); }
  // Reads the object's own flag, not whether its parents are shown: a page object still counts as
  // shown after its welcome panel is hidden.
  bool shown(const std::string& name) { return obj(name).active_self(); }
  // Goes through the class table by name, as a button would, and runs at once without a frame.
  void call(const std::string& op) { f.runtime->call_operation(bs(), op); }

  // The back key goes down in the first frame at or after `seconds` and is let go after it.
  void press_back_at(double seconds) {
    while (f.frame_time(f.frame) < platform::seconds_to_ns(seconds)) f.step();
    // Set before the step so that this frame sees the key go down. For a press at 0.0 the loop
    // above does not step, so the key is down in the very frame that starts the component.
    f.runtime->set_held_keys({kBackKeyCode});
    f.step();
    // Only sets the release; the key is first seen up in the next frame that runs.
    f.runtime->set_held_keys({});
  }

  // Takes all the objects, not just the ones a test is about, so that comparing two snapshots also
  // catches a change to an object that should have been left alone.
  std::map<std::string, bool> states() {
    std::map<std::string, bool> out;
    for (const FieldObject& fo : kFieldObjects) out[fo.name] = shown(fo.name);
    return out;
  }
  void set_all(bool active) {
    for (const FieldObject& fo : kFieldObjects) obj(fo.name).set_active(active);
  }

  // Looks at what the last save kept, not at values set since. A missing key and a value of
  // another type both give nullopt, so a flag stored with the wrong type fails the comparison.
  template <class T>
  std::optional<T> saved(std::string_view key) {
    const PrefValue* v = f.prefs.find_saved(key);
    if (v == nullptr || !std::holds_alternative<T>(*v)) return std::nullopt;
    return std::get<T>(*v);
  }

  RuntimeFixture f;
};

// Comparing the whole lists catches a missing, an extra and a misplaced field alike.
TEST_F(ButtonscriptTest, FieldsAreDeclaredInTheScreensOrder) {
  std::vector<std::string> expected, actual;
  for (const FieldObject& fo : kFieldObjects) expected.emplace_back(fo.name);
  for (const platform::FieldSpec& spec : Buttonscript::component_class().fields) actual.push_back(spec.name);
  EXPECT_EQ(actual, expected);
}

// --- the back key ------------------------------------------------------------------------------

struct PressCase {
  const char* what;
  std::vector<double> presses;   // seconds after the start
  // Runs parallel to presses, one entry for each, as does saves_after.
  std::vector<bool> quit_after;  // the dialog after each press
  // A running total, not the saves of that press alone.
  std::vector<int> saves_after;  // saves made by then
};

class BackKeyTiming : public ButtonscriptTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(BackKeyTiming, DialogAndSaveAfterEachPress) {
  const PressCase& c = GetParam();
  for (std::size_t i = 0; i < c.presses.size(); ++i) {
    press_back_at(c.presses[i]);
    EXPECT_EQ(shown("Quit"), c.quit_after[i]) << "after the press at " << c.presses[i] << " s";
    EXPECT_EQ(f.prefs.save_count(), c.saves_after[i]) << "after the press at " << c.presses[i] << " s";
  }
}

// The save count tells apart cases the dialog's state cannot. With presses at 0.0, 0.3 and 0.6 s
// the count goes 1, 2, 3: the third press hides the dialog, saves and shows it again, so it reads
// as shown after both later presses while the saves go from 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Presses, BackKeyTiming,
    ::testing::Values(
        PressCase{"within_a_second", {0.0, 0.5}, {false, true}, {0, 1}},
        PressCase{"a_second_and_a_half_apart", {0.0, 1.5}, {false, false}, {0, 0}},
        // The first press's reset at 1.0 s falls between the presses at 0.9 s and 1.05 s.
        PressCase{"reset_between_close_presses", {0.0, 0.9, 1.05}, {false, true, false}, {0, 1, 1}},
        // The press at 0.9 s resets the counter at 1.9 s, though the last press came at 1.05 s ...
        PressCase{"reset_by_the_second_press", {0.0, 0.9, 1.05, 1.95}, {false, true, false, false}, {0, 1, 1, 1}},
        // ... and before that the press at 1.05 s still counts.
        PressCase{"before_the_second_reset", {0.0, 0.9, 1.05, 1.85}, {false, true, false, true}, {0, 1, 1, 2}},
        PressCase{"third_press_within_the_second", {0.0, 0.3, 0.6}, {false, true, true}, {0, 1, 2}},
        // A reset due in the frame of a press runs after the frame's per-frame step.
        PressCase{"second_press_exactly_a_second_later", {0.0, 1.0}, {false, true}, {0, 1}}),
    [](const ::testing::TestParamInfo<PressCase>& param) { return std::string(param.param.what); });

TEST_F(ButtonscriptTest, OnePressClosesShopWithdrawalAndDialogAndLeavesTheRest) {
  f.step();
  // Login and Payment are shown as controls: the press must leave them open.
  for (const char* name : {"BuyCoin", "Withdrawal", "Quit", "Login", "Payment"}) obj(name).show();
  const auto before = states();
  press_back_at(0.2);
  auto expected = before;
  // The dialog stays closed and nothing is saved, because one press brings the count only to 1.
  expected["BuyCoin"] = expected["Withdrawal"] = expected["Quit"] = false;
  EXPECT_EQ(states(), expected);
  EXPECT_EQ(f.prefs.save_count(), 0);
}

TEST_F(ButtonscriptTest, BackKeyDuringTheFirstRunLeavesItsPanelsAndStillCounts) {
  press_back_at(0.1);  // the first frame starts the component on an empty store
  ASSERT_TRUE(shown("IsFirstWelcome") && shown("Rules") && shown("Profile"));
  const auto before = states();
  // The second press, 0.3 s after the first, so the dialog opens although the first-run panels are
  // still up.
  press_back_at(0.4);
  auto expected = before;
  expected["Quit"] = true;
  EXPECT_EQ(states(), expected);
  EXPECT_EQ(f.prefs.save_count(), 1);
}

TEST_F(ButtonscriptTest, AKeyHeldDownCountsOnce) {
  f.step();
  f.runtime->set_held_keys({kBackKeyCode});
  f.step();
  call("BuyCoinButton");  // would be closed by any further press
  // Runs well past the one-second reset, so a key counted again on later frames would show up as a
  // closed shop or an open dialog.
  f.run_until(3.0);
  EXPECT_FALSE(shown("Quit"));
  EXPECT_TRUE(shown("BuyCoin"));
  EXPECT_EQ(f.prefs.save_count(), 0);
  f.runtime->set_held_keys({});
  // A frame with the key up is needed here, or the next press would look like the same one still
  // held.
  f.step();
  press_back_at(3.2);  // let go and pressed again: a new single press
  EXPECT_FALSE(shown("BuyCoin"));
  EXPECT_FALSE(shown("Quit"));
}

// The store is saved before the dialog shows, and a further press hides it before that save.
class QuitAtSaveStore final : public platform::PrefStore {
 public:
  // Stands in for writing: it notes whether the dialog was shown at the moment of the save and
  // reports success.
  platform::SaveResult save() override {
    quit_shown_at_save.push_back(quit.active_self());
    return platform::SaveResult::Saved;
  }
  // Must be set before the first save, and only after build_screen() has made the object.
  platform::ObjectRef quit;
  std::vector<bool> quit_shown_at_save;
};

TEST_F(ButtonscriptTest, ADoublePressSavesWhileTheDialogIsHiddenThenShowsIt) {
  QuitAtSaveStore store;
  platform::RuntimeConfig config;
  config.prefs = &store;
  config.log = &f.log;
  config.http = &f.http;
  config.random = &f.random;
  // The store is handed over when a runtime is made, so using this one takes a new runtime.
  f.runtime = std::make_unique<platform::Runtime>(std::move(config));
  // press_back_at() reads its times from this counter, so it has to start over with the new
  // runtime.
  f.frame = 0;
  build_screen();
  store.quit = obj("Quit");
  for (double t : {0.0, 0.2, 0.4}) press_back_at(t);
  // Two entries for three presses, as the first does not save. The second entry is false only
  // because the press at 0.4 s hides the dialog opened at 0.2 s before it saves.
  EXPECT_EQ(store.quit_shown_at_save, (std::vector<bool>{false, false}));
  EXPECT_TRUE(shown("Quit"));
}

// --- the operations' shows and hides -----------------------------------------------------------

struct OperationCase {
  const char* operation;
  std::set<std::string> shows;  // shown afterwards when everything started hidden
  std::set<std::string> hides;  // hidden afterwards when everything started shown
  int saves;
};

const std::set<std::string> kPage1{"a1", "a2", "a3"}, kPage2{"b1", "b2", "b3"}, kPage3{"c1", "c2", "c3"},
    kPage4{"d1", "d2"};
std::set<std::string> join(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> out;
  for (const auto& s : sets) out.insert(s.begin(), s.end());
  return out;
}

// Each operation is run twice, because from all hidden a hide cannot be seen and from all shown a
// show cannot. BuyCoinButton, for instance, must leave only BuyCoin shown in the first run and
// only Withdrawal hidden in the second.
class Operations : public ButtonscriptTest, public ::testing::WithParamInterface<OperationCase> {
 protected:
  std::map<std::string, bool> after(bool start_shown) {
    // Start-up sets panels by the flags, so it has to be over before set_all() lays down the
    // starting state.
    f.step();  // start-up on an empty store
    set_all(start_shown);
    call(GetParam().operation);
    return states();
  }
};

TEST_P(Operations, ShowsFromAllHidden) {
  std::map<std::string, bool> expected;
  for (const FieldObject& fo : kFieldObjects) expected[fo.name] = GetParam().shows.contains(fo.name);
  EXPECT_EQ(after(false), expected);
  EXPECT_EQ(f.prefs.save_count(), GetParam().saves);
}

TEST_P(Operations, HidesFromAllShown) {
  std::map<std::string, bool> expected;
  for (const FieldObject& fo : kFieldObjects) expected[fo.name] = !GetParam().hides.contains(fo.name);
  EXPECT_EQ(after(true), expected);
  EXPECT_EQ(f.prefs.save_count(), GetParam().saves);
}

// Lists all the public operations of the class, so a new one needs a row. Skip gives the same
// result as Next3, the last page, and saves nothing; only Next4 ends the welcome. The operation's
// name also becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, Operations,
    ::testing::Values(OperationCase{"HomeButton", {"Home"}, {"BuyCoin", "Withdrawal"}, 0},
                      OperationCase{"BuyCoinButton", {"BuyCoin"}, {"Withdrawal"}, 0},
                      OperationCase{"WithdrawalButton", {"Withdrawal"}, {"BuyCoin"}, 0},
                      OperationCase{"LoginButton", {"Login"}, {}, 0}, OperationCase{"RulesButton", {"Rules"}, {}, 0},
                      OperationCase{"ProfileButton", {"Profile"}, {}, 0}, OperationCase{"QuitButton", {"Quit"}, {}, 0},
                      OperationCase{"QuitButtonOK", {}, {}, 0}, OperationCase{"QuitButtonCANCEL", {}, {"Quit"}, 0},
                      OperationCase{"Next1", kPage2, join({kPage1, kPage3, kPage4}), 0},
                      OperationCase{"Next2", kPage3, join({kPage1, kPage2, kPage4}), 0},
                      OperationCase{"Next3", kPage4, join({kPage1, kPage2, kPage3}), 0},
                      OperationCase{"Skip", kPage4, join({kPage1, kPage2, kPage3}), 0},
                      OperationCase{"Next4", {}, {"IsFirstWelcome"}, 1},
                      OperationCase{"TabrulesButton", {"tabrules"}, {"tabprivacy", "tabterms"}, 0},
                      OperationCase{"TabprivacyButton", {"tabprivacy"}, {"tabrules", "tabterms"}, 0},
                      OperationCase{"TabtermsButton", {"tabterms"}, {"tabrules", "tabprivacy"}, 0},
                      OperationCase{"AcceptCheck", {"AcceptButton", "BlockCheck"}, {}, 0},
                      OperationCase{"AcceptCheckOK", {}, {"Rules"}, 1},
                      OperationCase{"ProfileButtonOK", {}, {"Profile"}, 1}),
    [](const ::testing::TestParamInfo<OperationCase>& param) { return std::string(param.param.operation); });

TEST_F(ButtonscriptTest, QuitButtonOKEndsTheAppWithoutSaving) {
  f.step();
  call("QuitButtonOK");
  // The end is already visible straight after the call, before another frame; the frame count then
  // shows that a later step runs nothing.
  EXPECT_TRUE(f.runtime->ended());
  EXPECT_EQ(f.prefs.save_count(), 0);
  const auto frames = f.runtime->frames_run();
  f.step();
  EXPECT_EQ(f.runtime->frames_run(), frames);
}

// --- start-up ----------------------------------------------------------------------------------

struct StartCase {
  const char* what;
  std::optional<int> first, second, third;  // stored flags; nullopt: missing
  bool welcome, rules, profile;             // shown after start-up
};

class StartUp : public ButtonscriptTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ShowsThePanelsOfTheUnfinishedSteps) {
  const StartCase& c = GetParam();
  // A flag without a value is left out of the store altogether, which keeps "missing" distinct
  // from a stored 0.
  if (c.first) f.prefs.set_int(state::kIsFirst, *c.first);
  if (c.second) f.prefs.set_int(state::kIsSecond, *c.second);
  if (c.third) f.prefs.set_int(state::kIsThird, *c.third);
  // Start from the opposite of what start-up should leave, and a welcome page off its first.
  obj("IsFirstWelcome").set_active(!c.welcome);
  obj("Rules").set_active(!c.rules);
  obj("Profile").set_active(!c.profile);
  // Called before the first step, so start-up meets the third page and the terms tab. The snapshot
  // below then requires it to leave pages and tabs as they are and to change only the three
  // panels.
  call("Next2");
  call("TabtermsButton");
  auto expected = states();
  expected["IsFirstWelcome"] = c.welcome;
  expected["Rules"] = c.rules;
  expected["Profile"] = c.profile;
  // The first step, in which start() reads the flags.
  f.step();
  EXPECT_EQ(states(), expected);
  EXPECT_EQ(f.prefs.save_count(), 0);
  // Checks presence only: a flag that was missing stays missing, and one that was set is still
  // there.
  for (std::string_view key : {state::kIsFirst, state::kIsSecond, state::kIsThird})
    EXPECT_EQ(f.prefs.find(key) != nullptr, (key == state::kIsFirst    ? c.first
                                             : key == state::kIsSecond ? c.second
                                                                       : c.third)
                                                .has_value())
        << "start-up writes no flag: " << key;
}

// A missing flag and 0 both mean the step is unfinished; 1, 2 and -1 all mean it is done. In
// "mixed", 0 shows the welcome, -1 hides the rules and the missing third flag shows the profile
// form.
INSTANTIATE_TEST_SUITE_P(Flags, StartUp,
                         ::testing::Values(StartCase{"empty_store", {}, {}, {}, true, true, true},
                                           StartCase{"welcome_done", 1, {}, {}, false, true, true},
                                           StartCase{"all_done", 1, 1, 1, false, false, false},
                                           StartCase{"flags_at_2", 2, 2, 2, false, false, false},
                                           StartCase{"flags_at_minus_1", -1, -1, -1, false, false, false},
                                           StartCase{"mixed", 0, -1, {}, true, false, true}),
                         [](const ::testing::TestParamInfo<StartCase>& param) {
                           return std::string(param.param.what);
                         });

// --- welcome, rules and profile ----------------------------------------------------------------

TEST_F(ButtonscriptTest, Next4FinishesTheWelcomeForTheNextStart) {
  f.step();
  // Puts the last page on view, so the check below would notice if Next4 turned the pages back.
  call("Next3");
  const auto pages = states();
  call("Next4");
  EXPECT_FALSE(shown("IsFirstWelcome"));
  auto expected = pages;
  expected["IsFirstWelcome"] = false;
  EXPECT_EQ(states(), expected) << "the page objects keep their states";
  EXPECT_EQ(f.prefs.save_count(), 1);
  EXPECT_EQ(saved<std::int32_t>(state::kIsFirst), 1);
  // Finishing the welcome also writes the text "OFF" under each tier's flag key, in the same
  // single save.
  for (const state::Tier& tier : state::kTiers) EXPECT_EQ(saved<std::string>(tier.flag_key), "OFF") << tier.flag_key;

  // The app is killed and started again on what the save kept.
  f.prefs.discard_unsaved();
  f.make_runtime();
  build_screen();
  f.step();
  // The rebuilt screen shows this panel at first, so finding it hidden proves that start() read
  // the saved flag.
  EXPECT_FALSE(shown("IsFirstWelcome"));
  EXPECT_TRUE(shown("Rules"));
  EXPECT_TRUE(shown("Profile"));
}

TEST_F(ButtonscriptTest, AWelcomeNotFinishedComesBackAtTheNextStart) {
  f.step();
  call("Next1");
  f.prefs.discard_unsaved();
  f.make_runtime();
  build_screen();
  f.step();
  EXPECT_TRUE(shown("IsFirstWelcome"));
  // The page reached is not stored: Next1 had turned to the second page, and the new screen opens
  // on its first again.
  EXPECT_TRUE(shown("a1"));
  EXPECT_FALSE(shown("b1"));
}

TEST_F(ButtonscriptTest, AcceptCheckOKFromAnyTabPage) {
  for (const char* tab : {"TabprivacyButton", "TabtermsButton"}) {
    SCOPED_TRACE(tab);
    f.step();
    // Needed for the second pass, since the first one left the rules panel hidden.
    call("RulesButton");
    call(tab);
    const auto before = states();
    call("AcceptCheckOK");
    auto expected = before;
    expected["Rules"] = false;
    EXPECT_EQ(states(), expected) << "only the rules panel changes; no earlier AcceptCheck is needed";
    EXPECT_EQ(saved<std::int32_t>(state::kIsSecond), 1);
  }
  // One save for each pass, so accepting again saves again.
  EXPECT_EQ(f.prefs.save_count(), 2);
}

struct ProfileCase {
  const char* what;
  std::string name, email, wallet, tag;
};

class ProfileForm : public ButtonscriptTest, public ::testing::WithParamInterface<ProfileCase> {};

// The texts must come back exactly as given: blanks and the tab at the ends are kept, and
// "not-an-email" is stored like any other text.
TEST_P(ProfileForm, StoresTheTextsAsTypedAndMarksTheProfileSaved) {
  const ProfileCase& c = GetParam();
  f.step();
  obj("fullnameid").set_text(c.name);
  obj("googleid").set_text(c.email);
  obj("walletid").set_text(c.wallet);
  obj("tagid").set_text(c.tag);
  call("ProfileButtonOK");
  EXPECT_FALSE(shown("Profile"));
  EXPECT_EQ(f.prefs.save_count(), 1);
  EXPECT_EQ(saved<std::string>(state::kName), c.name);
  EXPECT_EQ(saved<std::string>(state::kEmail), c.email);
  EXPECT_EQ(saved<std::string>(state::kWallet), c.wallet);
  EXPECT_EQ(saved<std::string>(state::kTag), c.tag);
  EXPECT_EQ(saved<std::int32_t>(state::kIsThird), 1);

  // Opened again, the form shows what the screen left in it, not the stored values.
  obj("fullnameid").set_text("edited");
  call("ProfileButton");
  EXPECT_TRUE(shown("Profile"));
  // ProfileButton only shows the panel; reloading the stored name would have replaced "edited".
  EXPECT_EQ(obj("fullnameid").text(), "edited");

  f.prefs.discard_unsaved();
  f.make_runtime();
  build_screen();
  f.step();
  // The table shows Profile at first, so it is start() that hides it, from the third flag saved by
  // ProfileButtonOK.
  EXPECT_FALSE(shown("Profile"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileForm,
    ::testing::Values(ProfileCase{"empty", "", "", "", ""},
                      ProfileCase{"blanks_around", "  Ann Lee ", " ann@example.com", "\tQZT-wallet-1 ", " 7 "},
                      ProfileCase{"not_an_address", "x", "not-an-email", "?", "tag with spaces"}),
    [](const ::testing::TestParamInfo<ProfileCase>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace app
