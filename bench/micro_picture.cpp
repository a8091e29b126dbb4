// The terminal pictures in process (Google Benchmark): scaling, each encoder and the PNG inside
// kitty's and iTerm2's, for each picture named on the command line (tabgraph's golden picture
// when none is) at the sizes a terminal would show it.
//   micro_picture [PNG...] [--benchmark_... flags]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "picture_source.h"
#include "png_codec.h"
#include "terminal_image.h"

namespace {

using namespace graphics;

// Scaling happens inside the timed loop, so an encoder's time includes what the "scale" benchmark
// measures at the same size; the difference between the two is the encoding alone. The counter
// reports the output size of the last iteration.
template <class Encode>
void encoder(benchmark::State& state, const Canvas& picture, PixelSize size, Encode encode) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Canvas scaled = scale_picture(picture, size);
    const std::string out = encode(scaled);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Unlike encoder, this passes the picture unscaled: symbol_rows gets the cell grid and the whole
// call is timed. The rows are measured one by one and never joined.
void symbols(benchmark::State& state, const Canvas& picture, int cols, int rows, SymbolSet set,
             SymbolColours colours) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Cleared in each iteration, so that the counter gives the bytes of one picture and not a sum
    // that grows with the iterations.
    bytes = 0;
    for (const std::string& row : symbol_rows(picture, cols, rows, SymbolStyle{set}, colours))
      bytes += row.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  // The program's name stays in front because benchmark::Initialize expects the layout of argv.
  std::vector<char*> flags = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    // A flag must carry its value in the same word, as in --benchmark_filter=sixel; a value
    // standing alone would be taken for a picture file.
    if (std::string(argv[i]).starts_with("--"))
      flags.push_back(argv[i]);
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) files.push_back(BENCH_GOLDEN_PICTURE);
  std::vector<Canvas> pictures;
  pictures.reserve(files.size());
  for (const std::string& f : files) pictures.push_back(bench::read_picture(f));

  for (std::size_t p = 0; p < pictures.size(); ++p) {
    // The registered lambdas keep this reference and run only in RunSpecifiedBenchmarks, so
    // pictures must neither grow nor be destroyed before then.
    const Canvas& picture = pictures[p];
    const std::string name = "picture" + std::to_string(p + 1) + "/";
    for (PixelSize size : {PixelSize{640, 480}, {800, 600}, {1280, 960}}) {
      const std::string at =
          name + std::to_string(size.width) + "x" + std::to_string(size.height) + "/";
      // This lambda may capture everything by reference because it is called only within this pass
      // of the loop. The one it registers runs later, so it copies size and encode. A resulting
      // name is "picture1/800x600/sixel".
      const auto add = [&](const std::string& what, auto encode) {
        benchmark::RegisterBenchmark((at + what).c_str(), [&picture, size,
                                                           encode](benchmark::State& s) {
          encoder(s, picture, size, encode);
        })->Unit(benchmark::kMillisecond);
      };
      benchmark::RegisterBenchmark((at + "scale").c_str(), [&picture, size](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(scale_picture(picture, size).row(0));
      })->Unit(benchmark::kMillisecond);
      add("sixel", [](const Canvas& c) { return sixel_image(c); });
#ifdef BENCH_HAVE_LIBSIXEL
      add("libsixel", [](const Canvas& c) { return bench::libsixel_image(c); });
#endif
      add("kitty", [](const Canvas& c) { return kitty_image(c); });
      add("iterm", [](const Canvas& c) { return iterm_image(c); });
      add("png_fast", [](const Canvas& c) { return encode_png_fast(c); });
      add("png_smallest", [](const Canvas& c) { return encode_png(c); });
    }
    struct Symbols {
      SymbolSet set;
      SymbolColours colours;
      const char* name;
    };
    for (auto [cols, rows] : {std::pair{80, 30}, {200, 60}})
      for (Symbols s : {Symbols{SymbolSet::block, SymbolColours::direct, "block_direct"},
                        Symbols{SymbolSet::block, SymbolColours::indexed_16, "block_16"},
                        Symbols{SymbolSet::braille, SymbolColours::direct, "braille_direct"},
                        Symbols{SymbolSet::ascii, SymbolColours::indexed_256, "ascii_256"}}) {
        const std::string at =
            name + std::to_string(cols) + "x" + std::to_string(rows) + "_cells/" + s.name;
        // The grid and s are copied, since the loop variables are gone when the benchmark runs.
        benchmark::RegisterBenchmark(at.c_str(), [&picture, cols = cols, rows = rows,
                                                  s](benchmark::State& st) {
          symbols(st, picture, cols, rows, s.set, s.colours);
        })->Unit(benchmark::kMillisecond);
      }
  }
  int count = static_cast<int>(flags.size());
  // Reading the flags after the registration is soon enough, because a filter is applied when the
  // benchmarks run.
  benchmark::Initialize(&count, flags.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
