// Stroked text on a canvas: the Hershey simplex face drawn in thin lines, each glyph at a given
// scale set once as a stamp of pixels and reused.
#include "text.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "draw.h"
#include "font.h"

namespace graphics {

namespace {

int to_coordinate(long long v) {
  constexpr long long limit = 1LL << 30;  // far off any canvas, and safe to subtract from
  return static_cast<int>(std::clamp(v, -limit, limit));
}

// Font units to pixels, rounded to the nearest pixel (halves upwards).
long long scaled(long long units, int num, int den) {
  const long long twice = 2 * units * num + den, d = 2LL * den;
  return twice / d - (twice % d != 0 && twice < 0);
}

long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A glyph as the pixels its strokes set, as offsets on the screen from the point where its cell
// starts (rounded down to a whole pixel), for one scale and one phase (where within a pixel the
// cell starts: its advance times num_x, modulo den_x). Lines are the same when moved by whole
// pixels, so setting these pixels draws exactly what the strokes would; labels repeat a few
// glyphs many times over.
struct Stamp {
  struct Pixel {
    int dx, dy;
  };
  std::vector<Pixel> pixels;
  int x_min = 0, x_max = 0, y_min = 0, y_max = 0;  // a box around the pixels
};

class StampCache {
 public:
  // Small scales only: the stamps of large glyphs would be large too.
  static bool suits(const TextScale& s) {
    return s.den_x <= 64 && s.den_y <= 64 && s.num_x <= 4 * s.den_x && s.num_y <= 4 * s.den_y;
  }

  // Readies the stamps of a font at a scale; those of another are dropped.
  void use(const Font& font, const TextScale& s) {
    if (s.num_x != scale_.num_x || s.den_x != scale_.den_x || s.num_y != scale_.num_y ||
        s.den_y != scale_.den_y || s.vertical != scale_.vertical || &font != font_) {
      scale_ = s;
      font_ = &font;
      stamps_.assign(font.glyphs.size() * static_cast<std::size_t>(s.den_x), std::nullopt);
      static std::atomic<std::uint64_t> sets{0};
      set_ = ++sets;
    }
  }

  // After use: a stamp by its index, which with the set names it for a memo (one set for each
  // scale and font, across all threads).
  std::size_t index(const Glyph& g, int phase) const {
    return static_cast<std::size_t>(&g - font_->glyphs.data()) * scale_.den_x + phase;
  }
  std::uint64_t set() const { return set_; }
  const Stamp& stamp(std::size_t k, const Glyph& g, int phase) {
    if (!stamps_[k]) stamps_[k] = make(*font_, g, phase, scale_);
    return *stamps_[k];
  }

 private:
  // Draws the strokes in the screen's orientation on a scratch canvas just large enough.
  static Stamp make(const Font& font, const Glyph& g, int phase, const TextScale& s) {
    auto screen = [&](int x, int y) {
      const long long along =
          floor_div(2LL * phase + 2LL * (x - g.left) * s.num_x + s.den_x, 2LL * s.den_x);
      const long long across = scaled(y - font.cap_top, s.num_y, s.den_y);
      return s.vertical ? std::pair{across, -along} : std::pair{along, across};
    };
    long long x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (const Segment& seg : g.segments)
      for (auto [x, y] : {screen(seg.x0, seg.y0), screen(seg.x1, seg.y1)}) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
      }
    Canvas scratch(static_cast<int>(x_max - x_min + 1), static_cast<int>(y_max - y_min + 1));
    auto on_scratch = [&](std::pair<long long, long long> p) {
      return Point{static_cast<int>(p.first - x_min), static_cast<int>(p.second - y_min)};
    };
    for (const Segment& seg : g.segments)
      draw_line(scratch, on_scratch(screen(seg.x0, seg.y0)), on_scratch(screen(seg.x1, seg.y1)), Pen{});
    Stamp stamp;
    for (int y = 0; y < scratch.height(); ++y)
      for (int x = 0; x < scratch.width(); ++x)
        if (scratch.get(x, y) != 0)
          stamp.pixels.push_back({static_cast<int>(x + x_min), static_cast<int>(y + y_min)});
    stamp.x_min = static_cast<int>(x_min);
    stamp.x_max = static_cast<int>(x_max);
    stamp.y_min = static_cast<int>(y_min);
    stamp.y_max = static_cast<int>(y_max);
    return stamp;
  }

  TextScale scale_{0, 0, 0, 0};
  const Font* font_ = nullptr;
  std::vector<std::optional<Stamp>> stamps_;  // [glyph * den_x + phase]
  std::uint64_t set_ = 0;
};

}  // namespace

void GlyphMemo::start(const Canvas& canvas, Color color) {
  if (slots_.empty()) slots_.resize(size);
  if (&canvas == canvas_ && color == color_) return;
  forget();
  canvas_ = &canvas;
  color_ = color;
}

