/*
 * Checks the screen loader from JSON text to a running screen. Most tests write small screens into
 * a temporary folder, load them into a fresh runtime with a catalogue that knows one component
 * class, and then read back objects, fields and bindings. Faulty screens sit in a table of rows
 * run through one parameterised test, each row giving the file, place and message its error must
 * carry. The rows point into text vectors defined above them, so the order of those definitions
 * matters. Taps are posted first and take effect at the next step of the runtime, so checks on
 * them follow a step. The reader, link address and catalogue tests need no runtime.
 */
#include "screen/screen_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/link_address.h"
#include "platform/testing/case_names.h"
#include "platform/testing/runtime_fixture.h"

namespace screen {
namespace {

using platform::ObjectKind;

// A component with one field of each sort of kind list, a value of each type and the three
// sorts of handler.
class Gadget : public platform::Component {
 public:
  // The description is a function-local static, built on the first call and kept at one address
  // until the program ends. The catalogue is given that address, and the catalogue test compares
  // pointers with it, so returning a fresh object on each call would break both.
  static const platform::ComponentClass& component_class() {
    // The names given here are the ones a screen's JSON must use. Each field lists the object
    // kinds it takes: label takes a label or an entry, so wiring it to the panel "Root" is
    // refused, while the empty list of anything lets the template "card" through.
    static const platform::ComponentClass c =
        platform::ClassBuilder<Gadget>("Gadget")
            .field("label", &Gadget::label, {ObjectKind::Label, ObjectKind::Entry})
            .field("panel", &Gadget::panel, {ObjectKind::Panel})
            .field("anything", &Gadget::anything, {})
            .value("speed", &Gadget::speed)
            .value("count", &Gadget::count)
            .value("title", &Gadget::title)
            .value("on", &Gadget::on)
            .operation("Press", &Gadget::Press)
            .operation("Tick", &Gadget::Tick, platform::Access::Private)
            .purchase_handler("OnBought", &Gadget::OnBought)
            .failure_handler("OnFailed", &Gadget::OnFailed)
            .build();
    return c;
  }
  // The count rises before label is touched, so a press is counted whether or not label is wired.
  // Writing to the label afterwards gives the tests a visible effect, and a missing-object message
  // when the field was left unset.
  void Press() {
    ++presses;
    label.set_text("pressed");
  }
  // Does nothing when called: it is registered as private, so that a button bound to it must be
  // refused with "Gadget.Tick is private", while the public Press is accepted.
  void Tick() {}
  void OnBought(const platform::Product& p) { bought = p.id; }
  void OnFailed(const platform::Product&, platform::FailureReason) {}

  // Filled by the loader from the "fields" of a component entry. A name left out there is no load
  // error; the reference stays unset and is reported when an operation uses it.
  platform::ObjectRef label, panel, anything;
  float speed = 0;
  // Thirty-two bits wide, which the out-of-range row relies on: 4294967296 is 2 to the 32nd, one
  // more than even an unsigned field of this size could hold.
  std::int32_t count = 0;
  std::string title;
  bool on = false;
  // Not registered with the class builder, so no screen can set it. It starts at 0 and changes in
  // Press alone, which lets a test tell which of two gadgets a tap reached.
  int presses = 0;
  std::string bought;
};

// GoogleTest makes a new fixture object for each test, so every test has its own folder, catalogue
// and runtime, and nothing loaded by one is seen by the next.
class ScreenLoaderTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep test processes running side by side out of each
  // other's files. For the table tests the name holds a slash, as in "Suite/case", so the folder
  // lies one level deeper; create_directories makes the levels in between.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qzt-screen-test-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left behind. Without it a stale
    // screen/part.json could turn a missing-fragment case into one that finds its file.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "screen");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stream is a temporary, so it is flushed and closed at the end of the statement and a
  // following load sees the whole text. The folder must already exist, which is why SetUp makes
  // "screen" ahead of time. Writing a name again replaces its text.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  // Builds into the fixture's one runtime. A test that called this twice would put the second
  // screen into a runtime that already holds the first, so the tests here load once each.
  Loaded<LoadedScreen> load(const std::string& main = "main.json") {
    return load_screen(dir_ / main, catalogue_, *f_.runtime);
  }
  // Errors are compared with this as plain text, so the path is brought to its normal form:
  // "a/./b.json" and "a/b.json" name the same file but are different strings.
  std::string file(const std::string& name) const { return (dir_ / name).lexically_normal().string(); }
  platform::Scene& scene() { return f_.runtime->scene(); }
  // The cast is unchecked. It holds because catalogue_ knows no class but Gadget, so whatever the
  // loader creates is one. The index counts components in screen order, those of the main file
  // first, and must be below component_count().
  Gadget& gadget(std::size_t i = 0) { return static_cast<Gadget&>(f_.runtime->component(i)); }

