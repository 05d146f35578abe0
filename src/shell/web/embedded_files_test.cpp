#include "shell/web/embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/bounded_file.h"

namespace shell::web {
namespace {

namespace fs = std::filesystem;

// The built-in copies are the screen's files byte for byte, every one of them and nothing else:
// a file added to the folder, or a text the generator mangled, shows here.
TEST(EmbeddedFiles, AreTheScreenFilesAsTheyAre) {
  const fs::path assets = fs::path(QZT_SOURCE_DIR) / "assets";
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    const fs::path relative = entry.path().lexically_relative(assets);
    if (entry.is_regular_file() && *relative.begin() != "content" && entry.path().extension() == ".json")
      on_disk.insert("/assets/" + relative.generic_string());
  }
  std::set<std::string> built_in;
  for (const EmbeddedFile& file : embedded_files()) {
    built_in.insert(std::string(file.path));
    const auto text = platform::read_bounded_file((assets / std::string(file.path.substr(8))).string());
    ASSERT_TRUE(text) << file.path;
    EXPECT_EQ(file.text, text.value()) << file.path;
  }
  EXPECT_EQ(built_in, on_disk);
}

TEST(EmbeddedFiles, ReadsByTheScreensPath) {
  const auto main = read_embedded_file("/assets/screen.json");
  ASSERT_TRUE(main);
  EXPECT_NE(main.value().find("\"include\""), std::string::npos);
  for (const char* path : {"/assets/nothing.json", "assets/screen.json", "/assets/screen.json/", ""}) {
    const auto missing = read_embedded_file(path);
    ASSERT_FALSE(missing) << path;
    EXPECT_EQ(missing.error().kind, platform::ErrorKind::NotFound) << path;
  }
}

}  // namespace
}  // namespace shell::web
