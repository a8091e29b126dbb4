// PNG coding: palette pictures out through libpng's full interface, with every setting that
// shapes the bytes set here; any PNG in as RGB, and RGB out for the tests, through its simplified one.
#include "png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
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

// How a palette picture is compressed. Every setting that shapes the file's bytes is named here,
// rather than left to the library's defaults, so that each build writes the same file whichever
// libpng 1.6 it links.
struct Compression {
  int level;   // zlib's level
  int filter;  // the one PNG row filter used
};
constexpr Compression small_file{6, PNG_FILTER_NONE};
constexpr Compression fast_file{3, PNG_FILTER_NONE};

struct PaletteWrite {
  const Canvas* canvas;
  const png_color* palette;
  Compression compression;
  std::string* bytes;
  char message[160];
};

void append_bytes(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

[[noreturn]] void failed(png_structp png, png_const_charp message) {
  auto* write = static_cast<PaletteWrite*>(png_get_error_ptr(png));
  std::snprintf(write->message, sizeof write->message, "%s", message);
  png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

// Writes the picture with libpng's full interface; false with write.message set if it fails. Only
// plain data lives in this frame, which the library's error path leaves by longjmp.
bool write_palette(PaletteWrite& write) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, failed, warned);
  if (!png) {
    std::snprintf(write.message, sizeof write.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    if (!info) std::snprintf(write.message, sizeof write.message, "out of memory");
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  const Canvas& canvas = *write.canvas;
  png_set_write_fn(png, write.bytes, append_bytes, no_flush);
  png_set_compression_level(png, write.compression.level);
  png_set_compression_mem_level(png, 8);
  png_set_compression_window_bits(png, 15);
  png_set_compression_strategy(png, 0);  // Z_DEFAULT_STRATEGY: the rows are not filtered
  png_set_compression_method(png, 8);    // deflate, the only one PNG has
  png_set_filter(png, PNG_FILTER_TYPE_BASE, write.compression.filter);
  static_assert(Canvas::colors <= 16, "four bits a pixel");
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()),
               static_cast<png_uint_32>(canvas.height()), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_PLTE(png, info, write.palette, Canvas::colors);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_set_packing(png);  // a byte a pixel in the canvas, two pixels a byte in the file
  for (int y = 0; y < canvas.height(); ++y) png_write_row(png, canvas.row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string palette_png(const Canvas& canvas, Compression compression) {
  png_color palette[Canvas::colors];
  for (int i = 0; i < Canvas::colors; ++i) {
    const Rgb c = shown_rgb(canvas, static_cast<Color>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  std::string bytes;
  PaletteWrite write{&canvas, palette, compression, &bytes, {}};
  console::FpFaultsPaused quiet;  // the image library's own arithmetic is not ours to trap
  if (!write_palette(write))
    throw Error(console::message(console::Message::png_not_encoded, console::program_name(),
                                 write.message));
  return bytes;
}

}  // namespace

std::string encode_png(const Canvas& canvas) {
  return palette_png(canvas, small_file);
}

std::string encode_png_fast(const Canvas& canvas) {
  return palette_png(canvas, fast_file);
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