  std::filesystem::path dir_;
  // Declared before f_, and members are destroyed in reverse order, so the runtime with its
  // components goes first and the catalogue outlives it.
  ComponentCatalogue catalogue_{&Gadget::component_class()};
  platform::testing::RuntimeFixture f_;
};

// The main file of the full screen. Its "open" button and the panel field both name "Shop", which
// exists in the fragment alone, so the load succeeds only if such names are looked up after the
// objects of every file are made. "press" likewise names a class whose component is listed further
// down.
constexpr const char* kMain = R"({
  "screen": {"width": 300, "height": 600},
  "cameras": [{"name": "Cam", "position": [150, 300, -10], "half_height": 300}],
  "products": [{"id": "coins_5", "title": "5 coins", "price": "$5"}],
  "objects": [
    {"name": "Canvas", "canvas": true, "camera": "Cam", "rect": [0, 0, 300, 600],
     "style": {"layout": "overlay", "font_size": 14},
     "children": [
       {"name": "Home", "children": [
         {"name": "status", "kind": "label", "text": "idle", "position": [1, 2, 3], "rotation": 90, "scale": [2, 2, 1]},
         {"name": "press", "kind": "button", "on_tap": {"component": "Gadget", "operation": "Press"}},
         {"name": "open", "kind": "button", "on_tap": {"show": "Shop"}}
       ]}
     ]}
  ],
  "components": [
    {"class": "Gadget", "object": "Canvas",
     "fields": {"label": "status", "panel": "Shop"},
     "values": {"speed": 1.5, "count": 7, "title": "first", "on": true}}
  ],
  "include": ["screen/shop.json"]
})";

// The fragment hangs "Shop" under the main file's "Canvas" and starts it hidden, so that a tap on
// "open" has something to change. It adds a second Gadget, which makes it possible to check that
// bindings to the class reach the first one.
constexpr const char* kShop = R"({
  "objects": [
    {"name": "Shop", "parent": "Canvas", "shown": false, "children": [
      {"name": "buy5", "kind": "purchase_button",
       "purchase": {"product": "coins_5", "component": "Gadget", "complete": "OnBought", "failure": "OnFailed"}},
      {"name": "close", "kind": "button", "on_tap": {"hide": "Shop"}},
      {"name": "card", "kind": "template"}
    ]}
  ],
  "components": [{"class": "Gadget", "object": "Shop", "fields": {"anything": "card"}}]
})";

