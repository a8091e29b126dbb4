// PNG coding with libpng's simplified interface: palette pictures out, any PNG in as RGB.
#include "png_codec.h"

#include <png.h>

#include <cstring>

#include "console.h"
#include "output.h"

namespace graphics {

namespace {

png_image blank_image() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

std::string library_failure(const png_image& image) {
  return console::message(console::Message::png_not_encoded, console::program_name(),
                          image.message);
}

// Runs the simplified writer twice: once for the size, once into the buffer.
std::string write_to_memory(png_image& image, const void* pixels, png_int_32 stride,
                            const void* colormap) {
  console::FpFaultsPaused quiet;  // the image library's own arithmetic is not ours to trap
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, colormap))
    throw Error(library_failure(image));
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, stride, colormap))
    throw Error(library_failure(image));
  bytes.resize(size);
  return bytes;
}

std::string palette_png(const Canvas& canvas, png_uint_32 flags) {
  std::uint8_t colormap[Canvas::colors * 3];
  for (int i = 0; i < Canvas::colors; ++i) {
    const Rgb c = shown_rgb(canvas, static_cast<Color>(i));
    colormap[3 * i] = c.r;
    colormap[3 * i + 1] = c.g;
    colormap[3 * i + 2] = c.b;
  }
  png_image image = blank_image();
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = Canvas::colors;
  image.flags = flags;
  const void* pixels = canvas.height() > 0 ? canvas.row(0) : nullptr;
  return write_to_memory(image, pixels, canvas.width(), colormap);
}

}  // namespace

std::string encode_png(const Canvas& canvas) {
  return palette_png(canvas, 0);
}

std::string encode_png_fast(const Canvas& canvas) {
  return palette_png(canvas, PNG_IMAGE_FLAG_FAST);
}

std::string encode_png(const RgbImage& rgb) {
  png_image image = blank_image();
  image.width = static_cast<png_uint_32>(rgb.width);
  image.height = static_cast<png_uint_32>(rgb.height);
  image.format = PNG_FORMAT_RGB;
  static_assert(sizeof(Rgb) == 3);
  return write_to_memory(image, rgb.pixels.data(), rgb.width * 3, nullptr);
}

std::optional<RgbImage> decode_png(std::string_view bytes) {
  console::FpFaultsPaused quiet;
  png_image image = blank_image();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage rgb{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  rgb.pixels.resize(static_cast<std::size_t>(rgb.width) * rgb.height);
  if (!png_image_finish_read(&image, nullptr, rgb.pixels.data(), rgb.width * 3, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return rgb;
}

}  // namespace graphics
