#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "console.h"
#include "draw.h"
#include "output.h"
#include "pictures.h"
#include "png_codec.h"
#include "temp_folder.h"

namespace graphics {
namespace {

namespace fs = std::filesystem;

// Odd sizes: rows of 4-bit pixels do not end on a byte.
Canvas every_colour() { return support::every_colour(37, 11); }

void expect_same(const RgbImage& a, const RgbImage& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << "at " << x << "," << y;
    }
}

TEST(PngOutput, RoundTripKeepsEveryPixel) {
  const Canvas c = every_colour();
  std::optional<RgbImage> back = decode_png(encode_png(c));
  ASSERT_TRUE(back);
  expect_same(*back, to_rgb(c));
  EXPECT_EQ(back->at(14, 0).r, 255);  // index 14 is yellow
  EXPECT_EQ(back->at(14, 0).g, 255);
  EXPECT_EQ(back->at(14, 0).b, 85);
}

TEST(PngOutput, ShowsTheBackgroundColourThroughIndexZero) {
  Canvas c(4, 4);
  c.show_as(0, 1);  // blue background
  c.set(1, 1, 15);
  std::optional<RgbImage> back = decode_png(encode_png(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->at(0, 0).b, 170);
  EXPECT_EQ(back->at(0, 0).r, 0);
  EXPECT_EQ(back->at(1, 1).r, 255);
}

TEST(PngOutput, RgbImagesRoundTripToo) {
  const RgbImage rgb = to_rgb(every_colour());
  std::optional<RgbImage> back = decode_png(encode_png(rgb));
  ASSERT_TRUE(back);
  expect_same(*back, rgb);
}

TEST(PngOutput, RefusesBytesThatAreNoPng) {
  EXPECT_FALSE(decode_png(""));
  EXPECT_FALSE(decode_png("\x89PNG\r\n\x1a\n but then nothing"));
  std::string cut = encode_png(every_colour());
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode_png(cut));
}

class InTemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.enter();
    folder_ = temp_.path();
  }
  support::TempFolder temp_{"graphics_test"};
  fs::path folder_;
};

TEST_F(InTemporaryFolder, FileOutputWritesThePictureAndSaysWhere) {
  const Canvas c = every_colour();
  testing::internal::CaptureStderr();
  open_png_file("picture.png")->show(Picture{c});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("picture.png"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;  // one line, on a line of its own
  std::optional<RgbImage> back = support::read_png(folder_ / "picture.png");
  ASSERT_TRUE(back);
  expect_same(*back, to_rgb(c));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1);  // no temporary file left
}

TEST_F(InTemporaryFolder, FileThatCannotBeWrittenIsAnError) {
  fs::create_directories(folder_ / "picture.png" / "in the way");
  testing::internal::CaptureStderr();
  const Canvas c = every_colour();
  EXPECT_THROW(open_png_file("picture.png")->show(Picture{c}), Error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the caller reports it
  EXPECT_TRUE(fs::is_directory(folder_ / "picture.png"));
}

}  // namespace
}  // namespace graphics
