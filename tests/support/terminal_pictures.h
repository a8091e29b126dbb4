// Terminal images decoded back into pixels, so that a test can compare what a terminal would
// show with the canvas: sixel, the kitty graphics protocol (PNG payloads) and iTerm2 files.
// These follow the protocols strictly and throw std::runtime_error on anything malformed.
#pragma once

#include <string>
#include <string_view>

#include "canvas.h"
#include "rgb.h"

namespace support {

// An RGB picture in the standard colours back as a canvas of palette indices (as tabgraph drew
// it); throws std::runtime_error on a colour that is not one of the 16.
graphics::Canvas canvas_of(const graphics::RgbImage& image);
// "" when the two pictures are the same, else what differs: the sizes, or how many pixels and
// the first of them.
std::string difference(const graphics::RgbImage& actual, const graphics::RgbImage& expected);

// A colour as a sixel register carries it: each channel to the nearest whole percentage and back
// as terminals read it ((p * 255 + 50) / 100), so 85 comes back as 84 and 170 as 171.
graphics::Rgb sixel_rounded(graphics::Rgb c);
graphics::RgbImage sixel_rounded(graphics::RgbImage image);

// The first sixel image (ESC P ... q ... ESC \): RGB colour registers, raster attributes,
// repeats, $ and -. The picture is as large as the raster attributes say or as far as it was
// drawn, whichever is larger; pixels never drawn take `background`.
graphics::RgbImage decode_sixel(std::string_view bytes, graphics::Rgb background = {0, 0, 0});
// One kitty transmission (ESC _ G keys ; base64 ESC \, chunked with m=1 up to m=0) of a PNG
// (f=100). Throws on a chunk over 4096 digits, or one before the last that is not a multiple of 4.
graphics::RgbImage decode_kitty(std::string_view bytes);
// An iTerm2 inline file (ESC ] 1337 ; File = args : base64, ended by BEL or ST) holding a PNG.
graphics::RgbImage decode_iterm(std::string_view bytes);

}  // namespace support
