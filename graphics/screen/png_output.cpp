// The file output: the picture as a palette PNG, written through a temporary file and a rename,
// as soon as it is complete (at the key wait), with a line on standard error saying where.
#include "console.h"
#include "output.h"
#include "png_codec.h"

namespace graphics {

namespace {

class PngFile final : public Output {
 public:
  explicit PngFile(std::string file_name) : file_name_(std::move(file_name)) {}

  void show(const Picture& picture) override {
    const std::string bytes = encode_png(picture.canvas);
    std::string error;
    if (!console::write_file(file_name_, bytes, error)) throw Error(error);
    // On a line of its own: the terminal's cursor may still stand after the last prompt.
    console::write_err(console::message(console::Message::picture_written, console::program_name(), file_name_));
  }

  // A file has no keys: the console waits.
  bool wait_key(const Picture&) override { return false; }

 private:
  std::string file_name_;
};

}  // namespace

std::unique_ptr<Output> open_png_file(std::string file_name) {
  return std::make_unique<PngFile>(std::move(file_name));
}

}  // namespace graphics
