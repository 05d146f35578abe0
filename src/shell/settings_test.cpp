#include "shell/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace shell {
namespace {

SettingSources headless() {
  SettingSources s;
  s.flags["headless"] = "";
  s.flags["script"] = "-";
  s.default_screen = "/src/assets/screen.json";
  s.file_name = "/cfg/config.toml";
  return s;
}

Settings resolved(const SettingSources& s) {
  auto r = resolve_settings(s);
  if (!r) ADD_FAILURE() << r.error().message;
  return r ? r.value() : Settings{};
}

std::string error_of(const SettingSources& s) {
  auto r = resolve_settings(s);
  return r ? "(no error)" : r.error().message;
}

TEST(Settings, DefaultsWithNothingGiven) {
  const Settings s = resolved(headless());
  EXPECT_EQ(s.content_base, "https://127.0.0.1:8443");
  EXPECT_EQ(s.relay_base, "https://127.0.0.1:8443");
  EXPECT_EQ(s.culture, "en-US");
  EXPECT_EQ(s.fps, 60);
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.screen, "/src/assets/screen.json");
  EXPECT_TRUE(s.store.empty());
  EXPECT_FALSE(s.seed);
  EXPECT_FALSE(s.now);
}

TEST(Settings, FlagBeatsEnvironmentBeatsFileBeatsDefault) {
  // Each row gives fps from some of the three sources; the winner is the first present.
  const struct {
    const char* flag;
    const char* env;
    const char* file;
    int fps;
  } rows[] = {
      {"10", "20", "30", 10},       {nullptr, "20", "30", 20},
      {nullptr, nullptr, "30", 30}, {nullptr, nullptr, nullptr, 60},
      {"10", nullptr, "30", 10},    {nullptr, "", "30", 30},  // an empty variable is unset
  };
  for (const auto& row : rows) {
    SettingSources s = headless();
    if (row.flag) s.flags["fps"] = row.flag;
    if (row.env) s.env["QZT_FPS"] = row.env;
    if (row.file) s.file["fps"] = row.file;
    EXPECT_EQ(resolved(s).fps, row.fps) << (row.flag ? row.flag : "-") << " " << (row.env ? row.env : "-") << " "
                                        << (row.file ? row.file : "-");
  }
}

TEST(Settings, EverySettingHasItsVariableAndKey) {
  SettingSources s = headless();
  s.env = {{"QZT_CONTENT_BASE", "https://content.example"},
           {"QZT_RELAY_BASE", "http://localhost:9"},
           {"QZT_STORE", "/data/prefs.db"},
           {"QZT_CULTURE", "de-DE"},
           {"QZT_FPS", "30"},
           {"QZT_SCALE", "2"},
           {"QZT_SEED", "18446744073709551615"},
           {"QZT_NOW", "2026-12-23T14:07:00"},
           {"QZT_SCREEN", "/s.json"}};
  const Settings a = resolved(s);
  EXPECT_EQ(a.content_base, "https://content.example");
  EXPECT_EQ(a.relay_base, "http://localhost:9");
  EXPECT_EQ(a.store, "/data/prefs.db");
  EXPECT_EQ(a.culture, "de-DE");
  EXPECT_EQ(a.fps, 30);
  EXPECT_EQ(a.scale, 2);
  EXPECT_EQ(a.seed, UINT64_MAX);
  ASSERT_TRUE(a.now);
  EXPECT_EQ(a.now->minute, 7);
  EXPECT_EQ(a.screen, "/s.json");

  SettingSources f = headless();
  for (const SettingSpec& n : kSettings)
    if (n.layered()) f.file[std::string(n.name)] = s.env.count(std::string(n.env)) ? s.env[std::string(n.env)] : "";
  f.file.erase("ca-file");
  const Settings b = resolved(f);
  EXPECT_EQ(b.relay_base, a.relay_base);
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.screen, a.screen);
}

TEST(Settings, CultureDefaultsToEnUsHeadlessAndToTheEnvironmentInAWindow) {
  SettingSources s = headless();
  s.env["LANG"] = "de_DE.UTF-8";
  EXPECT_EQ(resolved(s).culture, "en-US");
  s.flags.erase("headless");
  s.flags.erase("script");
  EXPECT_EQ(resolved(s).culture, "de_DE.UTF-8");
  s.env["LC_ALL"] = "C";
  EXPECT_EQ(resolved(s).culture, "en-US") << "the first variable set decides; C names no culture";
}

