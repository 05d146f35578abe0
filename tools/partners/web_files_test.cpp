/*
 * Checks the header rules with a table of Accept-Encoding values, and the choice of copies with
 * real files in a temporary folder. File times are set by hand there, so the results do not depend
 * on how fast the files were written.
 */
#include "web_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "partner_process.h"

namespace partners {
namespace {

namespace fs = std::filesystem;

TEST(WebFiles, AcceptsACodingOnlyWhenTheBrowserSaysSo) {
  struct Case {
    const char* header;
    bool gzip;
    bool brotli;
  };
  // The near misses matter as much as the matches: "gzipped" must not pass for gzip by its
  // beginning, and the "x-" form is known for gzip but not for br.
  const Case cases[] = {
      {"gzip, deflate, br, zstd", true, true},
      {"br;q=1.0, GZIP;q=0.5", true, true},
      {" x-gzip ", true, false},
      {"*", true, true},
      {"", false, false},
      {"identity", false, false},
      {"br", false, true},
      {"BR;q=0, gzip", true, false},
      {"gzip;q=0", false, false},
      {"gzip;q=0.000", false, false},
      {"*, gzip;q=0", false, true},
      {"*;q=0", false, false},
      {"gzipped, brotli", false, false},
      {"x-br", false, false},
  };
  for (const auto& [header, gzip, brotli] : cases) {
    EXPECT_EQ(accepts_coding(header, "gzip"), gzip) << '"' << header << '"';
    EXPECT_EQ(accepts_coding(header, "br"), brotli) << '"' << header << '"';
  }
}

TEST(WebFiles, SendsACopyOnlyWhileItIsAtLeastAsNewAsItsFile) {
  testing::TempDir dir;
  // Made canonical so that a symbolic link in the temporary folder's own path cannot make the
  // paths compared below differ.
  const fs::path root = fs::canonical(dir.path());
  std::ofstream(root / "app.js") << "one";
  std::ofstream(root / "app.js.gz") << "gzip";
  std::ofstream(root / "app.js.br") << "brotli";
  std::ofstream(root / "index.html") << "page";
  // Giving the copies exactly their file's time tests the boundary, where a copy is still sent.
  fs::last_write_time(root / "app.js.gz", fs::last_write_time(root / "app.js"));
  fs::last_write_time(root / "app.js.br", fs::last_write_time(root / "app.js"));
  EXPECT_EQ(encoded_copy(root, "/app.js", root / "app.js", ".gz"), root / "app.js.gz") << "written together";
  EXPECT_EQ(encoded_copy(root, "/app.js", root / "app.js", ".br"), root / "app.js.br") << "written together";
  EXPECT_EQ(encoded_copy(root, "/index.html", root / "index.html", ".gz"), std::nullopt) << "no copy";

  // Only the time moves, one second past the copies; the contents stay as they were and are not
  // compared.
  fs::last_write_time(root / "app.js", fs::last_write_time(root / "app.js.gz") + std::chrono::seconds(1));
  EXPECT_EQ(encoded_copy(root, "/app.js", root / "app.js", ".gz"), std::nullopt)
      << "the file changed after its copy was made";
  EXPECT_EQ(encoded_copy(root, "/app.js", root / "app.js", ".br"), std::nullopt)
      << "the file changed after its copy was made";

  testing::TempDir outside;
  std::ofstream(outside.path() / "index.html.gz") << "elsewhere";
  // The link's target was written after index.html, so its age is no reason to refuse it; what is
  // tested is that it lies outside root.
  fs::create_symlink(outside.path() / "index.html.gz", root / "index.html.gz");
  EXPECT_EQ(encoded_copy(root, "/index.html", root / "index.html", ".gz"), std::nullopt) << "a copy outside the folder";
}

}  // namespace
}  // namespace partners