// Loads both files once, then compares the result in three stages: the objects and the camera, the
// components with their fields and values, and last the taps. The taps come at the end because
// they change the status text and the visibility checked before.
TEST_F(ScreenLoaderTest, BuildsObjectsComponentsAndBindingsOfEveryFile) {
  write("main.json", kMain);
  write("screen/shop.json", kShop);
  Loaded<LoadedScreen> loaded = load();
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_EQ(loaded->width, 300);
  EXPECT_EQ(loaded->height, 600);
  ASSERT_EQ(loaded->products.size(), 1u);
  EXPECT_EQ(loaded->products[0].title, "5 coins");
  EXPECT_EQ(loaded->products[0].price, "$5");

  platform::ObjectRef status = scene().find("status");
  ASSERT_TRUE(status);
  const platform::Object& s = status.get();
  EXPECT_EQ(s.kind, ObjectKind::Label);
  EXPECT_EQ(s.text, "idle");
  EXPECT_EQ(s.transform.position, (platform::Vec3{1, 2, 3}));
  EXPECT_EQ(s.transform.rotation_z, 90);
  EXPECT_EQ(s.transform.scale, (platform::Vec3{2, 2, 1}));
  EXPECT_EQ(scene().at(s.parent).name, "Home");

  const platform::Object& canvas = scene().find("Canvas").get();
  EXPECT_TRUE(canvas.canvas);
  EXPECT_TRUE(canvas.has_rect);
  EXPECT_EQ(canvas.rect, (platform::Rect{0, 0, 300, 600}));
  EXPECT_EQ(canvas.style.at("layout"), "overlay");
  // The file gives the number 14, but styles are kept as text whatever their JSON type, so the
  // expected value is the string "14".
  EXPECT_EQ(canvas.style.at("font_size"), "14");
  // The lookup takes the canvas's index in the scene and gives a pointer, so the test stops on
  // null before reading the camera through it.
  const platform::Camera* camera = scene().camera_of_canvas(scene().find("Canvas").index());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->name, "Cam");
  EXPECT_EQ(camera->half_height, 300);

  platform::ObjectRef shop = scene().find("Shop");
  EXPECT_EQ(scene().at(shop.get().parent).name, "Canvas") << "a fragment's object goes under its named parent";
  EXPECT_FALSE(shop.active_self());
  // Must stop the test on a wrong size, since the next statement reads element 0. The entries are
  // scene indices, not references, and have to go through scene().at.
  ASSERT_EQ(loaded->purchase_buttons.size(), 1u);
  const platform::PurchaseBinding& purchase = scene().at(loaded->purchase_buttons[0]).purchase;
  EXPECT_EQ(purchase.product, "coins_5");
  EXPECT_EQ(purchase.component, 0) << "a binding means the first component of its class";
  EXPECT_EQ(purchase.complete_handler, "OnBought");
  EXPECT_EQ(purchase.failure_handler, "OnFailed");

  ASSERT_EQ(f_.runtime->component_count(), 2u) << "components of every file, in screen order";
  EXPECT_EQ(gadget(0).object().name(), "Canvas");
  EXPECT_EQ(gadget(1).object().name(), "Shop");
  EXPECT_EQ(gadget(0).label.name(), "status");
  EXPECT_EQ(gadget(0).panel.name(), "Shop") << "a field may name an object of a later file";
  EXPECT_EQ(gadget(1).anything.name(), "card");
  // Exact comparison is sound here because 1.5 has an exact binary form; a value such as 0.1 would
  // depend on how it was rounded to float.
  EXPECT_EQ(gadget(0).speed, 1.5f);
  EXPECT_EQ(gadget(0).count, 7);
  EXPECT_EQ(gadget(0).title, "first");
  EXPECT_TRUE(gadget(0).on);

  // The bindings work through the runtime's dispatch.
  f_.step();
  // Posting queues the tap by the object's index. Both taps are posted before the next step, so
  // that single step has to carry out the "show" binding and the component call.
  f_.runtime->post(platform::TapEvent{scene().find("open").index()});
  f_.runtime->post(platform::TapEvent{scene().find("press").index()});
  f_.step();
  EXPECT_TRUE(shop.active_self());
  EXPECT_EQ(gadget(0).presses, 1);
  // Both gadgets are of the class the button names, so this proves that the call went to the first
  // alone and was not sent to each component of the class.
  EXPECT_EQ(gadget(1).presses, 0);
  EXPECT_EQ(status.text(), "pressed");
  // "close" sits inside "Shop", so it is tapped after the earlier step has shown that panel.
  // Hiding it here proves that a binding from a fragment works like one from the main file.
  f_.runtime->post(platform::TapEvent{scene().find("close").index()});
  f_.step();
  EXPECT_FALSE(shop.active_self());
}

// The smallest usable screen: one object and one component without "fields" or "values". It loads,
// and the unset field shows up later, when Press writes to label.
TEST_F(ScreenLoaderTest, AnUnwiredFieldIsAllowedAndItsMissingObjectNamesTheField) {
  write("main.json", R"({"objects": [{"name": "Root"}], "components": [{"class": "Gadget", "object": "Root"}]})");
  Loaded<LoadedScreen> loaded = load();
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_EQ(loaded->width, 420) << "without \"screen\" the runtime's size";
  // Calls the operation by name without a button. The expected log line is put together from the
  // class, the operation and the field, "Gadget.Press" and "label", so it leads straight to the
  // entry to fix in the screen.
  f_.runtime->call_operation(gadget(), "Press");
  ASSERT_FALSE(f_.lines->lines().empty());
  EXPECT_EQ(f_.lines->lines().back(), "Gadget.Press: missing object: label is not set");
}

// One row of the error table. The pointers are not owned, so the strings behind them must outlive
// the tests; a literal does, and so does an element of a constant vector at namespace scope.
struct BadScreen {
  const char* what;
  // Null means that main.json is not written at all, which is how the missing main file is tested.
  const char* main;
  const char* fragment;  // screen/part.json when not null
  // Relative to the test folder; the test turns it into the full path before comparing. It names
  // the file at fault, which for a bad fragment is the fragment and not the main file that
  // includes it.
  const char* file;      // main.json or screen/part.json
  // A JSON pointer with list positions counted from 0: "/components/0/fields/label" is the label
  // field of the first component. The empty string is the whole document, used when a file cannot
  // be read or parsed, or when a key is missing at its top level.
  const char* place;
  const char* message;  // the start of the message
};

