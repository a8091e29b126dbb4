// Number files and result files, in a temporary folder of each test's own.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "console.h"
#include "io_internals.h"
#include "platform_posix.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test in a folder of its own, which is the current folder while it runs.
class TextFile : public ::testing::Test {
 protected:
  void SetUp() override { folder_.enter(); }
  static void put(const std::string& name, const std::string& bytes) {
    support::write_file(name, bytes);
  }
  static std::string get(const std::string& name) { return support::read_file(name); }
  support::TempFolder folder_{"console_textfile"};
};

TEST_F(TextFile, ReadsNumbersAcrossLineEnds) {
  put("m.dat", "2\r\n1 -2\r\n\t3\n4\x1a 99");
  console::InFile f("m.dat");
  ASSERT_TRUE(f.is_open());
  for (int want : {2, 1, -2, 3, 4}) EXPECT_EQ(f.read_int(), want);
  EXPECT_EQ(f.read_int(), std::nullopt);  // Ctrl-Z ended the file
  EXPECT_NE(f.error().find("m.dat"), std::string::npos);

  put("p.txt", "1,5\n-2e1");
  console::InFile p("p.txt");
  EXPECT_EQ(p.read_real(), 1.5f);
  EXPECT_EQ(p.read_real(), -20.0f);
}

TEST_F(TextFile, BadContentIsNamedInTheMessage) {
  struct Row {
    const char* bytes;
    bool real;
    const char* quoted;  // part of the message, or "" for a short file
  } rows[] = {
      {"", false, ""},
      {"1 x", false, "«x»"},
      {"70000", false, "«70000»"},
      {"1.5", false, "«1.5»"},
      {"1", true, ""},
      {"1 abc", true, "«abc»"},
      {"\x01\x1b[2J", true, "«??[2J»"},  // control bytes never reach the terminal
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    put("in.txt", r.bytes);
    console::InFile f("in.txt");
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k)
      ok = r.real ? f.read_real().has_value() : f.read_int().has_value();
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.error().rfind("in.txt: ", 0), 0u) << f.error();
    EXPECT_NE(f.error().find(r.quoted), std::string::npos) << f.error();
  }
}

constexpr uid_t nobody = 65534;

// Becomes the unprivileged user, in a child.
void become_nobody() {
  if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
      setresuid(nobody, nobody, nobody) != 0)
    _exit(2);
}

// What opening the file in a child shows: "open", or the error. A child, because a FIFO could
// hang the open.
std::string open_in_child(const std::string& name, bool as_nobody = false) {
  return support::run_forked([&] {
           if (as_nobody) become_nobody();
           console::InFile f(name);
           console::print("%s", f.is_open() ? std::string("open") : f.error());
           console::flush();
         })
      .out;
}

