// Number files and result files, in a temporary folder of each test's own.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child.h"
#include "console.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test in a folder of its own, which is the current folder while it runs.
class TextFile : public ::testing::Test {
 protected:
  void SetUp() override { folder_.enter(); }
  static void put(const std::string& name, const std::string& bytes) { support::write_file(name, bytes); }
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
      {"", false, ""},          {"1 x", false, "«x»"},        {"70000", false, "«70000»"},
      {"1.5", false, "«1.5»"},  {"1", true, ""},              {"1 abc", true, "«abc»"},
      {"\x01\x1b[2J", true, "«??[2J»"},  // control bytes never reach the terminal
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    put("in.txt", r.bytes);
    console::InFile f("in.txt");
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) ok = r.real ? f.read_real().has_value() : f.read_int().has_value();
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.error().rfind("in.txt: ", 0), 0u) << f.error();
    EXPECT_NE(f.error().find(r.quoted), std::string::npos) << f.error();
  }
}

// What opening the file in a child shows: "open", or the error. A child, because a FIFO could
// hang the open.
std::string open_in_child(const std::string& name, bool as_nobody = false) {
  return support::run_forked([&] {
           if (as_nobody && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                             setresuid(65534, 65534, 65534) != 0))
             _exit(2);
           console::InFile f(name);
           console::print("%s", f.is_open() ? std::string("open") : f.error());
           console::flush();
         }).out;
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

}  // namespace