// One member without the outer braces, so that more members can be joined to it. It has a panel
// and a label because the field rows need both an object that fits label and one of the wrong
// kind.
const char* const kRoot = R"("objects": [{"name": "Root", "children": [{"name": "status", "kind": "label"}]}])";

// Wraps kRoot and further members into one document. The comma is added only when rest has text,
// since a trailing comma is not valid JSON: an empty rest gives {"objects": [...]}, and
// "components": [] gives {"objects": [...], "components": []}.
std::string with_root(const std::string& rest) {
  return std::string("{") + kRoot + (rest.empty() ? "" : ", " + rest) + "}";
}

// Adds a table row to the fixture, so each row runs as a test of its own with a fresh folder and
// runtime.
class ScreenLoaderErrors : public ScreenLoaderTest, public ::testing::WithParamInterface<BadScreen> {};

// Writes the files the row gives, loads, and compares all three parts of the error. A fragment
// left null stays absent on disk, so the same main text can test a missing fragment in one row and
// a faulty one in another.
TEST_P(ScreenLoaderErrors, StopWithOneMessageNamingFilePlaceAndFault) {
  const BadScreen& c = GetParam();
  if (c.main != nullptr) write("main.json", c.main);
  if (c.fragment != nullptr) write("screen/part.json", c.fragment);
  Loaded<LoadedScreen> loaded = load();
  // Stops here if the screen loaded after all, because there is then no error for the checks below
  // to read.
  ASSERT_FALSE(loaded) << c.what;
  EXPECT_EQ(loaded.error().file, file(c.file)) << c.what;
  EXPECT_EQ(loaded.error().place, c.place) << c.what << ": " << loaded.error().text();
  EXPECT_TRUE(loaded.error().message.starts_with(c.message)) << c.what << ": " << loaded.error().message;
}

// Puts a Gadget on "Root" so that a binding to the class finds a component and the error comes
// from the operation or handler name. Text 3 leaves it out on purpose and gets "no Gadget
// component is on the screen".
const std::string kComponent = R"("components": [{"class": "Gadget", "object": "Root"}])";
const std::string kInclude = R"("include": ["screen/part.json"])";
// Ends right after "on_tap":, so a row must add the value and then close the button, its list,
// Root, the object list and the document. After the value {"show": "Nowhere"} that remainder is
// }]}]} when no further member follows.
const std::string kWithButton =
    R"({"objects": [{"name": "Root", "children": [{"name": "b", "kind": "button", "on_tap": )";
// Gives the purchase rows one product that exists. With coins_1 the product check passes and the
// handler name is what fails; text 6 asks for coins_9 instead and fails on the product.
const std::string kProducts = R"("products": [{"id": "coins_1", "title": "1", "price": "$1"}])";
// Left open after "purchase": in the same way as the button text above, and closed by the same run
// of brackets.
const std::string kBuy =
    R"({"objects": [{"name": "Root", "children": [{"name": "b", "kind": "purchase_button", "purchase": )";

