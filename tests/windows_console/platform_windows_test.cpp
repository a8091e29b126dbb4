// The Windows half of the platform layer, through the console's own interface: which files are
// read, how a result file is replaced, the reasons named as on Linux, the code pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console.h"
#include "platform.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in an empty folder of its own.
class WindowsFiles : public ::testing::Test {
 protected:
  // The tests use bare relative names, so each runs with its own folder as the working directory.
  // The old directory is saved before the move, for TearDown to go back to.
  void SetUp() override {
    console::init("matcount", console::Language::ukrainian);
    before_ = fs::current_path();
    // The process id and the test's name keep tests running at the same time apart. An id can come
    // round again, so whatever an earlier run left under the same name is removed first.
    folder_ = fs::temp_directory_path() / ("dosnum-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  // The order matters: Windows does not remove a folder that is some process's working directory,
  // so the test steps out first. The read-only attribute, which ReadOnlyResultIsLeftAlone sets, is
  // then cleared because it can make the removal fail.
  void TearDown() override {
    fs::current_path(before_);
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder_);
  }
  // Binary mode keeps "\r\n" as two bytes; text mode would turn it into "\n" and hide what was
  // written. A file that cannot be opened reads as empty.
  static std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Counts folders and dot-names too, but does not go into subfolders, so a leftover temporary
  // file raises the number.
  static std::size_t files_here() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
  }

 private:
  fs::path before_, folder_;
};

// Device names are reserved with an extension as well, so nul.txt and LPT3.dat must be refused
// like NUL, with no such file created here.
TEST_F(WindowsFiles, OnlyRegularFilesAreRead) {
  fs::create_directory("zad4.dat");
  std::ofstream("input.txt") << "1 2";
  const std::string not_regular = "не звичайний файл";
  const struct {
    const char* name;
    std::string why;  // empty: the file is read
  } cases[] = {
      {"CON", not_regular},       {"NUL", not_regular},      {"COM1", not_regular},
      {"nul.txt", not_regular},   {"LPT3.dat", not_regular}, {"zad4.dat", "Is a directory"},
      {"input.txt", ""},
  };
  for (const auto& c : cases) {
    console::InFile file(c.name);
    if (c.why.empty()) {
      EXPECT_TRUE(file.is_open()) << c.name;
      EXPECT_EQ(file.read_int(), std::optional<std::int16_t>(1)) << c.name;
    } else {
      EXPECT_FALSE(file.is_open()) << c.name;
      EXPECT_EQ(file.error(), std::string(c.name) + ": не вдалося відкрити файл (" + c.why + ").\n");
    }
  }
  // A file that is not there: the programs' own text says so, and the reason is not added.
  console::InFile missing("input2.txt");
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.error(), "");
}

TEST_F(WindowsFiles, ResultReplacedWholeWithNothingLeftBeside) {
  std::string error;
  ASSERT_TRUE(console::write_file("zad4.res", "first", error)) << error;
  ASSERT_TRUE(console::write_file("zad4.res", "second\r\n", error)) << error;
  EXPECT_EQ(contents("zad4.res"), "second\r\n");
  EXPECT_EQ(files_here(), 1u);
}

// A leftover is known by a dot, the result's name, ".tmp." and six characters. The two near misses
// differ in one part each and must survive, which with the new result makes three files.
TEST_F(WindowsFiles, WhatAKilledWriterLeftIsRemovedAndNothingElse) {
  std::ofstream(".zad4.res.tmp.Ab3dE9") << "stale";     // a writer killed before its rename
  std::ofstream(".zad4.res.tmp.Ab3dE") << "not ours";   // five letters
  std::ofstream(".input.txt.tmp.Ab3dE9") << "another file's";
  std::string error;
  ASSERT_TRUE(console::write_file("zad4.res", "new", error)) << error;
  EXPECT_FALSE(fs::exists(".zad4.res.tmp.Ab3dE9"));
  EXPECT_TRUE(fs::exists(".zad4.res.tmp.Ab3dE"));
  EXPECT_TRUE(fs::exists(".input.txt.tmp.Ab3dE9"));
  EXPECT_EQ(contents("zad4.res"), "new");
  EXPECT_EQ(files_here(), 3u);
}

TEST_F(WindowsFiles, ReadOnlyResultIsLeftAlone) {
  // The stream is a temporary, closed at the end of this statement, so no open handle of the
  // test's own can cause the refusal below.
  std::ofstream("zad4.res") << "old";
  ASSERT_TRUE(SetFileAttributesW(L"zad4.res", FILE_ATTRIBUTE_READONLY));
  std::string error;
  EXPECT_FALSE(console::write_file("zad4.res", "new", error));
  EXPECT_EQ(error, "zad4.res: не вдалося записати файл (Permission denied).\n");
  EXPECT_EQ(contents("zad4.res"), "old");
  EXPECT_EQ(files_here(), 1u);
}

TEST_F(WindowsFiles, FolderInTheWayIsNamed) {
  fs::create_directory("zad4.res");
  std::string error;
  EXPECT_FALSE(console::write_file("zad4.res", "new", error));
  EXPECT_EQ(error, "zad4.res: не вдалося записати файл (Is a directory).\n");
  // The one entry is the folder zad4.res itself.
  EXPECT_EQ(files_here(), 1u);
}

TEST(WindowsErrors, ReasonsInTheWordsOfTheLinuxBuild) {
  const struct {
    int error_number;
    const char* text;
  } cases[] = {
      {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"},
      {EISDIR, "Is a directory"},            {ENOSPC, "No space left on device"},
      {EBADF, "Bad file descriptor"},        {EPIPE, "Broken pipe"},
  };
  for (const auto& c : cases) EXPECT_EQ(console::platform::error_text(c.error_number), c.text);
}

// Each row is checked in both directions. The Ї tells the two DOS pages apart: F4 in CP866, F8 in
// CP1125.
TEST(WindowsCharsets, CodePagesOfTheSystemAndTheBuiltInOne) {
  const struct {
    const char* charset;
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"CP866", "Жж Її", "\x86\xa6 \xf4\xf5"},
      {"CP1251", "Жж Її", "\xc6\xe6 \xaf\xbf"},
      {"CP1125", "Жж Її Ґґ", "\x86\xa6 \xf8\xf9 \xf2\xf3"},  // built in where the system lacks it
      {"KOI8-U", "Жж", "\xf6\xd6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::to_charset(c.utf8, c.charset), c.bytes) << c.charset;
    EXPECT_EQ(console::from_charset(c.bytes, c.charset), c.utf8) << c.charset;
  }
  // Malformed UTF-8 becomes '?', one for each maximal ill-formed subpart, as on Linux.
  EXPECT_EQ(console::from_charset("a\xff" "b", "UTF-8"), "a?b");
  // E2 82 is a cut-off three-byte sequence and gives one '?'. The two stray B0 give one each. ED
  // A0 80 would be a surrogate, so ED cannot take A0 and its three bytes count singly: five after
  // the x.
  EXPECT_EQ(console::from_charset("\xe2\x82" "x\xb0\xb0\xed\xa0\x80Ж", "UTF-8"), "?x?????Ж");
  EXPECT_EQ(console::to_charset("\xe2\x82" "x\xb0\xb0Ж", "CP866"), "?x??\x86");
}

}  // namespace
