/*
 * Checks the byte strings that carry a canvas to a terminal as a PNG, in the kitty and the iTerm2
 * form. A shared set of pictures goes through each encoder and back through a test decoder, and
 * the result is compared with the canvas's own RGB pixels. Other tests look at the framing around
 * the image data, which decoding alone would not pin down.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pictures.h"
#include "rgb.h"
#include "terminal_image.h"
#include "terminal_pictures.h"

namespace graphics {
namespace {

using support::every_colour;

// Pixels that do not compress: a PNG of several kitty chunks.
Canvas noise(int width, int height) {
  Canvas c(width, height);
  // A fixed seed gives the same pixels in each run, so the number of chunks does not vary.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) c.set(x, y, static_cast<Color>(random() % 16));
  return c;
}

struct Picture {
  std::string name;
  Canvas canvas;
};

std::vector<Picture> pictures() {
  const Canvas golden = support::canvas_of(*support::read_png(TABGRAPH_GOLDEN));
  Canvas remapped = every_colour(13, 7);
  // Index 0 is now shown as colour 1, so a round trip succeeds only if the encoded colours follow
  // the remapping.
  remapped.show_as(0, 1);
  Canvas dot(1, 1);
  dot.set(0, 0, 14);
  return {
      {"golden 640x480", golden},
      {"golden at 1280x960", scale_picture(golden, {1280, 960})},
      {"golden at 639x479", scale_picture(golden, {639, 479})},
      {"every colour 37x11", every_colour(37, 11)},
      {"remapped", remapped},
      {"1x1", dot},
      {"noise", noise(150, 150)},
  };
}

TEST(KittyImage, DecodesBackToTheCanvasChunkByChunk) {
  for (const Picture& p : pictures()) {
    const std::string bytes = kitty_image(p.canvas);
    EXPECT_EQ(support::difference(support::decode_kitty(bytes), to_rgb(p.canvas)), "") << p.name;
  }
}

TEST(KittyImage, ShowsInPlaceWithoutRepliesOrCursorMovement) {
  const std::string one = kitty_image(every_colour(37, 11));
  // q=2 keeps the terminal from sending replies, which would arrive as if typed, and C=1 leaves
  // the cursor where it was.
  EXPECT_TRUE(one.starts_with("\x1b_Ga=T,f=100,q=2,C=1,m=0;")) << one.substr(0, 40);
  EXPECT_TRUE(one.ends_with("\x1b\\"));

  const std::string chunked = kitty_image(noise(150, 150));
  EXPECT_TRUE(chunked.starts_with("\x1b_Ga=T,f=100,q=2,C=1,m=1;"));
  std::vector<std::size_t> sizes;
  for (std::size_t at = chunked.find(';'); at != std::string::npos;
       at = chunked.find(';', at + 1)) {
    const std::size_t end = chunked.find("\x1b\\", at);
    // The payload lies between the semicolon and the escape that ends the chunk. Moving on to that
    // escape makes the next search find the semicolon of the following chunk's header.
    sizes.push_back(end - at - 1);
    at = end;
  }
  // Sixteen equally likely colours carry 4 bits each, so 22500 pixels need about 11250 bytes, or
  // 15000 base64 characters: three full chunks and a shorter one.
  ASSERT_GE(sizes.size(), 3u);
  for (std::size_t k = 0; k + 1 < sizes.size(); ++k) EXPECT_EQ(sizes[k], 4096u) << "chunk " << k;
  EXPECT_LE(sizes.back(), 4096u);
  EXPECT_EQ(chunked.find("\x1b_Gm=0;"), chunked.rfind("\x1b_G"));  // m=0 on the last only
}

TEST(ItermImage, DecodesBackToTheCanvasAtItsOwnSize) {
  for (const Picture& p : pictures()) {
    const std::string bytes = iterm_image(p.canvas);
    const std::string head = "\x1b]1337;File=inline=1;width=" + std::to_string(p.canvas.width()) +
                             "px;height=" + std::to_string(p.canvas.height()) +
                             "px;preserveAspectRatio=0;doNotMoveCursor=1:";
    EXPECT_TRUE(bytes.starts_with(head)) << p.name << ": " << bytes.substr(0, head.size());
    EXPECT_TRUE(bytes.ends_with("\a")) << p.name;
    EXPECT_EQ(support::difference(support::decode_iterm(bytes), to_rgb(p.canvas)), "") << p.name;
  }
}

TEST(PngImages, EmptyCanvasGivesNothing) {
  EXPECT_EQ(kitty_image(Canvas(0, 0)), "");
  EXPECT_EQ(iterm_image(Canvas(0, 5)), "");
}

}  // namespace
}  // namespace graphics
