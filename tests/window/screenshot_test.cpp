// The screenshot mode draws the main screen, the shop and the withdrawal panel without a display.
// Each picture must hold a drawn screen, and known places must tell the panels apart, so that a
// panel that failed to draw is caught. The PNGs stay in the build folder for a look.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace {

struct Image {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  const unsigned char* at(int x, int y) const { return data.get() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

const std::filesystem::path kOut = QZT_SCREENSHOT_DIR;

Image shoot(const std::string& screen) {
  std::filesystem::create_directories(kOut);
  const std::filesystem::path png = kOut / (screen + ".png");
  std::filesystem::remove(png);
  const std::string command = std::string("SDL_VIDEODRIVER=dummy '") + QZT_MINER_EXE + "' --script '" +
                              QZT_SCREENS_DIR + "/" + screen + ".txt' --screenshot '" + png.string() +
                              "' --now 2026-12-23T14:07:00 --seed 7 > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Image image;
  int channels = 0;
  image.data.reset(stbi_load(png.c_str(), &image.w, &image.h, &channels, 4));
  EXPECT_NE(image.data, nullptr) << png;
  return image;
}

// The mean colour of a box given in the phone's logical pixels (the pictures are drawn at 2x).
std::array<double, 3> mean(const Image& img, int x, int y, int w, int h) {
  std::array<double, 3> sum{};
  for (int j = 2 * y; j < 2 * (y + h); ++j)
    for (int i = 2 * x; i < 2 * (x + w); ++i)
      for (int c = 0; c < 3; ++c) sum[c] += img.at(i, j)[c];
  for (double& s : sum) s /= 4.0 * w * h;
  return sum;
}
double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
// Whether the accent gold appears in the box: the bottom menu's tab of the panel that is open.
bool gold_in(const Image& img, int x, int y, int w, int h) {
  for (int j = 2 * y; j < 2 * (y + h); ++j)
    for (int i = 2 * x; i < 2 * (x + w); ++i) {
      const unsigned char* p = img.at(i, j);
      if (p[0] > 230 && p[1] > 180 && p[1] < 210 && p[2] < 110) return true;
    }
  return false;
}

TEST(Screenshots, MainShopAndWithdrawalAreDrawnAndTellApart) {
  const Image main = shoot("main"), shop = shoot("shop"), withdrawal = shoot("withdrawal");
  for (const Image* img : {&main, &shop, &withdrawal}) {
    ASSERT_NE(img->data, nullptr);
    ASSERT_EQ(img->w, 840);
    ASSERT_EQ(img->h, 1720);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img->h; y += 3)
      for (int x = 0; x < img->w; x += 3) {
        const unsigned char* p = img->at(x, y);
        colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 200u) << "a screen of text, cards and buttons, not a blank fill";
  }
  // The open panel's tab is lit in the bottom menu: Home, Shop, Withdraw from left to right.
  const int tab_y = 860 - 64, tab_h = 64;
  EXPECT_TRUE(gold_in(main, 0, tab_y, 140, tab_h));
  EXPECT_FALSE(gold_in(main, 140, tab_y, 280, tab_h));
  EXPECT_TRUE(gold_in(shop, 140, tab_y, 140, tab_h));
  EXPECT_FALSE(gold_in(shop, 0, tab_y, 140, tab_h));
  EXPECT_TRUE(gold_in(withdrawal, 280, tab_y, 140, tab_h));
  EXPECT_FALSE(gold_in(withdrawal, 0, tab_y, 280, tab_h));
  // The top of the main screen is its header and ticker; the shop and the withdrawal panel cover
  // it with their own content, and differ from each other below it.
  const auto header_main = mean(main, 0, 0, 420, 88), header_shop = mean(shop, 0, 0, 420, 88);
  EXPECT_GT(distance(header_main, header_shop), 6.0);
  const auto body_shop = mean(shop, 20, 120, 380, 400), body_withdrawal = mean(withdrawal, 20, 120, 380, 400);
  EXPECT_GT(distance(body_shop, body_withdrawal), 6.0);
  EXPECT_GT(distance(mean(main, 20, 120, 380, 400), body_shop), 6.0);
}

// A picture that cannot be written is an error of the run, with its reason; /dev/full takes
// the open and refuses only the bytes.
TEST(Screenshots, APictureThatCannotBeWrittenEndsTheRunWithStatusTwo) {
  std::filesystem::create_directories(kOut);
  const std::filesystem::path err_file = kOut / "unwritable.err";
  const struct {
    std::string png;
    std::string message;
  } cases[] = {
      {(kOut / "no-such-folder" / "main.png").string(), "No such file or directory"},
      {"/dev/full", "cannot write /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    const std::string command = std::string("SDL_VIDEODRIVER=dummy '") + QZT_MINER_EXE + "' --script '" +
                                QZT_SCREENS_DIR + "/main.txt' --screenshot '" + c.png +
                                "' --now 2026-12-23T14:07:00 --seed 7 > /dev/null 2> '" + err_file.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 2) << command;
    std::ifstream in(err_file);
    const std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(err.find("qzt-miner: --screenshot: cannot write " + c.png + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
