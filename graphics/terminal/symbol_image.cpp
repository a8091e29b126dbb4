// The picture drawn with symbols in character cells through libchafa, which is loaded on the
// first call: the picture scaled by us to the 8x8 pixels chafa samples per cell, so that its
// own scaler never blends, and its rows cut apart for the caller to place.
#include "console.h"
#include "output.h"
#include "terminal_image.h"

#ifdef GRAPHICS_HAVE_CHAFA

#include <chafa.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform.h"
#include "rgb.h"

namespace graphics {

namespace {

// libchafa (and with it glib) is loaded with dlopen, like SDL: tabgraph's table half, which
// never draws symbols, must not pay for loading them at start-up.
struct Chafa {
  decltype(&chafa_canvas_config_new) config_new;
  decltype(&chafa_canvas_config_unref) config_unref;
  decltype(&chafa_canvas_config_set_geometry) set_geometry;
  decltype(&chafa_canvas_config_set_cell_geometry) set_cell_geometry;
  decltype(&chafa_canvas_config_set_pixel_mode) set_pixel_mode;
  decltype(&chafa_canvas_config_set_canvas_mode) set_canvas_mode;
  decltype(&chafa_canvas_config_set_dither_mode) set_dither_mode;
  decltype(&chafa_canvas_config_set_preprocessing_enabled) set_preprocessing_enabled;
  decltype(&chafa_canvas_config_set_color_extractor) set_color_extractor;
  decltype(&chafa_canvas_config_set_color_space) set_color_space;
  decltype(&chafa_canvas_config_set_optimizations) set_optimizations;
  decltype(&chafa_canvas_config_set_symbol_map) set_symbol_map;
  decltype(&chafa_symbol_map_new) symbol_map_new;
  decltype(&chafa_symbol_map_unref) symbol_map_unref;
  decltype(&chafa_symbol_map_add_by_tags) add_by_tags;
  decltype(&chafa_symbol_map_remove_by_tags) remove_by_tags;
  decltype(&chafa_canvas_new) canvas_new;
  decltype(&chafa_canvas_unref) canvas_unref;
  decltype(&chafa_canvas_draw_all_pixels) draw_all_pixels;
  decltype(&chafa_canvas_print) print;
  decltype(&chafa_term_db_get_default) term_db_get_default;
  decltype(&chafa_term_db_get_fallback_info) term_db_get_fallback_info;
  decltype(&chafa_term_info_unref) term_info_unref;
  decltype(&g_string_free) string_free;  // glib's, found through libchafa's dependencies
};

Chafa loaded_api;

// The loaded library, or the loader's reason why not (kept for every later call).
const Chafa* load_chafa(std::string& reason) {
  static std::string failure;
  static const Chafa* api_or_null = []() -> const Chafa* {
    void* library = console::platform::load_library("libchafa.so.0", failure);
    if (library == nullptr) return nullptr;
    Chafa& api = loaded_api;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
          console::platform::library_function(library, name));
      if (fn == nullptr && ok) {
        failure = std::string("libchafa.so.0: ") + name;
        ok = false;
      }
    };
    get(api.config_new, "chafa_canvas_config_new");
    get(api.config_unref, "chafa_canvas_config_unref");
    get(api.set_geometry, "chafa_canvas_config_set_geometry");
    get(api.set_cell_geometry, "chafa_canvas_config_set_cell_geometry");
    get(api.set_pixel_mode, "chafa_canvas_config_set_pixel_mode");
    get(api.set_canvas_mode, "chafa_canvas_config_set_canvas_mode");
    get(api.set_dither_mode, "chafa_canvas_config_set_dither_mode");
    get(api.set_preprocessing_enabled, "chafa_canvas_config_set_preprocessing_enabled");
    get(api.set_color_extractor, "chafa_canvas_config_set_color_extractor");
    get(api.set_color_space, "chafa_canvas_config_set_color_space");
    get(api.set_optimizations, "chafa_canvas_config_set_optimizations");
    get(api.set_symbol_map, "chafa_canvas_config_set_symbol_map");
    get(api.symbol_map_new, "chafa_symbol_map_new");
    get(api.symbol_map_unref, "chafa_symbol_map_unref");
    get(api.add_by_tags, "chafa_symbol_map_add_by_tags");
    get(api.remove_by_tags, "chafa_symbol_map_remove_by_tags");
    get(api.canvas_new, "chafa_canvas_new");
    get(api.canvas_unref, "chafa_canvas_unref");
    get(api.draw_all_pixels, "chafa_canvas_draw_all_pixels");
    get(api.print, "chafa_canvas_print");
    get(api.term_db_get_default, "chafa_term_db_get_default");
    get(api.term_db_get_fallback_info, "chafa_term_db_get_fallback_info");
    get(api.term_info_unref, "chafa_term_info_unref");
    get(api.string_free, "g_string_free");
    return ok ? &api : nullptr;
  }();
  reason = failure;
  return api_or_null;
}

// The pixels chafa samples in one cell, whatever the font's cell: its symbols are 8x8 bitmaps.
constexpr int cell_pixels = 8;

