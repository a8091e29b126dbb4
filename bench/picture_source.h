// The benchmarks' pictures: a PNG that tabgraph wrote, read back as the canvas it drew, and the
// libsixel encoder that the hand-written sixel is measured against (where libsixel-dev is).
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "canvas.h"
#include "png_codec.h"
#include "rgb.h"

#ifdef BENCH_HAVE_LIBSIXEL
#include <sixel.h>
#endif

namespace bench {

inline graphics::Canvas read_picture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<graphics::RgbImage> rgb = graphics::decode_png(bytes);
  if (!rgb) throw std::runtime_error(path + ": not a PNG");
  graphics::Canvas canvas(rgb->width, rgb->height);
  for (int y = 0; y < rgb->height; ++y)
    for (int x = 0; x < rgb->width; ++x) {
      const graphics::Rgb c = rgb->at(x, y);
      int i = 0;
      while (i < 16 &&
             !(graphics::standard_palette[i].r == c.r && graphics::standard_palette[i].g == c.g &&
               graphics::standard_palette[i].b == c.b))
        ++i;
      if (i == 16) throw std::runtime_error(path + ": a colour outside the palette");
      canvas.set(x, y, static_cast<graphics::Color>(i));
    }
  return canvas;
}

#ifdef BENCH_HAVE_LIBSIXEL
// libsixel with the 16 standard colours as its fixed palette: palette indices in, no quantizing,
// no diffusion, 7-bit output. The library alternative to graphics::sixel_image.
inline std::string libsixel_image(const graphics::Canvas& canvas) {
  std::string out;
  sixel_output_t* output = nullptr;
  const auto write = [](char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
  };
  if (SIXEL_FAILED(sixel_output_new(&output, write, &out, nullptr)))
    throw std::runtime_error("sixel_output_new");
  sixel_output_set_8bit_availability(output, 0);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr)))
    throw std::runtime_error("sixel_dither_new");
  unsigned char palette[16 * 3];
  for (int i = 0; i < 16; ++i) {
    const graphics::Rgb c =
        graphics::standard_palette[canvas.shown_as(static_cast<graphics::Color>(i))];
    palette[i * 3] = c.r;
    palette[i * 3 + 1] = c.g;
    palette[i * 3 + 2] = c.b;
  }
  sixel_dither_set_palette(dither, palette);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
  std::string indices;  // sixel_encode takes a writable buffer
  for (int y = 0; y < canvas.height(); ++y)
    indices.append(reinterpret_cast<const char*>(canvas.row(y)),
                   static_cast<std::size_t>(canvas.width()));
  const SIXELSTATUS status = sixel_encode(reinterpret_cast<unsigned char*>(indices.data()),
                                          canvas.width(), canvas.height(), 0, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  if (SIXEL_FAILED(status)) throw std::runtime_error("sixel_encode");
  return out;
}
#endif

}  // namespace bench