// Kept alive for the parameter table, which holds plain pointers.
const std::vector<std::string> kTexts = {
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "fields": {"label": 5}}])"),  // 0
    kWithButton + R"({"component": "Gadget", "operation": "Tick"}}]}], )" + kComponent + "}",       // 1
    kWithButton + R"({"component": "Gadget", "operation": "Jump"}}]}], )" + kComponent + "}",       // 2
    kWithButton + R"({"component": "Gadget", "operation": "Press"}}]}]})",                          // 3
    kWithButton + R"({"show": "Nowhere"}}]}]})",                                                    // 4
    kWithButton + R"({"show": "Root", "hide": "Root"}}]}]})",                                       // 5
    kBuy + R"({"product": "coins_9", "component": "Gadget", "complete": "OnBought", "failure": "OnFailed"}}]}], )" +
        kComponent + ", " + kProducts + "}",  // 6
    kBuy + R"({"product": "coins_1", "component": "Gadget", "complete": "OnSold", "failure": "OnFailed"}}]}], )" +
        kComponent + ", " + kProducts + "}",  // 7
    kBuy + R"({"product": "coins_1", "component": "Gadget", "complete": "OnBought", "failure": "OnLost"}}]}], )" +
        kComponent + ", " + kProducts + "}",                                                               // 8
    with_root(R"("components": [{"class": "Gizmo", "object": "Root"}])"),                                  // 9
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "fields": {"lable": "status"}}])"),  // 10
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "fields": {"label": "statu"}}])"),   // 11
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "fields": {"label": "Root"}}])"),    // 12
    R"({"objects": [{"name": "Root"}, {"name": "Root"}], "components": [{"class": "Gadget", "object": "Root"}]})",  // 13
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "values": {"count": "seven"}}])"),     // 14
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "values": {"count": 4294967296}}])"),  // 15
    with_root(R"("components": [{"class": "Gadget", "object": "Root", "values": {"speedy": 1}}])"),          // 16
    R"({"objects": [{"name": "Root", "kind": "pannel"}]})",                                                  // 17
    R"({"objects": [{"name": "Root", "shown": "yes"}]})",                                                    // 18
    R"({"objects": [{"name": "Root", "colour": "red"}]})",                                                   // 19
    R"({"objects": [{"name": "Root", "parent": "Canvas"}]})",                                                // 20
    R"({"objects": [{"name": "Root", "canvas": true, "camera": "Eye"}]})",                                   // 21
    R"({"objects": [{"name": "Root", "kind": "label", "on_tap": {"show": "Root"}}]})",                       // 22
    R"({"objects": [{"name": "Root", "kind": "purchase_button"}]})",                                         // 23
    R"({"objects": [{"name": "Root", "position": [1, 2]}]})",                                                // 24
    R"({"objects": [{"name": "Root", "style": {"bold": true}}]})",                                           // 25
    R"({"products": [{"id": "a", "title": "A", "price": "1"}, {"id": "a", "title": "B", "price": "2"}]})",   // 26
    R"({"objects": [{"name": "Root",
    "kind": "label",, }]})",                                                                                 // 27
    R"({"include": ["screen/part.json", "screen/./part.json"]})",                                            // 28
    R"({"include": ["screen/part.json"]})",                                                                  // 29
    R"({"objects": [{"name": "Root"}], "include": ["screen/part.json"]})",                                   // 30
    R"({"screen": {"width": 0, "height": 10}})",                                                             // 31
    R"({"objects": [{"kind": "label"}]})",                                                                   // 32
    R"({"objects": [{"name": "Root", "children": [{"name": "x", "parent": "Root"}]}]})",                     // 33
    R"({"cameras": [{"name": "C", "position": [0, 0, 0], "half_height": 0}]})",                              // 34
    R"({"objects": [{"name": "Root", "rotation": 1e999}]})",                                                 // 35
    kWithButton + R"({"open": "file:///etc/passwd"}}]}]})",                                                  // 36
    kWithButton + R"({"open": "https://a.test", "show": "Root"}}]}]})",                                      // 37
    R"({"objects": [{"name": "Root"}], "project_info": {"file": "screen/part.json", "panel": "Root"}})",     // 38
    R"({"objects": [{"name": "Root"}], "project_info": {"file": "screen/part.json", "panel": "About"}})",    // 39
    R"({"objects": [{"name": "Root"}], "project_info": {"file": "screen/part.json"}})",                      // 40
    R"({"products": [{"id": "coins\t5", "title": "A", "price": "1"}]})",                                     // 41
    R"({"products": [{"id": "coins\n5", "title": "A", "price": "1"}]})",                                     // 42
};

// A valid project information file, and variants with one fault each.
const std::string kInfo =
    R"({"icon": "coin", "title": "T", "loaded_layout": false, "sections": [{"heading": "H", "text": "X", "link_text": "L", "link_address": "https://a.test/x"}]})";
// Each entry departs from the valid file in one respect, in the order the rows use them. Entry 1
// has a link text with an empty address, which is refused because the two belong together; entry 5
// leaves both empty, so its error is about the heading.
const std::vector<std::string> kBadInfos = {
    R"({"icon": "coin", "title": "T", "loaded_layout": false, "sections": [{"heading": "H", "text": "X", "link_text": "L", "link_address": "javascript:void"}]})",
    R"({"icon": "coin", "title": "T", "loaded_layout": false, "sections": [{"heading": "H", "text": "X", "link_text": "L", "link_address": ""}]})",
    R"({"icon": "coin", "title": "T", "loaded_layout": "no", "sections": []})",
    R"({"icon": "coin", "title": "T", "loaded_layout": false, "sections": [], "colour": "red"})",
    R"({"icon": "coin", "loaded_layout": false, "sections": []})",
    R"({"icon": "coin", "title": "T", "loaded_layout": false, "sections": [{"heading": 5, "text": "X", "link_text": "", "link_address": ""}]})",
};