// The picture is first reduced, keeping lines, to the sub-cells each set can show, and only then
// enlarged to the 8x8 pixels chafa samples: chafa matches symbols by the median colour, so a
// one-pixel line, an eighth of a cell, loses to the background unless a symbol has a stroke just
// there. On tabgraph's picture at 80x30 cells, 85% of the cells with ink showed it with blocks
// sampled at 8x8, 45% with braille, 75% with ASCII; through these grids 100%, 100% and 98%.
PixelSize sub_cells(SymbolSet set) {
  switch (set) {
    case SymbolSet::block:  // quadrants: every two-colour 2x2 pattern has its symbol
      return {2, 2};
    case SymbolSet::braille:  // the dots
    case SymbolSet::ascii:
      break;
  }
  return {2, 4};
}

ChafaSymbolTags tags(SymbolSet set) {
  switch (set) {
    case SymbolSet::block:
      return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE);
    case SymbolSet::braille:
      return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE);
    case SymbolSet::ascii:
      break;
  }
  return CHAFA_SYMBOL_TAG_ASCII;
}

ChafaCanvasMode canvas_mode(SymbolColours colours) {
  switch (colours) {
    case SymbolColours::direct:
      return CHAFA_CANVAS_MODE_TRUECOLOR;
    case SymbolColours::indexed_256:  // the cube and grey ramp only: 0..15 follow the theme
      return CHAFA_CANVAS_MODE_INDEXED_240;
    case SymbolColours::indexed_16:
      break;
  }
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

// The canvas as RGBA. Not RGB: chafa 1.12 shifts the channels of RGB rows whose length is not a
// multiple of 4 bytes.
std::vector<std::uint32_t> rgba(const Canvas& canvas) {
  std::uint32_t colour[Canvas::colors];
  for (int i = 0; i < Canvas::colors; ++i) {
    const Rgb c = standard_palette[canvas.shown_as(static_cast<Color>(i))];
    const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
    std::memcpy(&colour[i], bytes, 4);
  }
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    const Color* row = canvas.row(y);
    for (int x = 0; x < canvas.width(); ++x) out.push_back(colour[row[x]]);
  }
  return out;
}

}  // namespace

std::vector<std::string> symbol_rows(const Canvas& canvas, int cols, int rows, SymbolSet set,
                                     SymbolColours colours) {
  // The program traps arithmetic faults, and chafa's worker threads take the control word they
  // are created with: they must be created, like every call, with the traps off.
  console::FpFaultsPaused quiet;
  std::string reason;
  const Chafa* chafa = load_chafa(reason);
  if (chafa == nullptr)
    throw Error(console::message(console::Message::library_not_loaded, console::program_name(),
                                 "libchafa", reason.c_str()));
  if (cols <= 0 || rows <= 0) return {};

  const PixelSize grid = sub_cells(set);
  const Canvas scaled =
      scale_picture(scale_picture(canvas, {cols * grid.width, rows * grid.height}),
                    {cols * cell_pixels, rows * cell_pixels});
  const std::vector<std::uint32_t> pixels = rgba(scaled);

  ChafaCanvasConfig* config = chafa->config_new();
  chafa->set_geometry(config, cols, rows);
  chafa->set_cell_geometry(config, cell_pixels, cell_pixels);
  chafa->set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa->set_canvas_mode(config, canvas_mode(colours));
  chafa->set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa->set_preprocessing_enabled(config, FALSE);  // no contrast stretch of the 16 colours
  // The median takes a colour that is in the cell; the average would mix them.
  chafa->set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa->set_color_space(config, CHAFA_COLOR_SPACE_RGB);
  // Attributes carried from cell to cell, but no skipped cells (cursor movement) and no repeats
  // (REP, which not every terminal has).
  chafa->set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  ChafaSymbolMap* map = chafa->symbol_map_new();
  chafa->add_by_tags(map, tags(set));
  // Wide and ambiguous-width symbols would shift the cells after them.
  chafa->remove_by_tags(
      map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
  chafa->set_symbol_map(config, map);  // the config keeps its own copy
  chafa->symbol_map_unref(map);

  ChafaCanvas* chafa_canvas = chafa->canvas_new(config);
  chafa->config_unref(config);
  chafa->draw_all_pixels(chafa_canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                         reinterpret_cast<const guint8*>(pixels.data()), scaled.width(),
                         scaled.height(), scaled.width() * 4);
  // The fallback term info knows every sequence; which ones are used is our choice above, not
  // the environment's.
  ChafaTermInfo* info = chafa->term_db_get_fallback_info(chafa->term_db_get_default());
  GString* printed = chafa->print(chafa_canvas, info);
  chafa->term_info_unref(info);
  chafa->canvas_unref(chafa_canvas);
  const std::string_view text(printed->str, printed->len);

  // chafa ends every row in a reset and puts a bare line feed between rows.
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(rows));
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string row(text.substr(at, end - at));
    if (!row.ends_with("\x1b[0m")) row += "\x1b[0m";
    out.push_back(std::move(row));
    at = end + 1;
  }
  chafa->string_free(printed, TRUE);
  return out;
}

}  // namespace graphics

#else

namespace graphics {

std::vector<std::string> symbol_rows(const Canvas&, int, int, SymbolSet, SymbolColours) {
  throw Error(console::message(console::Message::library_not_loaded, console::program_name(),
                               "libchafa", "built without libchafa-dev"));
}

}  // namespace graphics

#endif