TEST_F(TextFile, OnlyARegularFileIsOpened) {
  fs::create_directory("folder.txt");
  mkfifo("fifo.txt", 0644);
  fs::create_symlink("/dev/zero", "zero.txt");
  fs::create_symlink("fifo.txt", "to_fifo.txt");
  fs::create_symlink("absent.txt", "dangling.txt");
  fs::create_symlink("loop.txt", "loop.txt");
  put("plain.txt", "1");
  fs::create_symlink("plain.txt", "to_plain.txt");
  struct Row {
    const char* name;
    const char* shown;  // "open", or the error
  } rows[] = {
      {"plain.txt", "open"},
      {"to_plain.txt", "open"},
      {"absent.txt", ""},  // the programs' own texts say that it is not there
      {"dangling.txt", ""},
      {"folder.txt", "folder.txt: не вдалося відкрити файл (Is a directory).\n"},
      {"fifo.txt", "fifo.txt: не вдалося відкрити файл (не звичайний файл).\n"},
      {"to_fifo.txt", "to_fifo.txt: не вдалося відкрити файл (не звичайний файл).\n"},
      {"zero.txt", "zero.txt: не вдалося відкрити файл (не звичайний файл).\n"},
      {"loop.txt", "loop.txt: не вдалося відкрити файл (Too many levels of symbolic links).\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(open_in_child(r.name), r.shown);
  }
}

// Mode 000 keeps out every user but root, who reads it all the same.
TEST_F(TextFile, UnreadableFileGivesTheSystemsReason) {
  put("locked.txt", "1");
  chmod("locked.txt", 0);
  if (geteuid() != 0) {
    EXPECT_EQ(open_in_child("locked.txt"),
              "locked.txt: не вдалося відкрити файл (Permission denied).\n");
    return;
  }
  EXPECT_EQ(open_in_child("locked.txt"), "open");
  chmod(".", 0755);  // the folder, for the unprivileged user
  EXPECT_EQ(open_in_child("locked.txt", true),
            "locked.txt: не вдалося відкрити файл (Permission denied).\n");
}

TEST_F(TextFile, FileFarLargerThanAnyInputIsNotRead) {
  const std::size_t limit = 1 << 20;
  put("largest.txt", "7" + std::string(limit - 1, ' '));
  console::InFile largest("largest.txt");
  EXPECT_EQ(largest.read_int(), 7);
  put("larger.txt", "7" + std::string(limit, ' '));
  console::InFile larger("larger.txt");
  ASSERT_TRUE(larger.is_open());
  EXPECT_EQ(larger.read_int(), std::nullopt);
  EXPECT_EQ(larger.error(), "larger.txt: файл завеликий (понад 1048576 байтів).\n");
}

TEST_F(TextFile, WriteReplacesWholeAndLeavesNoTemporary) {
  std::string error;
  put("zad4.res", "old result");
  ASSERT_TRUE(console::write_file("zad4.res", "\r\n new \x85", error)) << error;
  EXPECT_EQ(get("zad4.res"), "\r\n new \x85");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  struct stat st;
  ASSERT_EQ(stat("zad4.res", &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(TextFile, FailedWriteKeepsWhatWasThere) {
  std::string error;
  fs::create_directory("zad4.res");  // a name that cannot become a file, even for root
  put("zad4.res/keep", "x");
  EXPECT_FALSE(console::write_file("zad4.res", "new", error));
  EXPECT_EQ(error.rfind("zad4.res: ", 0), 0u) << error;
  EXPECT_EQ(get("zad4.res/keep"), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  EXPECT_FALSE(console::write_file("no/such/folder.res", "new", error));
  EXPECT_NE(error.find("no/such/folder.res"), std::string::npos);
}

// The two ways of replacing a file: through an unnamed file (where the file system has them,
// as here), and through a named temporary file.
struct Writer {
  const char* name;
  bool (*write)(const std::string& file, std::string_view bytes, std::string& error);
};
const Writer writers[] = {
    {"unnamed", console::write_file},
    {"named temporary",
     [](const std::string& file, std::string_view bytes, std::string& error) {
       struct stat old;
       const bool replacing = stat(file.c_str(), &old) == 0;
       const int e =
           console::detail::write_through_temporary(file, bytes, replacing ? &old : nullptr);
       error = e ? std::strerror(e) : "";
       return e == 0;
     }},
};

std::size_t files_here() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("."), fs::directory_iterator()));
}

TEST_F(TextFile, ReplacedFileKeepsItsModeAndOwner) {
  for (const Writer& w : writers) {
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
      SCOPED_TRACE(std::string(w.name) + " " + std::to_string(mode));
      put("zad4.res", "old");
      chmod("zad4.res", mode);
      const bool root = geteuid() == 0;
      if (root) {
        ASSERT_EQ(chown("zad4.res", nobody, nobody), 0);
      }
      std::string error;
      ASSERT_TRUE(w.write("zad4.res", "new", error)) << error;
      struct stat st;
      ASSERT_EQ(stat("zad4.res", &st), 0);
      EXPECT_EQ(get("zad4.res"), "new");
      EXPECT_EQ(st.st_mode & 07777, mode);
      if (root) {
        EXPECT_EQ(st.st_uid, nobody);
      }
      EXPECT_EQ(files_here(), 1u);
      fs::remove("zad4.res");
    }
  }
}

// A file with no write bit is left alone even by root, who could write it; an unprivileged user
// may not replace a file that is not the user's to write, though the folder may be.
TEST_F(TextFile, FileTheUserMayNotWriteIsLeftAlone) {
  std::string error;
  put("zad4.res", "old");
  chmod("zad4.res", 0444);
  EXPECT_FALSE(console::write_file("zad4.res", "new", error));
  EXPECT_EQ(error, "zad4.res: не вдалося записати файл (Permission denied).\n");
  EXPECT_EQ(get("zad4.res"), "old");
  EXPECT_EQ(files_here(), 1u);
  if (geteuid() != 0) return;

  chmod(".", 0777);
  chmod("zad4.res", 0644);  // root's
  put("own.res", "old");
  ASSERT_EQ(chown("own.res", nobody, nobody), 0);
  chmod("own.res", 0600);
  const support::ForkedRun run = support::run_forked([] {
    become_nobody();
    std::string message;
    console::print("%d", console::write_file("zad4.res", "new", message) ? 1 : 0);
    console::print("%d", console::write_file("own.res", "new", message) ? 1 : 0);
    console::flush();
  });
  EXPECT_EQ(run.out, "01");
  EXPECT_EQ(get("zad4.res"), "old");
  EXPECT_EQ(get("own.res"), "new");
  struct stat st;
  ASSERT_EQ(stat("own.res", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(files_here(), 2u);
}

// A writer in a child, ended by a signal while its file is being written: the folder must hold the
// old file or the whole new one, and nothing else. `writing` tells from the child's process and
// the folder whether the write is under way.
void signal_during_write(const Writer& w, int sig, bool (*writing)(pid_t)) {
  support::write_file("zad4.res", "old");
  const std::string bytes(64 << 20, 'n');
  const pid_t pid = fork();
  if (pid == 0) {
    std::string error;
    _exit(w.write("zad4.res", bytes, error) ? 0 : 1);
  }
  bool seen = false;
  for (int k = 0; k < 20000 && !seen; ++k) {
    seen = writing(pid);
    if (!seen) usleep(100);
  }
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(seen) << "the write was never seen under way";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
  const std::string now = support::read_file("zad4.res");
  EXPECT_TRUE(now == "old" || now == bytes) << now.size() << " bytes";
  EXPECT_EQ(files_here(), 1u);
}

// The unnamed file open in the child: a link "/folder/#inode (deleted)".
bool unnamed_file_open(pid_t pid) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.find(fs::current_path().string() + "/#") == 0) return true;
  }
  return false;
}