// Rows pick their texts by position, so a new text belongs at the end of its vector; one put in
// the middle would silently shift every later row to the wrong screen. The vectors must also stand
// above this table, as objects in one source file are initialised from top to bottom and c_str()
// needs a finished string.
const BadScreen kBadScreens[] = {
    {"field wired to a number", kTexts[0].c_str(), nullptr, "main.json", "/components/0/fields/label",
     "must be a string"},
    {"missing main file", nullptr, nullptr, "main.json", "", "cannot read file"},
    {"bad JSON", kTexts[27].c_str(), nullptr, "main.json", "", "bad JSON at line 2, column"},
    {"missing fragment", kTexts[29].c_str(), nullptr, "screen/part.json", "", "cannot read file"},
    {"number too large", kTexts[35].c_str(), nullptr, "main.json", "", "bad JSON: number overflow"},
    {"bad JSON in a fragment", kTexts[29].c_str(), "{\"objects\": [", "screen/part.json", "", "bad JSON at line 1"},
    {"fragment includes", kTexts[29].c_str(), R"({"include": []})", "screen/part.json", "/include",
     "only the main file"},
    {"included twice", kTexts[28].c_str(), "{}", "main.json", "/include/1", "\""},
    {"bad screen size", kTexts[31].c_str(), nullptr, "main.json", "/screen/width", "must be a whole number"},
    {"unknown kind", kTexts[17].c_str(), nullptr, "main.json", "/objects/0/kind", "unknown kind \"pannel\""},
    {"bad type", kTexts[18].c_str(), nullptr, "main.json", "/objects/0/shown", "must be true or false"},
    {"unknown key", kTexts[19].c_str(), nullptr, "main.json", "/objects/0/colour", "unknown key \"colour\""},
    {"missing name", kTexts[32].c_str(), nullptr, "main.json", "/objects/0", "missing \"name\""},
    {"short position", kTexts[24].c_str(), nullptr, "main.json", "/objects/0/position", "must be a list of three"},
    {"bad style value", kTexts[25].c_str(), nullptr, "main.json", "/objects/0/style/bold", "a style value must be"},
    {"parent in the main file", kTexts[20].c_str(), nullptr, "main.json", "/objects/0/parent", "only a fragment's"},
    {"parent of a child", kTexts[33].c_str(), nullptr, "main.json", "/objects/0/children/0/parent",
     "only a fragment's"},
    {"parent unknown", kTexts[30].c_str(), R"({"objects": [{"name": "x", "parent": "Nope"}]})", "screen/part.json",
     "/objects/0/parent", "no object of an earlier file is named \"Nope\""},
    {"parent in the same fragment", kTexts[30].c_str(), R"({"objects": [{"name": "y"}, {"name": "x", "parent": "y"}]})",
     "screen/part.json", "/objects/1/parent", "no object of an earlier file"},
    {"unknown camera", kTexts[21].c_str(), nullptr, "main.json", "/objects/0/camera", "no camera is named \"Eye\""},
    {"flat camera", kTexts[34].c_str(), nullptr, "main.json", "/cameras/0/half_height", "must be above 0"},
    {"on_tap on a label", kTexts[22].c_str(), nullptr, "main.json", "/objects/0/on_tap", "only a button"},
    {"purchase button without purchase", kTexts[23].c_str(), nullptr, "main.json", "/objects/0",
     "a purchase_button needs"},
    {"duplicate product", kTexts[26].c_str(), nullptr, "main.json", "/products/1/id", "a second product \"a\""},
    // The purchase record keeps ids between tabs and lines: such an id would end the app.
    {"product id with a tab", kTexts[41].c_str(), nullptr, "main.json", "/products/0/id",
     "must not hold a tab or a line break"},
    {"product id with a line break", kTexts[42].c_str(), nullptr, "main.json", "/products/0/id",
     "must not hold a tab or a line break"},
    {"unknown component class", kTexts[9].c_str(), nullptr, "main.json", "/components/0/class",
     "unknown component class \"Gizmo\""},
    {"unknown field", kTexts[10].c_str(), nullptr, "main.json", "/components/0/fields/lable",
     "Gadget has no field \"lable\""},
    {"unknown object", kTexts[11].c_str(), nullptr, "main.json", "/components/0/fields/label",
     "no object is named \"statu\""},
    {"wrong kind", kTexts[12].c_str(), nullptr, "main.json", "/components/0/fields/label",
     "field \"label\" of Gadget takes a label or entry; \"Root\" is a panel"},
    {"duplicate name", kTexts[13].c_str(), nullptr, "main.json", "/components/0/object", "\"Root\" names 2 objects"},
    {"value of the wrong type", kTexts[14].c_str(), nullptr, "main.json", "/components/0/values/count",
     "value \"seven\" has the wrong type"},
    {"value out of range", kTexts[15].c_str(), nullptr, "main.json", "/components/0/values/count", "value 4294967296"},
    {"unknown value", kTexts[16].c_str(), nullptr, "main.json", "/components/0/values/speedy",
     "Gadget has no value \"speedy\""},
    {"private operation", kTexts[1].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap/operation",
     "Gadget.Tick is private"},
    {"unknown operation", kTexts[2].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap/operation",
     "Gadget has no operation \"Jump\""},
    {"component not on the screen", kTexts[3].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap/component",
     "no Gadget component is on the screen"},
    {"unknown show target", kTexts[4].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap/show",
     "no object is named \"Nowhere\""},
    {"two actions", kTexts[5].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap", "must be one of"},
    {"unknown product", kTexts[6].c_str(), nullptr, "main.json", "/objects/0/children/0/purchase/product",
     "no product \"coins_9\""},
    {"unknown purchase handler", kTexts[7].c_str(), nullptr, "main.json", "/objects/0/children/0/purchase/complete",
     "Gadget has no purchase handler \"OnSold\""},
    {"unknown failure handler", kTexts[8].c_str(), nullptr, "main.json", "/objects/0/children/0/purchase/failure",
     "Gadget has no failure handler \"OnLost\""},
    {"link that is not http", kTexts[36].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap/open",
     "\"file:///etc/passwd\" is not an http or https address"},
    {"link and show", kTexts[37].c_str(), nullptr, "main.json", "/objects/0/children/0/on_tap", "must be one of"},
    {"project information missing", kTexts[38].c_str(), nullptr, "screen/part.json", "", "cannot read file"},
    {"project information panel unknown", kTexts[39].c_str(), kInfo.c_str(), "main.json", "/project_info/panel",
     "no object is named \"About\""},
    {"project information without panel", kTexts[40].c_str(), kInfo.c_str(), "main.json", "/project_info",
     "missing \"panel\""},
    {"project link not http", kTexts[38].c_str(), kBadInfos[0].c_str(), "screen/part.json", "/sections/0/link_address",
     "\"javascript:void\" is not an http or https address"},
    {"project link text without address", kTexts[38].c_str(), kBadInfos[1].c_str(), "screen/part.json", "/sections/0",
     "\"link_text\" and \"link_address\""},
    {"project layout flag not a flag", kTexts[38].c_str(), kBadInfos[2].c_str(), "screen/part.json", "/loaded_layout",
     "must be true or false"},
    {"project unknown key", kTexts[38].c_str(), kBadInfos[3].c_str(), "screen/part.json", "/colour", "unknown key"},
    {"project without title", kTexts[38].c_str(), kBadInfos[4].c_str(), "screen/part.json", "", "missing \"title\""},
    {"project heading not a text", kTexts[38].c_str(), kBadInfos[5].c_str(), "screen/part.json", "/sections/0/heading",
     "must be a string"},
};

// The rows are copied, but their pointers still lead to the text vectors. The last argument makes
// the test names, needed because "what" has spaces, which GoogleTest does not allow there; the
// names must also differ from row to row.
INSTANTIATE_TEST_SUITE_P(Table, ScreenLoaderErrors, ::testing::ValuesIn(kBadScreens), platform::testing::NameByWhat());

// A reader given to read_screen reads every file, the fragments and the project information
// too, by the paths the main file names; its refusal is the file's that could not be read.
TEST(ScreenReader, ReadsEveryFileThroughTheReaderGiven) {
  // Stands in for the disk. The main file is at "/s/main.json" and names its other files relative
  // to its own folder, so "info.json" has to be asked for as "/s/info.json".
  std::map<std::string, std::string> files{
      {"/s/main.json", R"({"include": ["screen/part.json"], "project_info": {"file": "info.json", "panel": "Root"}})"},
      {"/s/screen/part.json", R"({"objects": [{"name": "Root"}]})"},
      {"/s/info.json", kInfo}};
  std::vector<std::string> asked;
  // Captures by reference, so taking a file out of the map later changes what this same reader
  // answers. The path is recorded before the lookup, which means refused requests are recorded
  // too.
  const FileReader reader = [&](const std::string& path) -> platform::ErrorOr<std::string> {
    asked.push_back(path);
    const auto it = files.find(path);
    // A file that is not there is returned as an error value, and its text "not here" is what the
    // final message is expected to repeat.
    if (it == files.end()) return platform::Error::of(platform::ErrorKind::NotFound, "not here");
    return it->second;
  };
  Loaded<ScreenSource> source = read_screen("/s/main.json", reader);
  ASSERT_TRUE(source) << source.error().text();
  // The order is part of the check: the project information is read right after the main file and
  // before the fragments, although "include" comes first in the JSON.
  EXPECT_EQ(asked, (std::vector<std::string>{"/s/main.json", "/s/info.json", "/s/screen/part.json"}));
  // Three files were read but two are listed: the main file and its fragment. The project
  // information is held apart in project_info.
  ASSERT_EQ(source->files.size(), 2u);
  EXPECT_EQ(source->files[1].name, "/s/screen/part.json");
  ASSERT_TRUE(source->project_info);
  EXPECT_EQ(source->project_info->document->at("title"), "T");

  // Reads again with the fragment gone. The error must name the fragment, although the main file
  // and the project information were read without trouble.
  files.erase("/s/screen/part.json");
  source = read_screen("/s/main.json", reader);
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error().file, "/s/screen/part.json");
  EXPECT_NE(source.error().message.find("cannot read file: not here"), std::string::npos) << source.error().message;
}

