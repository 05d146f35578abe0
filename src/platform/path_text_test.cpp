/*
 * Checks the path functions against std::filesystem::path on one shared table of paths. No
 * expected text is written out: each result is compared with the library's own, and a mismatch
 * prints its input.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform {
namespace {

// std::filesystem::path is the reference: the same text in, the same text out.
const char* const kPaths[] = {
    "",
    "/",
    "//",
    "///",
    "///a/b",
    "a",
    "a///b/",
    "a/",
    "a//",
    "/a",
    "//a",
    "/a/",
    "a/b",
    "a//b",
    "a/b/",
    "a/b//",
    "/a/b/c.json",
    ".",
    "..",
    "./",
    "../",
    "/.",
    "/..",
    "/../a",
    "a/.",
    "a/./b",
    "./a",
    "a/..",
    "a/../",
    "a/b/..",
    "a/b/../",
    "a/b/../..",
    "../a",
    "../..",
    "../../a/..",
    ".././..",
    "../a/../..",
    "a/../../b",
    "/a/../../b",
    "a/./../b/./c/",
    "share/qzt-miner/../qzt-miner/screen.json",
    "a/...",
    ".../b",
    "a/.b/..c",
};

TEST(PathText, ParentPathAsTheLibraryGivesIt) {
  for (const char* path : kPaths)
    EXPECT_EQ(parent_path(path), std::filesystem::path(path).parent_path().string()) << '"' << path << '"';
}

// "a/../../b" gives "../b", since the second ".." finds no name left to remove, while "/a/../../b"
// gives "/b", since nothing lies above the root.
TEST(PathText, LexicallyNormalAsTheLibraryGivesIt) {
  for (const char* path : kPaths)
    EXPECT_EQ(lexically_normal(path), std::filesystem::path(path).lexically_normal().string()) << '"' << path << '"';
}

// An absolute name replaces the folder, so "a" with "/abs" gives "/abs"; "a/" with "b" gives "a/b"
// without a second separator.
TEST(PathText, JoinAsTheLibraryGivesIt) {
  for (const char* folder : kPaths)
    for (const char* name : {"b", "b/c", "../b", "./b", "/abs", "b/"})
      EXPECT_EQ(join_path(folder, name), (std::filesystem::path(folder) / name).string())
          << '"' << folder << "\" / \"" << name << '"';
}

}  // namespace
}  // namespace platform
