// Micro-benchmarks of the console's hot paths: the number reader (token reader, parse_int,
// parse_real) and the formatting of a table line, with the C library's counterparts beside them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "io_internals.h"

namespace {

const std::vector<std::string> real_tokens = {"0.5",      "-1,25",  "3e-2",  "1000000",
                                              "-0.99999", "12.345", "1E+10", "7"};
const std::vector<std::string> int_tokens = {"1", "-2", "3", "20", "32767", "-32768", "+7", "0"};

void BM_ParseReal(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::parse_real(real_tokens[k]));
    k = (k + 1) % real_tokens.size();
  }
}
BENCHMARK(BM_ParseReal);

void BM_Strtof(benchmark::State& state) {  // the C library alone, decimal point only
  const std::vector<std::string> tokens = {"0.5",      "-1.25",  "3e-2",  "1000000",
                                           "-0.99999", "12.345", "1E+10", "7"};
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtof(tokens[k].c_str(), nullptr));
    k = (k + 1) % tokens.size();
  }
}
BENCHMARK(BM_Strtof);

void BM_ParseInt(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::parse_int(int_tokens[k]));
    k = (k + 1) % int_tokens.size();
  }
}
BENCHMARK(BM_ParseInt);

// Tokens read from a file of 10^4 numbers, one read(2) per 4 KB; items are tokens.
void BM_TokenReader(benchmark::State& state) {
  char path[] = "/tmp/micro_number.XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  unlink(path);
  std::string text;
  constexpr int count = 10000;
  for (int k = 0; k < count; ++k)
    text += real_tokens[k % real_tokens.size()] + (k % 10 ? " " : "\n");
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the temporary file");
    return;
  }
  std::string token;
  for (auto _ : state) {
    lseek(fd, 0, SEEK_SET);
    console::detail::TokenReader reader(fd);
    while (reader.next(token) == console::detail::TokenReader::Status::token)
      benchmark::DoNotOptimize(token.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
  close(fd);
}
BENCHMARK(BM_TokenReader);

// One line of tabgraph's table, formatted by the console and by snprintf.
void BM_FormatTableLine(benchmark::State& state) {
  std::string out;
  float x = -1.0f;
  const console::Arg args[] = {console::Arg(x), console::Arg(0.841470957f)};
  for (auto _ : state) {
    out.clear();
    console::format_to(out, "\nx = %.3f\t y = %.3f", args);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatTableLine);

void BM_SnprintfTableLine(benchmark::State& state) {
  char buf[64];
  double x = -1.0, y = 0.841470957f;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "\nx = %.3f\t y = %.3f", x, y);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_SnprintfTableLine);

// The conversion of an ASCII table line for the terminal, which must cost next to nothing.
void BM_AppendAsciiForTerminal(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    console::detail::append_for_terminal(out, "\nx = -1.000\t y = 0.841");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_AppendAsciiForTerminal);

}  // namespace

BENCHMARK_MAIN();