// Uses the text whose project information goes into the panel "Root", with the valid information
// file. The objects made from it are found by name, and their numbers start at 1, so
// "AboutSection1" comes from the entry that an error would call "/sections/0".
TEST_F(ScreenLoaderTest, ProjectInformationBecomesAPanelOfCardsWhoseLinksOpenTheirAddress) {
  write("main.json", kTexts[38]);
  write("screen/part.json", kInfo);
  Loaded<LoadedScreen> loaded = load();
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_EQ(scene().find("AboutTitle").text(), "T");
  EXPECT_EQ(scene().find("AboutSection1Heading").text(), "H");
  EXPECT_EQ(scene().find("AboutSection1Text").text(), "X");
  const platform::ObjectRef link = scene().find("AboutSection1Link");
  ASSERT_TRUE(link);
  EXPECT_EQ(link.text(), "L");
  // The card itself hangs directly under the panel named in "project_info"; its heading, text and
  // link are found by their own names.
  EXPECT_EQ(scene().at(scene().find("AboutSection1").get().parent).name, "Root");
  // Without an opener (a headless run) the tap is logged; the window hands it to the browser.
  f_.runtime->post(platform::TapEvent{link.index()});
  f_.step();
  ASSERT_FALSE(f_.lines->lines().empty());
  EXPECT_EQ(f_.lines->lines().back(), "Link: https://a.test/x");
}

