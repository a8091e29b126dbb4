// PNG coding: a canvas as a palette PNG for the file output, and for the tests and their
// reports any PNG read back as RGB and RGB pixels written as PNG.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "canvas.h"
#include "rgb.h"

namespace graphics {

// The canvas as a palette PNG file's bytes; throws Error if the image library fails.
std::string encode_png(const Canvas& canvas);
// The same written for speed rather than size (libpng's fast mode), for terminal images, which
// are made anew each time they are shown: for tabgraph's picture two to two and a half times as
// fast, and a third to twice as large.
std::string encode_png_fast(const Canvas& canvas);
// Any PNG file's bytes as RGB; nothing when they are not a readable PNG.
std::optional<RgbImage> decode_png(std::string_view bytes);
// RGB pixels as a PNG file's bytes; throws Error if the library fails.
std::string encode_png(const RgbImage& image);

}  // namespace graphics
