// Number files and result files, in a temporary folder of each test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

TEST_F(TextFile, MissingAndDirectory) {
  EXPECT_FALSE(console::InFile("absent.txt").is_open());
  fs::create_directory("folder.txt");
  EXPECT_FALSE(console::InFile("folder.txt").is_open());
  put("locked.txt", "1");
  chmod("locked.txt", 0);
  console::InFile locked("locked.txt");
  if (geteuid() != 0) {  // root reads it all the same
    EXPECT_FALSE(locked.is_open());
  }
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