// The names of the temporary files of zad4.res in the folder.
std::vector<std::string> temporaries() {
  std::vector<std::string> found;
  for (const auto& f : fs::directory_iterator("."))
    if (f.path().filename().string().rfind(".zad4.res.tmp.", 0) == 0) found.push_back(f.path().filename());
  return found;
}

bool temporary_file_named(pid_t) { return !temporaries().empty(); }

TEST_F(TextFile, KillDuringTheWriteLeavesTheOldFile) {
  signal_during_write(writers[0], SIGKILL, unnamed_file_open);
}

TEST_F(TextFile, SignalWhileTheTemporaryFileExistsWaitsForTheRename) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    signal_during_write(writers[1], sig, temporary_file_named);
  }
}


// Killed where no program can help it, while a named temporary file holds the new bytes, the
// writer leaves that file; the next write of the same file removes it.
TEST_F(TextFile, KillWhileTheTemporaryFileExistsLeavesItForTheNextWrite) {
  support::write_file("zad4.res", "old");
  const std::string bytes(64 << 20, 'n');
  const pid_t pid = fork();
  if (pid == 0) {
    std::string error;
    _exit(writers[1].write("zad4.res", bytes, error) ? 0 : 1);
  }
  bool seen = false;
  for (int k = 0; k < 20000 && !seen; ++k) {
    seen = !temporaries().empty();
    if (!seen) usleep(100);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(seen) << "the write was never seen under way";
  EXPECT_EQ(get("zad4.res"), "old");
  ASSERT_EQ(temporaries().size(), 1u);
  std::string error;
  ASSERT_TRUE(console::write_file("zad4.res", "new", error)) << error;
  EXPECT_EQ(get("zad4.res"), "new");
  EXPECT_EQ(files_here(), 1u);
}

// What the next write removes: only a regular file of the pattern, with no other link and no
// writer holding its lock; everything else in the folder stays as it was.
TEST_F(TextFile, OnlyStaleTemporariesOfTheFileAreRemoved) {
  struct Entry {
    const char* name;
    enum Kind { file, locked, folder, symlink, hard_link } kind;
    bool removed;
  };
  const Entry entries[] = {
      {".zad4.res.tmp.Ab3dE9", Entry::file, true},
      {".zad4.res.tmp.000000", Entry::file, true},
      {".zad4.res.tmp.Locked", Entry::locked, false},   // a writer at work
      {".zad4.res.tmp.abc", Entry::file, false},        // not six letters
      {".zad4.res.tmp.abcdefg", Entry::file, false},
      {".zad4.res.tmp.ab-d.f", Entry::file, false},     // not letters and digits
      {"zad4.res.tmp.abcdef", Entry::file, false},      // not hidden
      {"zad4.res.abcdef", Entry::file, false},
      {".zad4.dat.tmp.abcdef", Entry::file, false},     // another file's
      {".zad4.res.tmp.Folder", Entry::folder, false},
      {".zad4.res.tmp.Linked", Entry::symlink, false},  // to "target", which stays too
      {".zad4.res.tmp.Second", Entry::hard_link, false},  // also named "second"
  };
  put("target", "t");
  int lock_fd = -1;
  for (const Entry& e : entries) {
    switch (e.kind) {
      case Entry::file: put(e.name, "x"); break;
      case Entry::locked:
        put(e.name, "x");
        lock_fd = open(e.name, O_RDONLY);
        ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
        break;
      case Entry::folder: fs::create_directory(e.name); break;
      case Entry::symlink: fs::create_symlink("target", e.name); break;
      case Entry::hard_link:
        put(e.name, "x");
        fs::create_hard_link(e.name, "second");
        break;
    }
  }
  std::string error;
  ASSERT_TRUE(console::write_file("zad4.res", "new", error)) << error;
  close(lock_fd);
  for (const Entry& e : entries) {
    EXPECT_EQ(fs::exists(fs::symlink_status(e.name)), !e.removed) << e.name;
  }
  EXPECT_EQ(get("target"), "t");
  EXPECT_EQ(get("second"), "x");
  EXPECT_EQ(get("zad4.res"), "new");
}

}  // namespace
