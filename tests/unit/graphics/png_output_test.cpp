#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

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

// What a file's bytes depend on besides the pixels is set by our code, not left to the library's
// defaults: 4-bit palette, the sRGB chunk, no row filter, and zlib's level as the file's header
// records it (2 for level 6, 1 for the fast mode's 3). Each build writes the same file for it.
struct Chunk {
  std::string type, data;
};

std::vector<Chunk> chunks_of(const std::string& png) {
  std::vector<Chunk> out;
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned char>(png[at + 3]);
  };
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(at);
    out.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return out;
}

TEST(PngOutput, FileSettingsAreOursNotTheLibrarysDefaults) {
  const Canvas c = every_colour();
  for (const auto& [png, zlib_level] : {std::pair{encode_png(c), 2}, std::pair{encode_png_fast(c), 1}}) {
    const std::vector<Chunk> chunks = chunks_of(png);
    std::vector<std::string> types;
    std::string idat;
    for (const Chunk& k : chunks) {
      types.push_back(k.type);
      if (k.type == "IDAT") idat += k.data;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "sRGB", "PLTE", "IDAT", "IEND"}));
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(chunks[0].data.substr(8), std::string("\x04\x03\x00\x00\x00", 5));  // 4 bits, palette
    EXPECT_EQ(chunks[1].data, std::string(1, '\0'));  // perceptual intent
    EXPECT_EQ(chunks[2].data.size(), 16u * 3);
    ASSERT_GE(idat.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(idat[1]) >> 6, zlib_level);
    const std::size_t row = 1 + (c.width() + 1) / 2;  // a filter byte, then two pixels a byte
    std::string rows(row * c.height(), '\xff');
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                         reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    for (int y = 0; y < c.height(); ++y) EXPECT_EQ(rows[y * row], '\0') << "row " << y;
  }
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