// The bad list has a case for each way to fail: nothing at all, no host after the slashes, another
// scheme, a space or a line break, a scheme in capitals, and a character ahead of the scheme. The
// good list shows that a path is optional and that a port, a query and a fragment are accepted.
TEST(LinkAddress, OnlyHttpAndHttpsAddressesWithAHostAndNoBlanks) {
  for (const char* good : {"https://example.test", "http://127.0.0.1:8443/a?b=c#d"})
    EXPECT_TRUE(platform::is_link_address(good)) << good;
  for (const char* bad : {"", "https://", "https:///etc", "file:///etc/passwd", "ftp://a.test", "https://a.test/ b",
                          "https://a.test/\n", "HTTPS://a.test", "-https://a.test", "javascript:x"})
    EXPECT_FALSE(platform::is_link_address(bad)) << bad;
}

// Lookup goes by exact name, so "gadget" finds nothing and gives null. The pointer that comes back
// is the registered description itself and not a copy.
TEST(ComponentCatalogue, FindsByNameAndRefusesASecondClassOfOneName) {
  ComponentCatalogue catalogue{&Gadget::component_class()};
  EXPECT_EQ(catalogue.find("Gadget"), &Gadget::component_class());
  EXPECT_EQ(catalogue.find("gadget"), nullptr);
  // Even the very same description is refused a second time, since its name is already taken. This
  // is reported by an exception and not by a load error, because it is a mistake in the program
  // and not in a screen file.
  EXPECT_THROW(catalogue.add(Gadget::component_class()), std::logic_error);
}

}  // namespace
}  // namespace screen
