/*
 * Runs short scenario scripts through shell::run_headless and checks its status, standard output
 * and error stream. The fixture's run() builds the streams and calls the runner, passes() also
 * requires status 0, and tests with special needs change a copy of defaults() or call the runner
 * with other services. The expected statuses are 0 for a script that holds, 1 for a line the
 * running app does not satisfy, and 2 for a script, setting or service that cannot be used. Time
 * inside a run is virtual and the start time is fixed, so expected output can be compared as exact
 * text.
 */
#include "shell/headless_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/bounded_file.h"

#include "probe_components.h"
#include "probe_services.h"
#include "script_input.h"

namespace runner_test {
namespace {

// The status starts at -1, a value no test expects, so an Outcome that was never filled in cannot
// pass for a real result.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The log of one start with the default settings. The screen holds two Probes: both write the
// time, then the second one fails on its unwired status label. Tests that compare the whole output
// add their own lines after this.
const std::string kStartLog =
    "log: started at 2026-12-23 14:07:00\n"
    "log: started at 2026-12-23 14:07:00\n"
    "log: Probe.Start: missing object: status is not set\n";

class HeadlessRunnerTest : public ::testing::Test {
 protected:
  // Everything that could vary between runs is pinned here: the local clock and the random seed.
  // The two addresses serve only as text, because the probe HTTP client opens no connection.
  static shell::HeadlessOptions defaults() {
    shell::HeadlessOptions o;
    o.settings.screen = probe_screen_path();
    o.settings.now = platform::LocalDateTime{2026, 12, 23, 14, 7, 0};
    o.settings.seed = 7;
    o.settings.content_base = "https://content.test";
    o.settings.relay_base = "https://relay.test";
    return o;
  }
  // The script goes in as standard input, which is why messages call it <stdin>. When
  // o.settings.script names a file, that file is used instead, and callers pass an empty script
  // here.
  Outcome run(const std::string& script, const shell::HeadlessOptions& o = defaults()) {
    ScriptInput in(script);
    shell::StringTextOut out, err;
    Outcome r;
    r.status = shell::run_headless(o, probe_catalogue(), services_, {in.get(), out, err});
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  // Runs a script that must hold; a failure shows its error stream.
  Outcome passes(const std::string& script, const shell::HeadlessOptions& o = defaults()) {
    // ASSERT_EQ would need a function returning void, so this is an EXPECT: after a failure the
    // caller still gets the Outcome and its own checks run too.
    Outcome r = run(script, o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  // This holds factories, not live services, so one member can serve several runs within a test.
  shell::AppServices services_ = probe_services();
};

TEST_F(HeadlessRunnerTest, StartRunsFrameZeroAndEveryLogLineGoesToStandardOutputInOrder) {
  const Outcome r = passes("start\nexpect text Probe.status \"idle\"\nexpect running\n");
  EXPECT_EQ(r.out, kStartLog) << "a MissingObject names the component and the unwired field";
  EXPECT_TRUE(r.err.empty());
}

// After frame 0, 59 frames reach 59/60 s, just before the first tick; frame 60 is exactly 1 s. A
// wait of 1 s leads to frame 120. Then 0.98 s is 58.8 frames and has to run as 59, to frame 179,
// so that the one frame after it is frame 180, where tick 3 is due.
TEST_F(HeadlessRunnerTest, VirtualTimeServesEachTimerInTheFirstFrameAtOrAfterIt) {
  // Tick is first due 1 s after start-up, then every second: frame 60 at 60 fps.
  passes(
      "start\nframes 59\nexpect nolog \"tick 1\"\nframes 1\nexpect log \"tick 1\"\nwait 1\nexpect log \"tick 2\"\n"
      "wait 0.98\nexpect nolog \"tick 3\"\nframes 1\nexpect log \"tick 3\"\n");
  shell::HeadlessOptions seven = defaults();
  seven.settings.fps = 7;  // frame k at k * 1e9 / 7 ns, from k: frame 7 is exactly 1 s
  // At 7 fps, 0.15 s is 1.05 frames and 0.85 s is 5.95. Tick 2 is due at frame 14. Rounding both
  // waits down would run 1 + 5 = 6 frames and stop at frame 13, so the last expectation fails if a
  // wait covers less than its time.
  passes(
      "start\nframes 6\nexpect nolog \"tick 1\"\nframes 1\nexpect log \"tick 1\"\nwait 0.15\nwait 0.85\n"
      "expect log \"tick 2\"\n",
      seven);
}

TEST_F(HeadlessRunnerTest, TapReachesTheAppInTheNextFrameAndNeedsAShownButton) {
  // No frames command stands between a tap and its expectation, so the tap itself has to run the
  // frame in which the app answers.
  passes(
      "start\ntap press\nexpect text Probe.status \"pressed 1\"\nexpect pref presses int 1\n"
      "tap open\nexpect shown Shop\nexpect shown buy5\ntap close\nexpect hidden Shop\n");
  const Outcome hidden = run("start\ntap asleep\n");
  EXPECT_EQ(hidden.status, 1);
  EXPECT_EQ(hidden.err,
            "<stdin>:2: tap asleep\n  expected: the button shown\n  found: hidden: its own shown flag is off\n");
  // Shop is closed until open is tapped, so buy5 is hidden through its parent. The message has to
  // name that parent, unlike the case above, where the button's own flag is off.
  const Outcome inside = run("start\ntap buy5\n");
  EXPECT_EQ(inside.status, 1);
  EXPECT_NE(inside.err.find("found: hidden: its parent \"Shop\" is hidden"), std::string::npos) << inside.err;
  const Outcome label = run("start\ntap Probe.status\n");
  EXPECT_EQ(label.status, 1);
  EXPECT_NE(label.err.find("expected: a button or purchase button\n  found: a label"), std::string::npos) << label.err;
}

TEST_F(HeadlessRunnerTest, CallRunsAPublicOperationAsATappedButtonWould) {
  passes("start\ncall Probe.Press\ncall Probe.Press\nexpect text Probe.status \"pressed 2\"\n");
  // Tick is registered with private access, Jump is not registered at all, and Gizmo is no class
  // of the probe catalogue. Each gives status 1, a line that failed against the app, and not the 2
  // of an unusable script.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"call Probe.Tick", "expected: a public operation Probe.Tick\n  found: it is private"},
      {"call Probe.Jump", "found: Probe has no operation \"Jump\""},
      {"call Gizmo.Press", "expected: a Gizmo component on the screen\n  found: none"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_NE(r.err.find(std::string("<stdin>:2: ") + c.line + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(HeadlessRunnerTest, TypeReplacesAnEntrysTextForTheNextFrame) {
  // Mirror copies the entry into its label on every update, so reading the label on the next line
  // shows that the new text was in place before that frame's updates. The doubled backslashes keep
  // the escapes for the script's own parser, which turns them into an accented letter and a
  // newline.
  passes(
      "start\ntype Probe.amount \"9\"\nexpect text mirror \"9\"\ntype amount \"\\u00e9\\n\"\n"
      "expect text Mirror.target \"\\u00e9\\n\"\n");
  const Outcome r = run("start\ntype Probe.status \"9\"\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("expected: an entry\n  found: a label"), std::string::npos) << r.err;
}

TEST_F(HeadlessRunnerTest, BackKeyGoesDownForOneFrame) {
  // Hiding the shop is Probe's answer to the key, so the first expectation shows that the key's
  // frame has already run. The three idle frames in between would add more "back" lines if the key
  // stayed down.
  const Outcome r = passes("start\ntap open\nkey back\nexpect hidden Shop\nframes 3\nkey back\n");
  // Both probes see each press once; the second has no shop wired.
  const std::string press = "log: back\nlog: back\nlog: Probe.Update: missing object: shop is not set\n";
  EXPECT_EQ(r.out, kStartLog + press + press) << "held for one frame only, so each press counts once";
}

TEST_F(HeadlessRunnerTest, PurchasesGoThroughThePurchaseService) {
  // buy and fail only queue the handler call, so the log expectation after each needs a frame to
  // have run as part of the command. The saved count is there without a save in the script because
  // OnBought saves by itself. Tapping buy5 goes another way, through the tap handler, which logs
  // the dialog line.
  const Outcome r = passes(
      "start\nbuy coins_5\nexpect log \"bought coins_5\"\nexpect saved bought_coins_5 int 1\n"
      "fail rent_r1 PaymentDeclined\nexpect log \"failed rent_r1 PaymentDeclined\"\n"
      "tap open\ntap buy5\nexpect log \"purchase dialog for coins_5\"\n");
  // The service answers false both for an unknown product and for one without a live button, yet
  // the messages have to tell the two apart: coins_7 is not in the product list, while orphan is a
  // product that no button sells.
  const struct {
    const char* line;
    const char* message;
  } unusable[] = {
      {"buy coins_7", "error: unknown product \"coins_7\""},
      {"fail coins_7 Unknown", "error: unknown product \"coins_7\""},
      {"buy orphan", "error: no purchase button is bound to product \"orphan\""},
  };
  for (const auto& c : unusable) {
    const Outcome bad = run(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(bad.status, 2) << c.line;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
  }
  // With no make_purchases factory the buy line cannot be carried out at all, hence status 2 and
  // not a failed expectation.
  shell::AppServices none;
  ScriptInput in("start\nbuy coins_5\n");
  shell::StringTextOut out, err;
  EXPECT_EQ(shell::run_headless(defaults(), probe_catalogue(), none, {in.get(), out, err}), 2);
  EXPECT_NE(err.str().find("this build has no purchase service"), std::string::npos) << err.str();
}

TEST_F(HeadlessRunnerTest, SettleWaitsInRealTimeForTheRequestsThenRunsOneFrame) {
  // 600 frames are 10 s of virtual time, and still nothing is fetched: the probe client lets a
  // request arrive only in its wait(), which settle reaches and plain frames do not.
  const Outcome r = passes(
      "start\ncall Probe.Fetch\nframes 600\nexpect nolog \"fetched: document body\"\nsettle\n"
      "expect log \"fetched: document body\"\n");
  EXPECT_NE(r.out.find("log: fetched: document body\n"), std::string::npos);
  // A request that never completes: settle gives up after its time and still runs its frame.
  passes("start\ncall Probe.FetchNever\nsettle 0.05\ncall Probe.Press\nexpect text Probe.status \"pressed 1\"\n");
  // The offline client fails every request at its next poll, but the app sees that only at a
  // settle: frames run on virtual time alone.
  shell::AppServices offline;
  // make_http stays empty, so the runner has to supply the offline client itself. The purchase
  // factory is the only one taken over from the probe services.
  offline.make_purchases = probe_services().make_purchases;
  ScriptInput in(
      "start\ncall Probe.Fetch\nframes 100\ncall Probe.Press\nwait 2\n"
      "expect nolog \"fetch failed: No network partner configured\"\nsettle\n"
      "expect log \"fetch failed: No network partner configured\"\n");
  shell::StringTextOut out, err;
  EXPECT_EQ(shell::run_headless(defaults(), probe_catalogue(), offline, {in.get(), out, err}), 0) << err.str();
}

TEST_F(HeadlessRunnerTest, ALogEntryOfSeveralLinesIsOneEscapedLineAndExpectLogMatchesItsText) {
  shell::HeadlessOptions o = defaults();
  // The fetched address becomes .../lines/doc. It contains /lines/ and ends with /doc, so the
  // probe client answers with a body of several lines, one of which looks like a log line of its
  // own.
  o.settings.content_base = "https://content.test/lines";
  // In this raw string the escapes reach the script parser untouched. expect log decodes them and
  // compares with the entry's real text, while the nolog line shows that the second line inside
  // the body does not count as an entry.
  const Outcome r = passes(R"(start
call Probe.Fetch
settle
expect log "fetched: one\nlog: Email sent successfully.\r\nC:\\qzt\\n"
expect nolog "log: Email sent successfully."
)",
                           o);
  // Real line breaks are printed as \n and \r, and a real backslash is doubled. So the body's
  // closing backslash and letter n come out as \\n and cannot be mistaken for a line break.
  EXPECT_EQ(r.out, kStartLog + R"(log: fetched: one\nlog: Email sent successfully.\r\nC:\\qzt\\n)" + "\n");
}

TEST_F(HeadlessRunnerTest, TheLocalClockGoesOnAcrossRestartsExactToTheFrame) {
  // At 3 fps each start's last frame is 1/3 s on: the fourth start comes a whole second after
  // the first, which adding up each start's nanoseconds (333333333 three times) would miss.
  // Each start logs its time twice (two probes).
  shell::HeadlessOptions o = defaults();
  o.settings.fps = 3;
  const Outcome r = passes("start\nframes 1\nrestart\nframes 1\nrestart\nframes 1\nrestart\n", o);
  auto count = [&](const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) ++n;
    return n;
  };
  // The starts at 0, 1/3 and 2/3 s all read 14:07:00, two lines each, which makes 6. The fourth,
  // at 3/3 s, reads 14:07:01 twice. Summed nanoseconds would give 999999999, one short of a
  // second, and the counts would be 8 and 0.
  EXPECT_EQ(count("log: started at 2026-12-23 14:07:00\n"), 6u) << r.out;
  EXPECT_EQ(count("log: started at 2026-12-23 14:07:01\n"), 2u) << r.out;
}

TEST_F(HeadlessRunnerTest, RestartKeepsOnlyWhatTheLastSaveMadePersistent) {
  // greeting is saved before the start and survives. unsaved and presses can be read while the app
  // runs but are missing after the restart, since no save came in between. In the second start
  // Press counts from 0 again, so the saved value is 1 and not 2.
  const Outcome r = passes(
      "pref set greeting string \"hi\"\npref save\npref set unsaved int 1\nstart\nexpect pref unsaved int 1\n"
      "call Probe.Press\nexpect pref presses int 1\nexpect saved presses missing\nwait 2.5\nrestart\n"
      "expect pref presses missing\nexpect pref unsaved missing\nexpect pref greeting string \"hi\"\n"
      "expect text Probe.status \"idle\"\ncall Probe.Press\ncall Probe.Save\nrestart\nexpect pref presses int 1\n"
      "expect text Probe.status \"idle\"\nframes 59\nexpect nolog \"tick 4\"\n");
  // Each start logs its local time: the clock goes on across a restart, and frames begin at 0 again.
  EXPECT_NE(r.out.find("log: started at 2026-12-23 14:07:02\n"), std::string::npos) << r.out;
  // The first start lasts a little over 2.5 s: enough for two ticks and for the clock to show
  // 14:07:02, but not for a third tick before the next start's line.
  EXPECT_NE(r.out.find("log: tick 1\nlog: tick 2\nlog: started at"), std::string::npos) << r.out;
}

TEST_F(HeadlessRunnerTest, AnOrderlyEndSavesTheStoreAndTheAppStopsRunning) {
  // Press only sets the value in the running store and the script never calls Save, so the saved 1
  // can come only from the orderly end. restart is allowed after that end and brings the app back.
  passes(
      "start\ncall Probe.Press\ncall Probe.Quit\nexpect ended\nexpect saved presses int 1\nrestart\n"
      "expect running\nexpect pref presses int 1\n");
  // Once the app has ended, a command that needs frames fails as a line of the script, with status
  // 1.
  const Outcome r = run("start\ncall Probe.Quit\nframes 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("<stdin>:3: frames 1\n  expected: the app running\n  found: the app has ended"),
            std::string::npos)
      << r.err;
}

TEST_F(HeadlessRunnerTest, AFileStoreIsReopenedAtRestartAndTheScriptsEndSavesNothing) {
  // The process id keeps test processes that run side by side out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qzt-runner-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  shell::HeadlessOptions o = defaults();
  o.settings.store = (dir / "prefs.txt").string();
  // The first press is lost at the restart because the file is read again. After it, press 1 is
  // saved and press 2 is not, so the next run must find 1: reaching the end of a script is not an
  // orderly end of the app.
  passes(
      "pref set zan5 float 1.3\npref save\nstart\ncall Probe.Press\nrestart\nexpect pref presses missing\n"
      "call Probe.Press\ncall Probe.Save\ncall Probe.Press\n",
      o);
  // 0x3FA66666 is the bit pattern of the float nearest to 1.3. Asking for the bits shows that the
  // value went through the file unchanged, with no rounding on the way.
  passes("start\nexpect pref zan5 float 0x3FA66666\nexpect pref presses int 1\nexpect saved presses int 1\n", o);

  shell::AppServices no_store = probe_services();
  // The settings still name a store path. With no factory to open it, the run has to end with
  // status 2, not go on with values that would not last.
  no_store.open_store = nullptr;
  ScriptInput in("start\n");
  shell::StringTextOut out, err;
  EXPECT_EQ(shell::run_headless(o, probe_catalogue(), no_store, {in.get(), out, err}), 2);
  EXPECT_NE(err.str().find("setting store: this build has no durable store"), std::string::npos) << err.str();
  std::filesystem::remove_all(dir);
}

TEST_F(HeadlessRunnerTest, DumpPrintsEveryShownObjectInScreenOrder) {
  const Outcome r = passes("start\ncall Probe.Spawn\ntype amount \"7\"\ndump\n");
  // The spawned card is listed before Extra although it was made last: the order is that of the
  // object tree and not of creation. mirror already shows 7, because type ran a frame in which
  // Mirror copied the entry.
  EXPECT_EQ(r.out, kStartLog +
                       "Canvas\nHome\nstatus: \"idle\"\namount: \"7\"\npress: \"Press\"\nopen\nCards\n"
                       "card(Clone)\ncaption: \"a card\"\nExtra\nmirror: \"7\"\ntwin: \"a\"\ntwin: \"b\"\n")
      << "templates and hidden panels with their children are left out";
}

TEST_F(HeadlessRunnerTest, TargetsAreAFieldOfTheFirstComponentOfAClassOrOneLiveObjectsName) {
  // count accepts a name that matches no object or several, whereas text and shown need exactly
  // one. Two Probes are on the screen, and Probe.status means the first one's label; the second
  // has none wired.
  passes(
      "start\nexpect text Probe.status \"idle\"\nexpect text status \"idle\"\nexpect count twin 2\n"
      "expect count \"card(Clone)\" 0\ncall Probe.Spawn\ncall Probe.Spawn\nexpect count \"card(Clone)\" 2\n"
      "expect count Probe.card 1\nexpect count nothing 0\n");
  // A dot splits a bare target into class and field. In quotes, "Probe.status" is a plain object
  // name instead, and no object is called that. Gizmo.panel fails both readings, so its message
  // mentions both.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"expect text twin \"a\"", "expected: one live object named \"twin\"\n  found: 2 live objects of that name"},
      {"expect text Probe.unwired \"\"",
       "expected: the object wired into Probe.unwired\n  found: the field is not wired"},
      {"expect text Probe.nofield \"\"", "found: Probe has no field \"nofield\""},
      {"expect text \"Probe.status\" \"idle\"", "found: no live object of that name\n"},
      {"expect shown Gizmo.panel", "found: no live object of that name, and no Gizmo component is on the screen"},
      {"expect shown nothing", "expected: one live object named \"nothing\""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
  }
}

TEST_F(HeadlessRunnerTest, EachFailingExpectationSaysWhatWasExpectedAndFound) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"start\nexpect text status \"busy\"",
       "<stdin>:2: expect text status \"busy\"\n  expected: \"busy\"\n  found: \"idle\"\n"},
      {"start\nexpect match status \"id\"", "expected: a text matching \"id\"\n  found: \"idle\"\n"},
      {"start\nexpect shown Shop", "expected: shown\n  found: hidden: its own shown flag is off\n"},
      {"start\nexpect hidden Home", "expected: hidden\n  found: shown\n"},
      {"start\nexpect count twin 3", "expected: 3 live objects named \"twin\"\n  found: 2\n"},
      {"pref set f float 1.3\nstart\nexpect pref f float 1.3000001",
       "expected: float 1.3000001 (0x3FA66667)\n  found: float 1.3 (0x3FA66666)\n"},
      {"pref set f float 1.3\nstart\nexpect pref f int 1", "expected: int 1\n  found: float 1.3 (0x3FA66666)\n"},
      {"start\nexpect pref presses int 0", "expected: int 0\n  found: missing\n"},
      {"pref set s string \"a\"\nstart\nexpect pref s missing", "expected: missing\n  found: string \"a\"\n"},
      {"pref set s string \"a\"\nstart\nexpect saved s string \"a\"", "expected: string \"a\"\n  found: missing\n"},
      {"start\nexpect log \"tick 1\"",
       "expected: a log line \"tick 1\" after start\n  found: no such line among the 3 after start; the last is \"Probe.Start: missing object: status is not set\"\n"},
      {"start\nwait 1\nexpect log \"tick 1\"\nexpect log \"tick 1\"",
       "expected: a log line \"tick 1\" after the line the previous expect log matched\n  found: no log line after the line the previous expect log matched\n"},
      {"start\nexpect nolog \"back\"\nkey back\nexpect nolog \"back\"",
       "<stdin>:4: expect nolog \"back\"\n  expected: no log line \"back\"\n  found: it was written as log line 4 since start\n"},
      {"start\nexpect ended", "expected: the app ended\n  found: it still runs\n"},
      {"start\ncall Probe.Quit\nexpect running", "expected: the app running\n  found: it has ended\n"},
  };
  for (const auto& c : cases) {
    // The added last line must never be reached. If the run went on after a failure, a second
    // message could follow and ends_with would no longer hold.
    const Outcome r = run(std::string(c.script) + "\nexpect running\n");
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_TRUE(r.err.ends_with(c.message)) << c.script << "\n" << r.err;
  }
}

TEST_F(HeadlessRunnerTest, TheRunStopsAtTheFirstFailure) {
  const Outcome r = run("start\nexpect text status \"busy\"\ncall Probe.Press\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kStartLog) << "nothing after the failing line runs";
}

TEST_F(HeadlessRunnerTest, ScriptsAndSettingsThatCannotBeUsedExitTwo) {
  const Outcome syntax = run("start\nframes 1\nframes x\n");
  EXPECT_EQ(syntax.status, 2);
  EXPECT_EQ(syntax.err, "<stdin>:3: frames x\n  error: N must be a whole number from 0 to 1000000000, not \"x\"\n");
  EXPECT_TRUE(syntax.out.empty()) << "a script that cannot be used does not run at all";

  shell::HeadlessOptions missing = defaults();
  missing.settings.script = "/nonexistent/demo.scenario";
  const Outcome no_script = run("", missing);
  EXPECT_EQ(no_script.status, 2);
  EXPECT_EQ(no_script.err, "qzt-miner: cannot read the script /nonexistent/demo.scenario: No such file or directory\n");

  // The screen is loaded by the start command, so this error carries that command's line number,
  // 2, after the pref line has run. The missing script above has no line to point to, and its
  // message begins with the program's name.
  shell::HeadlessOptions bad_screen = defaults();
  bad_screen.settings.screen = "/nonexistent/screen.json";
  const Outcome no_screen = run("pref set a int 1\nstart\n", bad_screen);
  EXPECT_EQ(no_screen.status, 2);
  EXPECT_EQ(no_screen.err,
            "<stdin>:2: start\n  error: /nonexistent/screen.json: cannot read file: No such file or directory\n");

  shell::HeadlessOptions culture = defaults();
  culture.settings.culture = "xx-NOPE";
  EXPECT_EQ(run("start\n", culture).status, 2);
}

// A device, a folder or a huge file as a script or a screen is refused before it fills memory.
TEST_F(HeadlessRunnerTest, ScriptsAndScreensAreReadOnlyFromRegularFilesUpToTheirLimit) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qzt-runner-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string huge = (folder / "huge").string();
  // One byte over the limit is the smallest file that must be refused. The stream is a temporary,
  // closed at the end of this statement, so the file is complete before the runner opens it.
  std::ofstream(huge) << std::string(platform::kMaxInputFileBytes + 1, '#');
  const struct {
    std::string path;
    const char* why;
  } inputs[] = {
      {"/dev/zero", "it is not a regular file"},
      {folder.string(), "it is a folder"},
      {huge, "it is larger than 4 MiB"},
  };
  // Each input is tried in both roles. The reason is the same text, but as a script it is refused
  // before any line exists, and as a screen it is reported on the start line.
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path);
    shell::HeadlessOptions script = defaults();
    script.settings.script = input.path;
    const Outcome as_script = run("", script);
    EXPECT_EQ(as_script.status, 2);
    EXPECT_EQ(as_script.err, "qzt-miner: cannot read the script " + input.path + ": " + input.why + "\n");

    shell::HeadlessOptions screen = defaults();
    screen.settings.screen = input.path;
    const Outcome as_screen = run("start\n", screen);
    EXPECT_EQ(as_screen.status, 2);
    EXPECT_EQ(as_screen.err, "<stdin>:1: start\n  error: " + input.path + ": cannot read file: " + input.why + "\n");
  }
  // The 12 bytes of the first line push the input past the limit. All of it is comments, which
  // would parse without error, so only the size can explain status 2.
  const Outcome from_stdin = run("# a comment\n" + std::string(platform::kMaxInputFileBytes, '#'));
  EXPECT_EQ(from_stdin.status, 2);
  EXPECT_EQ(from_stdin.err, "qzt-miner: cannot read the script <stdin>: it is larger than 4 MiB\n");
  std::filesystem::remove_all(folder);
}

TEST_F(HeadlessRunnerTest, ASeedMakesEveryRandomDrawRepeatable) {
  const std::string script = "start\ncall Probe.Draw\ncall Probe.Draw\n";
  const Outcome a = passes(script);
  const Outcome b = passes(script);
  EXPECT_EQ(a.out, b.out);
  shell::HeadlessOptions other = defaults();
  // A generator that ignored its seed would pass the comparison above; a second seed has to change
  // the output.
  other.settings.seed = 8;
  EXPECT_NE(passes(script, other).out, a.out);
}

TEST_F(HeadlessRunnerTest, ScriptFromAFileNamesItInMessages) {
  const auto path = std::filesystem::temp_directory_path() / ("qzt-runner-" + std::to_string(::getpid()) + ".scenario");
  std::ofstream(path) << "start\n\n# a comment\nexpect text status \"x\"\n";
  shell::HeadlessOptions o = defaults();
  o.settings.script = path.string();
  const Outcome r = run("", o);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with(path.string() + ":4: expect text status \"x\"\n")) << r.err;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace runner_test
