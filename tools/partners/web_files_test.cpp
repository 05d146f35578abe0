/*
 * Checks the header rules with a table of values, and the choice of a copy with real files in
 * temporary folders. The second test builds on its own steps: app.js first has a fresh copy, then
 * a stale one, while index.html has none until a link is added.
 */
#include "web_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "partner_process.h"

namespace partners {
namespace {

namespace fs = std::filesystem;

TEST(WebFiles, AcceptsGzipOnlyWhenTheBrowserSaysSo) {
  const std::pair<const char*, bool> cases[] = {
      {"gzip, deflate, br, zstd", true},
      {"br;q=1.0, GZIP;q=0.5", true},
      {" x-gzip ", true},
      {"*", true},
      {"", false},
      {"identity", false},
      {"br", false},
      {"gzip;q=0", false},
      {"gzip;q=0.000", false},
      {"*, gzip;q=0", false},
      {"*;q=0", false},
      {"gzipped", false},
  };
  for (const auto& [header, accepted] : cases) EXPECT_EQ(accepts_gzip(header), accepted) << '"' << header << '"';
}

TEST(WebFiles, SendsACopyOnlyWhileItIsAtLeastAsNewAsItsFile) {
  testing::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  std::ofstream(root / "app.js") << "one";
  std::ofstream(root / "app.js.gz") << "gzip";
  std::ofstream(root / "index.html") << "page";
  // Set equal by hand, as two writes in a row may get different times; this tests the boundary
  // itself.
  fs::last_write_time(root / "app.js.gz", fs::last_write_time(root / "app.js"));
  EXPECT_EQ(gzip_copy(root, "/app.js", root / "app.js"), root / "app.js.gz") << "written together";
  EXPECT_EQ(gzip_copy(root, "/index.html", root / "index.html"), std::nullopt) << "no copy";

  fs::last_write_time(root / "app.js", fs::last_write_time(root / "app.js.gz") + std::chrono::seconds(1));
  EXPECT_EQ(gzip_copy(root, "/app.js", root / "app.js"), std::nullopt) << "the file changed after its copy was made";

  testing::TempDir outside;
  std::ofstream(outside.path() / "index.html.gz") << "elsewhere";
  // The link's target was written after index.html, so its age would let it through; the refusal
  // has to come from resolving the path.
  fs::create_symlink(outside.path() / "index.html.gz", root / "index.html.gz");
  EXPECT_EQ(gzip_copy(root, "/index.html", root / "index.html"), std::nullopt) << "a copy outside the folder";
}

}  // namespace
}  // namespace partners