TEST(Settings, BadValuesStopNamingTheSettingAndItsSource) {
  const struct {
    const char* name;
    const char* value;
    const char* part;
  } cases[] = {
      {"fps", "0", "setting fps (from --fps) must be a whole number"},
      {"fps", "-5", "setting fps"},
      {"fps", "59.94", "setting fps"},
      {"fps", "1001", "setting fps"},
      {"scale", "0", "setting scale"},
      {"scale", "abc", "setting scale"},
      {"seed", "-1", "setting seed"},
      {"now", "2026-12-32T00:00", "setting now (from --now) must be a local ISO date"},
      {"culture", "xx-NOPE", "setting culture"},
      {"culture", "de-DE/../../x", "setting culture (from --culture) is not a well-formed language tag"},
      {"culture", "de-", "is not a well-formed language tag"},
      {"culture", "-DE", "is not a well-formed language tag"},
      {"culture", "de DE", "is not a well-formed language tag"},
      {"culture", "d", "is not a well-formed language tag"},
      {"culture", "de-DE.UTF-8", "is not a well-formed language tag"},
      {"culture", "de-abcdefghi", "is not a well-formed language tag"},
      {"ca-file", "/nonexistent/ca.pem", "setting ca-file"},
      {"ca-file", "/", "setting ca-file"},
      {"ca-file", "/dev/null",
       "setting ca-file (from --ca-file) must be a readable file of certificates: it is not "
       "a regular file"},
      {"ca-file", "/dev/zero", "setting ca-file"},
      {"content-base", "https://content.example/path", "setting content-base (from --content-base) must be an origin"},
      {"relay-base", "http://relay.example", "setting relay-base"},
      {"screen", "", "setting screen"},
  };
  for (const auto& c : cases) {
    SettingSources s = headless();
    s.flags[c.name] = c.value;
    const std::string e = error_of(s);
    EXPECT_NE(e.find(c.part), std::string::npos) << c.name << "=" << c.value << ": " << e;
    EXPECT_NE(e.find(std::string("\"") + c.value + "\""), std::string::npos) << "the message quotes the value: " << e;
  }
  SettingSources env = headless();
  env.env["QZT_RELAY_BASE"] = "ftp://x";
  EXPECT_NE(error_of(env).find("setting relay-base (from QZT_RELAY_BASE)"), std::string::npos) << error_of(env);
  SettingSources file = headless();
  file.file["fps"] = "fast";
  EXPECT_NE(error_of(file).find("(from fps in /cfg/config.toml)"), std::string::npos) << error_of(file);
}

// A readable file is not enough: the HTTP client takes only PEM certificates.
TEST(Settings, ACaFileWithoutACertificateStopsTheStart) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qzt-ca-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    const char* text;
    bool accepted;
  } files[] = {
      {"empty.pem", "", false},
      {"key.pem", "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n", false},
      {"words.pem", "no certificate here\n", false},
      {"ca.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n", true},
  };
  for (const auto& f : files) {
    const std::string path = (folder / f.name).string();
    std::ofstream(path) << f.text;
    SettingSources s = headless();
    s.env["QZT_CA_FILE"] = path;
    if (f.accepted) {
      EXPECT_EQ(resolved(s).ca_file, path);
    } else {
      EXPECT_EQ(error_of(s),
                "setting ca-file (from QZT_CA_FILE) holds no PEM certificate (a \"-----BEGIN "
                "CERTIFICATE-----\" block); got \"" +
                    path + "\"");
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(Settings, WellFormedCulturesAreTakenAsGiven) {
  for (const char* culture : {"de-DE", "en", "en-US", "de_DE", "sr-Latn-RS", "es-419"}) {
    SettingSources s = headless();
    s.flags["culture"] = culture;
    EXPECT_EQ(resolved(s).culture, culture);
  }
}

TEST(Settings, HeadlessAndScriptGoTogether) {
  SettingSources s = headless();
  s.flags.erase("script");
  EXPECT_NE(error_of(s).find("--headless needs --script"), std::string::npos);
  s.flags.erase("headless");
  s.flags["script"] = "x.scenario";
  EXPECT_NE(error_of(s).find("--script runs only with --headless"), std::string::npos);
}

}  // namespace
}  // namespace shell
