/*
 * Checks resolve_content_path against a real folder tree with files, nested folders and symlinks.
 * The fixture builds one served folder and one outside it for each test, and the tests then ask
 * for paths that must resolve and paths that must not.
 */
#include "content_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "partner_process.h"

namespace partners {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class ContentFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "vantorminer" / "privacy");
    std::ofstream(root() / "vantorminer" / "supply.txt") << "supply";
    std::ofstream(root() / "vantorminer" / "privacy" / "privacy.txt") << "privacy";
    std::ofstream(outside.path() / "secret.txt") << "secret";
    // Two links lead out, one to a file and one to a folder, so the escape is tried both as the
    // last segment and midway. The third link stays inside and must work.
    fs::create_symlink(outside.path() / "secret.txt", root() / "vantorminer" / "out.txt");
    fs::create_symlink(outside.path(), root() / "vantorminer" / "outdir");
    fs::create_symlink(root() / "vantorminer" / "supply.txt", root() / "vantorminer" / "alias.txt");
  }
  fs::path root() const { return served.path() / "content"; }
  TempDir served;
  TempDir outside;
};

TEST_F(ContentFolderTest, ServesFilesInsideTheFolder) {
  EXPECT_EQ(resolve_content_path(root(), "/vantorminer/supply.txt"), fs::canonical(root() / "vantorminer/supply.txt"));
  EXPECT_EQ(resolve_content_path(root(), "/vantorminer/privacy/privacy.txt"),
            fs::canonical(root() / "vantorminer/privacy/privacy.txt"));
  EXPECT_EQ(resolve_content_path(root(), "/vantorminer/alias.txt"), fs::canonical(root() / "vantorminer/supply.txt"))
      << "a link that stays inside is fine";
}

TEST_F(ContentFolderTest, RefusesEverythingElse) {
  const std::string secret = (outside.path() / "secret.txt").string();
  // The length 25 is the 23 characters of the path plus the NUL and the "x"; without it the string
  // would end at the NUL and name a valid file. The last two entries put slashes before the
  // secret's path and fail on an empty segment.
  for (const std::string& path : std::vector<std::string>{
           "", "/", "vantorminer/supply.txt", "/vantorminer/", "/vantorminer", "/vantorminer//supply.txt",
           "/vantorminer/./supply.txt", "/vantorminer/../vantorminer/supply.txt", "/../content/vantorminer/supply.txt",
           "/vantorminer/..", "/vantorminer\\supply.txt", std::string("/vantorminer/supply.txt\0x", 25),
           "/vantorminer/out.txt", "/vantorminer/outdir/secret.txt", "/vantorminer/missing.txt", "/" + secret,
           "//" + secret}) {
    EXPECT_EQ(resolve_content_path(root(), path), std::nullopt) << path;
  }
}

}  // namespace
}  // namespace partners
