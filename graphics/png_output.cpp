// The file output: the picture as a palette PNG, written through a temporary file and a rename.
#include <png.h>

#include <cstring>

#include "console.h"
#include "output.h"

namespace graphics {

namespace {

bool ukrainian() { return console::language() == console::Language::ukrainian; }

// libpng's simplified API expects a control structure that is zeroed and carries the version
// before its first call, so each encode and decode starts from a fresh one.
png_image blank_image() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

// libpng leaves its reason in image.message when a call fails, so the text has to be built from
// the same image that failed, before that image is used again.
std::string library_failure(const png_image& image) {
  return std::string(console::program_name()) +
         (ukrainian() ? ": не вдалося закодувати зображення PNG (" : ": не удалось закодировать изображение PNG (") +
         image.message + ").\n";
}

// Runs the simplified writer twice: once for the size, once into the buffer.
std::string write_to_memory(png_image& image, const void* pixels, png_int_32 stride, const void* colormap) {
  console::FpFaultsPaused quiet;  // the image library's own arithmetic is not ours to trap
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes no data and only stores the number of bytes needed in size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, colormap))
    throw Error(library_failure(image));
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, stride, colormap))
    throw Error(library_failure(image));
  // The second call sets size to the bytes actually written, so the string is cut to that length.
  bytes.resize(size);
  return bytes;
}

class PngFile final : public Output {
 public:
  explicit PngFile(std::string file_name) : file_name_(std::move(file_name)) {}

  // The whole picture is encoded in memory first, so an encoding failure throws before write_file
  // is called.
  void show(const Canvas& canvas) override {
    const std::string bytes = encode_png(canvas);
    std::string error;
    if (!console::write_file(file_name_, bytes, error)) throw Error(error);
    // On a line of its own: the terminal's cursor may still stand after the last prompt.
    console::write_err("\n" + std::string(console::program_name()) +
                       (ukrainian() ? ": графік записано у файл " : ": график записан в файл ") + file_name_ +
                       (ukrainian() ? " у поточній теці.\n" : " в текущей папке.\n"));
  }

 private:
  std::string file_name_;
};

}  // namespace

std::unique_ptr<Output> open_png_file(std::string file_name) {
  return std::make_unique<PngFile>(std::move(file_name));
}

// Each pixel goes through two lookups: shown_as maps its index to a standard colour, then
// standard_palette gives the RGB value. The result is row by row without padding, as the RGB
// encoder needs.
RgbImage to_rgb(const Canvas& canvas) {
  RgbImage image{canvas.width(), canvas.height(), {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < canvas.height(); ++y) {
    const Color* row = canvas.row(y);
    for (int x = 0; x < canvas.width(); ++x) image.pixels.push_back(standard_palette[canvas.shown_as(row[x])]);
  }
  return image;
}

// The pixels are passed on as raw indices and remapping goes into the colour table alone. If index
// 2 is shown as 5, bytes 6 to 8 of colormap hold standard colour 5 and no pixel is rewritten.
std::string encode_png(const Canvas& canvas) {
  std::uint8_t colormap[Canvas::colors * 3];
  for (int i = 0; i < Canvas::colors; ++i) {
    const Rgb c = standard_palette[canvas.shown_as(static_cast<Color>(i))];
    colormap[3 * i] = c.r;
    colormap[3 * i + 1] = c.g;
    colormap[3 * i + 2] = c.b;
  }
  png_image image = blank_image();
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = Canvas::colors;
  const void* pixels = canvas.height() > 0 ? canvas.row(0) : nullptr;
  return write_to_memory(image, pixels, canvas.width(), colormap);
}

std::string encode_png(const RgbImage& rgb) {
  png_image image = blank_image();
  image.width = static_cast<png_uint_32>(rgb.width);
  image.height = static_cast<png_uint_32>(rgb.height);
  image.format = PNG_FORMAT_RGB;
  static_assert(sizeof(Rgb) == 3);
  // The stride counts 8-bit components, not pixels: a row 640 pixels wide is 1920. This holds only
  // while Rgb is three bytes with no padding, hence the assertion above.
  return write_to_memory(image, rgb.pixels.data(), rgb.width * 3, nullptr);
}

std::optional<RgbImage> decode_png(std::string_view bytes) {
  console::FpFaultsPaused quiet;
  png_image image = blank_image();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // The format is set between the two read calls: the first has filled in the dimensions, and the
  // second converts whatever the PNG stores to this layout.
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
