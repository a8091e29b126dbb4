// tabgraph's graph on a pseudo-terminal whose other side, the test, plays a hostile or broken
// terminal: sizes past belief, replies that never end, replies split or cut short, a key in a
// single-byte charset just before the reply, output on another terminal than input. Whatever it
// does, the program ends as asked with the terminal as it was: main screen, cursor shown, modes
// back, no part of a reply on the screen or left for the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pty_child.h"
#include "temp_folder.h"
#include "vterm_screen.h"

namespace {

using support::PtyChild;
using support::VtermScreen;
using clock_type = std::chrono::steady_clock;

constexpr int screen_rows = 30, screen_cols = 100;
constexpr char last_query[] = "\x1b[c";
constexpr char sixel_start[] = "\x1bP0;1;0q";
constexpr char main_screen[] = "\x1b[?1049l";

std::vector<std::string> tabgraph(const std::vector<std::string>& env) {
  std::vector<std::string> argv{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TMUX", "-u", "COLORTERM",
                                "-u", "TABGRAPH_OUTPUT", "-u", "STY", "TERM=xterm", "LC_ALL=C.UTF-8"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(TABGRAPH);
  return argv;
}

// In the child on the pseudo-terminal: runs the program (its standard output on out_fd when
// that is given), then reports how it ended, its peak memory and what it left in the terminal's
// input for the shell.
[[noreturn]] void run_and_report(const std::vector<std::string>& argv, int out_fd, rlim_t data_limit) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    if (data_limit > 0) {
      const rlimit limit{data_limit, data_limit};
      setrlimit(RLIMIT_DATA, &limit);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  usleep(150000);  // anything the terminal still sends
  const std::string left = support::unread_input();
  std::string shown;
  for (char c : left) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    shown += hex;
  }
  dprintf(STDOUT_FILENO, "\r\nreport left=%d status=%d rss=%ld bytes=%s end\r\n", static_cast<int>(left.size()), status,
          use.ru_maxrss, shown.c_str());
  _exit(0);
}

// How the program ended, as the child reported it.
struct Report {
  bool found = false;
  int left = -1, status = -1;
  long rss_kb = 0;
  std::string bytes;
};

// The hostile terminal: what the child writes goes onto a screen in memory (which answers
// nothing: the test answers), and the test types or streams what it likes.
class Hostile {
 public:
  explicit Hostile(const std::vector<std::string>& env, winsize size = {screen_rows, screen_cols, 0, 0},
                   int out_fd = -1, rlim_t data_limit = 0)
      : screen_(screen_rows, screen_cols),
        child_([&, argv = tabgraph(env)] { run_and_report(argv, out_fd, data_limit); },
               support::cooked_terminal(true), size) {}