inline GlyphMemo::Slot& GlyphMemo::slot(const Slot& key) {
  const std::uint32_t h = static_cast<std::uint32_t>(key.x) * 0x9E3779B1u +
                          static_cast<std::uint32_t>(key.y) * 0x85EBCA77u + key.stamp * 0xC2B2AE3Du;
  return slots_[(h >> 16) % size];
}

void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale, GlyphMemo* memo) {
  if (scale.den_x <= 0 || scale.den_y <= 0 || scale.num_x < 0 || scale.num_y < 0) return;
  const Font& font = simplex_font();
  // Text runs right (or up) from the point: once a glyph's cell starts past the canvas, so
  // does the rest. That also keeps the sums below well inside 64 bits.
  const long long room = scale.vertical ? static_cast<long long>(top_left.y) + 1
                                        : static_cast<long long>(canvas.width()) - top_left.x;
  const long long x0 = top_left.x, y0 = top_left.y;

  if (StampCache::suits(scale)) {
    thread_local StampCache cache;
    cache.use(font, scale);
    const Color ink = color & 15;
    if (memo != nullptr) memo->start(canvas, ink);
    auto plot = [&](long long x, long long y) {
      if (x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height())
        canvas.set(static_cast<int>(x), static_cast<int>(y), color);
    };
    long long advance = 0;
    for (unsigned char c : text) {
      if (scaled(advance - 8, scale.num_x, scale.den_x) > room) break;
      const Glyph& g = font.glyph(c);
      const long long start = advance * scale.num_x;  // the cell's start, in 1/den_x pixels
      const long long whole = floor_div(start, scale.den_x);
      const int phase = static_cast<int>(start - whole * scale.den_x);
      const long long cx = scale.vertical ? x0 : x0 + whole, cy = scale.vertical ? y0 - whole : y0;
      advance += g.right - g.left;
      const std::size_t k = cache.index(g, phase);
      // The memo holds a stamp only at an origin where it lay wholly on the canvas (so the origin
      // is on the canvas too: the stamp's box holds it). Found there, it lies there again, and its
      // pixels have this colour still: it is left out, not even looked up.
      GlyphMemo::Slot* slot = nullptr;
      GlyphMemo::Slot key;
      if (memo != nullptr && cx >= 0 && cy >= 0 && cx <= canvas.width() && cy <= canvas.height()) {
        key = {cache.set(), static_cast<std::uint32_t>(k), memo->run_, static_cast<int>(cx), static_cast<int>(cy)};
        slot = &memo->slot(key);
        if (*slot == key) continue;
      }
      const Stamp& stamp = cache.stamp(k, g, phase);
      if (cx + stamp.x_min >= 0 && cy + stamp.y_min >= 0 && cx + stamp.x_max < canvas.width() &&
          cy + stamp.y_max < canvas.height()) {
        // Wholly on the canvas, as labels mostly are: no pixel needs a check.
        Color* const origin = canvas.row(static_cast<int>(cy)) + cx;
        const int stride = canvas.width();
        const Stamp::Pixel* const end = stamp.pixels.data() + stamp.pixels.size();
        for (const Stamp::Pixel* p = stamp.pixels.data(); p != end; ++p) origin[p->dy * stride + p->dx] = ink;
        if (slot != nullptr) *slot = key;
      } else {
        for (const Stamp::Pixel& p : stamp.pixels) plot(cx + p.dx, cy + p.dy);
      }
    }
    return;
  }

  const Pen pen{color, solid_pattern, 1};
  auto place = [&](long long along, long long across) {
    const long long a = scaled(along, scale.num_x, scale.den_x);
    const long long b = scaled(across, scale.num_y, scale.den_y);
    return scale.vertical ? Point{to_coordinate(x0 + b), to_coordinate(y0 - a)}
                          : Point{to_coordinate(x0 + a), to_coordinate(y0 + b)};
  };
  long long advance = 0;  // font units from the start of the text to the current glyph's cell
  for (unsigned char c : text) {
    if (scaled(advance - 8, scale.num_x, scale.den_x) > room) break;
    const Glyph& g = font.glyph(c);
    for (const Segment& seg : g.segments) {
      draw_line(canvas, place(advance + seg.x0 - g.left, seg.y0 - font.cap_top),
                place(advance + seg.x1 - g.left, seg.y1 - font.cap_top), pen);
    }
    advance += g.right - g.left;
  }
}

long long text_width(std::string_view text, const TextScale& scale) {
  if (scale.den_x <= 0 || scale.num_x < 0) return 0;
  const Font& font = simplex_font();
  long long advance = 0;
  for (unsigned char c : text) {
    const Glyph& g = font.glyph(c);
    advance += g.right - g.left;
  }
  return scaled(advance, scale.num_x, scale.den_x);
}

}  // namespace graphics