  // Moves output onto the screen for ms, or until done holds.
  bool pump(int ms, const std::function<bool()>& done = [] { return false; }) {
    const auto until = clock_type::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (ended_ || clock_type::now() > until) return done();
      read_some(20);
    }
    return true;
  }
  // The first sight of the text in the output since `from`, waited for up to ms.
  bool wait_for(const std::string& text, int ms = 5000, std::size_t from = 0) {
    return pump(ms, [&] { return out_.find(text, from) != std::string::npos; });
  }
  // The dialogue of the symmetric case, then the key that shows the graph; true once the probe's
  // last question has been written.
  bool start_graph(const std::string& key = "x") {
    for (const char* line : {"-1\n", "1\n", "0.5\n"}) {
      pump(120);
      child_.type(line);
    }
    if (!wait_for("...")) return false;
    pump(100);
    const std::size_t before = out_.size();
    child_.type(key);
    if (!wait_for(last_query, 5000, before)) return false;
    asked_at_ = out_.find(last_query, before) + 3;
    return true;
  }
  void type(std::string_view bytes) { child_.type(bytes); }
  // Writes the bytes into the terminal's input for ms, over and over, as fast as the child takes
  // them, reading the output meanwhile; whatever the child does not take in time is not written.
  void stream(const std::string& unit, int ms) {
    std::string chunk;
    while (chunk.size() < 4096) chunk += unit;
    const int flags = fcntl(child_.master(), F_GETFL);
    fcntl(child_.master(), F_SETFL, flags | O_NONBLOCK);
    const auto until = clock_type::now() + std::chrono::milliseconds(ms);
    std::size_t at = 0;  // where the chunk's next write starts
    while (clock_type::now() < until && !ended_) {
      pollfd p{child_.master(), POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (p.revents & POLLIN) read_some(0);
      if (!(p.revents & POLLOUT)) continue;
      const ssize_t n = write(child_.master(), chunk.data() + at, chunk.size() - at);
      if (n > 0) at = (at + static_cast<std::size_t>(n)) % chunk.size();
    }
    fcntl(child_.master(), F_SETFL, flags);
  }
  // Until the child has reported.
  Report finish() {
    pump(8000, [&] { return out_.find(" end\r\n") != std::string::npos; });
    Report r;
    const std::size_t at = out_.find("report left=");
    if (at != std::string::npos) {
      char bytes[600] = "";
      r.found = std::sscanf(out_.c_str() + at, "report left=%d status=%d rss=%ld bytes=%599s", &r.left, &r.status,
                            &r.rss_kb, bytes) >= 3;
      r.bytes = bytes;
    }
    pump(200);
    // A program that did not end is ended with its reporter (one process group), and fails.
    if (!r.found) kill(-child_.pid(), SIGKILL);
    child_.wait_status();
    return r;
  }

  // Written since the probe's last question.
  std::string since_asked() const { return out_.substr(asked_at_); }
  const std::string& output() const { return out_; }
  bool shows(const std::string& text) const {
    for (int r = 0; r < screen_rows; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < screen_cols; ++c) {
      const support::ScreenCell cell = screen_.cell(r, c);
      const char32_t ch = cell.text.empty() ? U' ' : cell.text[0];
      text += ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    return text;
  }
  std::string screen_text() const {
    std::string all;
    for (int r = 0; r < screen_rows; ++r) all += row(r) + "\n";
    return all;
  }
  const VtermScreen& screen() const { return screen_; }
  PtyChild& child() { return child_; }

 private:
  void read_some(int wait_ms) {
    pollfd p{child_.master(), POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return;
    char buf[65536];
    const ssize_t n = read(child_.master(), buf, sizeof buf);
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      ended_ = true;
      return;
    }
    out_.append(buf, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
  }

  VtermScreen screen_;
  PtyChild child_;
  std::string out_;
  std::size_t asked_at_ = 0;
  bool ended_ = false;
};

// The terminal as it was, the status as expected, and nothing of any reply left anywhere.
void expect_restored(Hostile& h, const Report& r, int status) {
  ASSERT_TRUE(r.found) << "no report: " << h.output().substr(h.output().size() > 2000 ? h.output().size() - 2000 : 0);
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == status) << "status " << r.status;
  EXPECT_FALSE(h.screen().alternate_screen()) << "left on the alternate screen";
  EXPECT_TRUE(h.screen().cursor_visible()) << "the cursor left hidden";
  EXPECT_TRUE(h.child().settings_as_before()) << "the terminal's modes not back";
  EXPECT_TRUE(h.shows("x = 0.500")) << "the table is not back:\n" << h.screen_text();
  EXPECT_EQ(r.left, 0) << "left for the shell: " << r.bytes;
  const std::string text = h.screen_text();
  for (const char* part : {"[?", "XTerm", ";4c", "4;4c", "1;1", "Gi=", ";4", "t1", "\xd6"})
    EXPECT_EQ(text.find(part), std::string::npos) << "a part of a reply on the screen: " << part << "\n" << text;
}

// The rss limits hold for a plain build; a sanitizer's shadow memory would be counted in.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The processor time, user and system, that the process has taken so far, in ms (-1 if unknown).
long cpu_ms(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  // After the name: the state (field 3) ... utime (14) and stime (15), in clock ticks.
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::stol(field);
    if (k == 15) stime = std::stol(field);
  }
  if (utime < 0 || stime < 0) return -1;
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// The program the reporter runs: its child (env runs the program in its own process).
pid_t program_of(pid_t reporter) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string state;
    long parent = 0;
    if (fields >> state >> parent && parent == reporter) return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

/* ===== Sizes past belief ===== */

TEST(TabgraphHostileTerminal, HugeSizesAreCappedAndThePictureBounded) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    winsize size;
    std::string answer;   // to the probe's first round
    long max_rss_mb;      // in a plain build
    bool kitty = false;   // the kitty query answered OK, else refused
  };
  const std::string sixel_da = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
  const Case cases[] = {
      {"sizes of 100000 pixels told", {}, {screen_rows, screen_cols, 0, 0},
       "\x1b[4;100000;100000t\x1b[6;100000;100000t" + sixel_da, 64},
      {"pixel fields of 65535", {}, {screen_rows, screen_cols, 65535, 65535}, sixel_da, 64},
      {"cells of 400 pixels: the picture at its cap", {}, {screen_rows, screen_cols, 0, 0},
       "\x1b[6;400;400t" + sixel_da, 80},
      {"3000 x 3000 cells of 100 pixels, in sixel", {}, {3000, 3000, 0, 0}, "\x1b[6;100;100t" + sixel_da, 80},
      {"cells of 400 pixels, in kitty's images", {}, {screen_rows, screen_cols, 0, 0}, "\x1b[6;400;400t" + sixel_da,
       80, true},
      {"3000 x 3000 cells, in symbols", {"TABGRAPH_OUTPUT=symbols"}, {3000, 3000, 0, 0}, sixel_da, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hostile h(c.env, c.size);
    ASSERT_TRUE(h.start_graph()) << "no probe";
    h.type(c.answer);
    if (h.wait_for("\x1b_Gi=31", 3000)) h.type((c.kitty ? "\x1b_Gi=31;OK\x1b\\" : "") + sixel_da);
    const bool forced_symbols = !c.env.empty();
    // The picture, drawn whole: the program waits for the key once it is out.
    const char* picture = forced_symbols ? "\x1b[0m" : c.kitty ? "\x1b_Ga=T" : sixel_start;
    h.wait_for(picture, 20000, h.output().find(last_query));
    h.pump(1000);
    h.type("k");
    const Report r = h.finish();
    expect_restored(h, r, 0);
    if (HasFatalFailure()) return;
    EXPECT_NE(h.since_asked().find(picture), std::string::npos) << "no picture";
    if (!sanitized()) {
      EXPECT_LT(r.rss_kb / 1024, c.max_rss_mb) << "peak memory";
    }
    std::printf("[ figure ] %s: peak memory %ld MB\n", c.name, r.rss_kb / 1024);
  }
}

TEST(TabgraphHostileTerminal, ALackOfMemoryEndsWithTheTerminalRestoredAndAMessage) {
  if (sanitized()) GTEST_SKIP() << "a sanitizer's own memory does not fit a data limit";
  struct Case {
    const char* name;
    std::string cell;  // the reply to the cell size's question
    winsize resize;    // the size the terminal takes while the graph shows, if any
  };
  // Pictures of 8192 x 6144 or 8000 x 6000 pixels, 48 MB, past a data limit of 40 MB.
  const Case cases[] = {
      {"at the first drawing", "\x1b[6;400;400t", {0, 0, 0, 0}},
      {"at a resize", "", {screen_rows, screen_cols, 8000, 8000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hostile h({"TABGRAPH_OUTPUT=sixel"}, {screen_rows, screen_cols, 0, 0}, -1, 40u << 20);
    ASSERT_TRUE(h.start_graph()) << "no probe";
    h.type(c.cell + "\x1b[?63;1;2;4c");
    if (h.wait_for("\x1b_Gi=31", 3000)) h.type("\x1b[?63;1;2;4c");
    if (c.resize.ws_row > 0) {
      ASSERT_TRUE(h.wait_for(sixel_start, 3000, h.output().find(last_query))) << "no first picture";
      h.pump(300);
      ioctl(h.child().master(), TIOCSWINSZ, &c.resize);
    }
    const Report r = h.finish();
    expect_restored(h, r, 1);
    EXPECT_NE(h.output().find("tabgraph: не вдалося показати графік (бракує пам’яті для зображення)"),
              std::string::npos)
        << h.screen_text();
  }
}

/* ===== Replies that never end ===== */

TEST(TabgraphHostileTerminal, AStreamThatNeverEndsIsGivenUpOnTime) {
  struct Case {
    const char* name;
    std::string head, unit;
  };
  const Case cases[] = {
      {"a control sequence without end", "\x1b[?", "1;"},
      {"a string without end", "\x1bP>|", "XTerm"},
      {"size replies without end, never the last", "", "\x1b[4;480;640t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hostile h({});
    ASSERT_TRUE(h.start_graph()) << "no probe";
    const auto asked = clock_type::now();
    // The stream goes on for 3 s, past the probe's second; the picture comes meanwhile.
    long given_up_ms = -1;
    std::size_t seen = 0;
    const auto until = asked + std::chrono::seconds(3);
    h.type(c.head);
    while (clock_type::now() < until) {
      h.stream(c.unit, 50);
      if (given_up_ms < 0 && h.since_asked().find("\x1b[H\x1b[2J", seen) != std::string::npos)
        given_up_ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - asked).count();
      seen = h.since_asked().size() > 8 ? h.since_asked().size() - 8 : 0;
    }
    h.pump(500);  // the stream's rest is dropped once the terminal is quiet
    std::printf("[ figure ] %s: the probe gave up after %ld ms\n", c.name, given_up_ms);
    EXPECT_GE(given_up_ms, 0) << "the probe did not give up while the stream went on";
    EXPECT_LT(given_up_ms, 2000) << "the probe's second was not kept";
    EXPECT_EQ(h.output().find(main_screen, h.output().find(last_query)), std::string::npos)
        << "the stream ended the graph";
    h.type("k");
    const Report r = h.finish();
    expect_restored(h, r, 0);
  }
}

// A terminal that streams without end costs the program little processor time, while the probe
// waits and after it has given up; the graph still shows, and a key ends it once the stream stops.
TEST(TabgraphHostileTerminal, AStreamThatNeverEndsCostsLittleProcessorTime) {
  // Random bytes, none of them a control that would end the string or that the terminal itself
  // takes (Ctrl-C, XOFF...).
  std::mt19937 random(23);
  std::string noise;
  while (noise.size() < 4096) noise += static_cast<char>(0x20 + random() % 0xE0);
  struct Case {
    const char* name;
    std::string head, unit;
  };
  const Case cases[] = {
      {"a control sequence with parameters without end", "\x1b[?", "1;"},
      {"a string of random bytes without end", "\x1bP", noise},
      {"size replies without end, never the last", "", "\x1b[4;480;640t"},
  };
  constexpr int stream_ms = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hostile h({});
    ASSERT_TRUE(h.start_graph()) << "no probe";
    const pid_t program = program_of(h.child().pid());
    ASSERT_GT(program, 0) << "the program's process not found";
    const long cpu_before = cpu_ms(program);
    ASSERT_GE(cpu_before, 0);
    const auto start = clock_type::now();
    h.type(c.head);
    h.stream(c.unit, stream_ms);
    const long wall = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
    const long cpu = cpu_ms(program) - cpu_before;
    std::printf("[ figure ] %s: %ld ms of processor time in a stream of %ld ms (%.1f%%)\n", c.name, cpu, wall,
                100.0 * static_cast<double>(cpu) / static_cast<double>(wall));
    // A quarter of a core at most, however long the stream goes on.
    EXPECT_LT(cpu, wall / 4) << "the stream cost the program " << cpu << " ms in " << wall << " ms";
    h.pump(1000);  // the stream's rest is read and dropped once the terminal is quiet
    EXPECT_TRUE(h.screen().alternate_screen() && h.shows("-0.50")) << "no graph:\n" << h.screen_text();
    EXPECT_EQ(h.output().find(main_screen, h.output().find(last_query)), std::string::npos)
        << "the stream ended the graph";
    h.type("k");
    const Report r = h.finish();
    expect_restored(h, r, 0);
  }
}

/* ===== Replies split or cut short ===== */

TEST(TabgraphHostileTerminal, SplitOrUnfinishedRepliesAreNoKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;  // 50 ms apart
    bool late;                       // after the probe has given up
    bool sixel;                      // the replies make it a sixel terminal
  };
  const Case cases[] = {
      {"split after ESC", {"\x1b", "[?64;4c"}, false, true},
      {"split in the parameters", {"\x1b[?6", "4;4c"}, false, true},
      {"split in a string's ST", {"\x1bP>|XTerm(379)\x1b", "\\\x1b[?64;4c"}, false, true},
      {"late, split in the parameters", {"\x1b[?6", "4;4c"}, true, false},
      {"late, split after ESC", {"\x1bP>|XTerm(379)\x1b\\\x1b", "[?64;4c"}, true, false},
      {"cut short", {"\x1b[?64;"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hostile h({});
    ASSERT_TRUE(h.start_graph()) << "no probe";
    if (c.late) {
      ASSERT_TRUE(h.wait_for("\x1b[H\x1b[2J", 3000, h.output().size())) << "the probe did not give up";
    }
    for (const std::string& part : c.parts) {
      h.type(part);
      h.pump(50);
    }
    if (c.sixel && h.wait_for("\x1b_Gi=31", 1500)) h.type("\x1b[?64;4c");
    h.pump(1500);  // the graph, and time for a reply to be taken for a key
    EXPECT_EQ(h.output().find(main_screen, h.output().find(last_query)), std::string::npos)
        << "a reply ended the graph";
    EXPECT_EQ(h.since_asked().find(sixel_start) != std::string::npos, c.sixel) << "the replies were not read";
    h.type("k");
    const Report r = h.finish();
    expect_restored(h, r, 0);
  }
}

/* ===== A single-byte charset ===== */

TEST(TabgraphHostileTerminal, AKoi8KeyJustBeforeTheReplyKeepsTheReply) {
  const support::TempFolder dir;
  const std::string cmd = "localedef -i uk_UA -f KOI8-U " + (dir.path() / "uk_UA.KOI8-U").string() +
                          " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(dir.path() / "uk_UA.KOI8-U"))
    GTEST_SKIP() << "localedef could not build uk_UA.KOI8-U (status " << rc << ")";
  Hostile h({"LOCPATH=" + dir.path().string(), "LC_ALL=uk_UA.KOI8-U"});
  ASSERT_TRUE(h.start_graph()) << "no probe";
  // ж in KOI8-U, typed just as the terminal answers: one key, and the reply whole.
  h.type("\xd6\x1b[?63;1;2;4c");
  if (h.wait_for("\x1b_Gi=31", 1500)) h.type("\x1b[?63;1;2;4c");
  const auto asked = clock_type::now();
  ASSERT_TRUE(h.wait_for(main_screen, 3000, h.output().find(last_query))) << "the key did not end the graph";
  const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - asked).count();
  EXPECT_NE(h.since_asked().find(sixel_start), std::string::npos) << "the reply was lost: no sixel";
  EXPECT_LT(ms, 900) << "the probe waited out its second: the reply was lost";
  const Report r = h.finish();
  expect_restored(h, r, 0);
}

/* ===== Two terminals ===== */

TEST(TabgraphHostileTerminal, OutputOnAnotherTerminalIsNotAsked) {
  int master = -1, slave = -1;
  winsize size{screen_rows, screen_cols, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  VtermScreen other(screen_rows, screen_cols);
  std::string written;
  // The other terminal shows what comes and answers every question at once, into its own input,
  // where no one reads.
  const auto pump_other = [&](int ms) {
    const auto until = clock_type::now() + std::chrono::milliseconds(ms);
    while (clock_type::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[16384];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      written.append(buf, static_cast<std::size_t>(n));
      const std::size_t replied = other.replies().size();
      other.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      const std::string reply = other.replies().substr(replied);
      if (!reply.empty() && write(master, reply.data(), reply.size()) < 0) break;
    }
  };
  Hostile h({}, {screen_rows, screen_cols, 0, 0}, slave);
  for (const char* line : {"-1\n", "1\n", "0.5\n", "x"}) {
    pump_other(150);
    h.type(line);
  }
  const auto start = clock_type::now();
  pump_other(3000);
  const bool graph = other.alternate_screen();
  const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
  EXPECT_NE(written.find("x = 0.500"), std::string::npos) << "the table did not go to the other terminal";
  EXPECT_TRUE(graph) << "no graph";
  EXPECT_EQ(written.find(last_query), std::string::npos) << "the other terminal was asked";
  (void)ms;
  h.type("k");
  pump_other(500);
  const Report r = h.finish();
  pump_other(200);
  ASSERT_TRUE(r.found) << h.output();
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
  EXPECT_EQ(r.left, 0) << r.bytes;
  EXPECT_TRUE(h.child().settings_as_before());
  EXPECT_FALSE(other.alternate_screen()) << "the other terminal left on the alternate screen";
  EXPECT_TRUE(other.cursor_visible());
  // Nothing in the other terminal's input, where its shell would read it as typed.
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_lflag &= static_cast<tcflag_t>(~ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &mode);
  char buf[256];
  EXPECT_LE(read(slave, buf, sizeof buf), 0) << "replies left in the other terminal";
  close(slave);
  close(master);
}

}  // namespace
