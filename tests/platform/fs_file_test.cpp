/*
 * Checks file handles that work on the host's file system but report Windows error codes. Each
 * test makes its own temporary folder, opens files in it through fs::File and compares the
 * contents using the folder's own read, independent of the handle under test. Calls return true or
 * false and put the reason in an error argument, while reads and writes also report how many bytes
 * were done. A handle must be open before it is used, and it gives up its file on close, on
 * destruction or when another handle is moved into it.
 */
#include "platform/fs/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace fs = platform::fs;

namespace {

std::string under(const test_support::TempFolder& folder, const std::string& relative) {
  return (folder.path() / relative).string();
}

}  // namespace

TEST(FsFile, WrittenBytesReadBackAndReadingAtTheEndGivesZeroBytes) {
  test_support::TempFolder folder;
  fs::File file;
  // Starts at a value other than success, so the check after opening proves that open sets the
  // code even when it succeeds.
  uint32_t error = 99;
  ASSERT_TRUE(file.open(under(folder, "a.bin"), fs::kGenericRead | fs::kGenericWrite, 0, fs::kCreateAlways,
                        fs::kAttributeNormal, error));
  EXPECT_EQ(error, fs::kErrorSuccess);
  uint32_t done = 0;
  ASSERT_TRUE(file.write("hello", 5, done, error));
  EXPECT_EQ(done, 5u);
  uint64_t size = 0;
  ASSERT_TRUE(file.size(size, error));
  EXPECT_EQ(size, 5u);
  ASSERT_TRUE(file.seek(1, error));
  char buffer[16] = {};
  // From offset 1 only four of the sixteen bytes asked for exist. A short read still succeeds, and
  // the count tells how much of the buffer is valid.
  ASSERT_TRUE(file.read(buffer, sizeof buffer, done, error));
  EXPECT_EQ(std::string(buffer, done), "ello");
  // Reaching the end is not an error: the call returns true with a count of 0, which is how a
  // reading loop knows it should stop.
  ASSERT_TRUE(file.read(buffer, sizeof buffer, done, error));
  EXPECT_EQ(done, 0u);
  ASSERT_TRUE(file.flush(error));
  ASSERT_TRUE(file.close(error));
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(folder.read("a.bin"), "hello");
}

TEST(FsFile, FailuresReportTheWindowsErrorCodes) {
  test_support::TempFolder folder;
  folder.write("exists.txt", "x");
  std::filesystem::create_directories(folder.path() / "sub");
  // Each row is an open that must fail with one exact code. A missing last part gives file not
  // found, while a missing folder, or a file standing where a folder is needed, gives path not
  // found. The upper-case name checks that create-new sees an existing file whatever the case of
  // its letters.
  struct Case {
    const char* name;
    std::string path;
    uint32_t access;
    uint32_t disposition;
    uint32_t expected;
  } cases[] = {
      {"missing file", under(folder, "missing.txt"), fs::kGenericRead, fs::kOpenExisting, fs::kErrorFileNotFound},
      {"missing folder", under(folder, "nowhere/x.txt"), fs::kGenericWrite, fs::kCreateAlways, fs::kErrorPathNotFound},
      {"missing folder, read", under(folder, "nowhere/x.txt"), fs::kGenericRead, fs::kOpenExisting,
       fs::kErrorPathNotFound},
      {"create new on existing", under(folder, "EXISTS.TXT"), fs::kGenericWrite, fs::kCreateNew, fs::kErrorFileExists},
      {"a folder", under(folder, "sub"), fs::kGenericRead, fs::kOpenExisting, fs::kErrorAccessDenied},
      {"a file used as folder", under(folder, "exists.txt/x"), fs::kGenericWrite, fs::kCreateAlways,
       fs::kErrorPathNotFound},
      {"bad disposition", under(folder, "exists.txt"), fs::kGenericRead, 9, fs::kErrorInvalidParameter},
      {"network path", "\\\\server\\share\\x.txt", fs::kGenericRead, fs::kOpenExisting, fs::kErrorBadNetPath},
  };
  for (const Case& c : cases) {
    // A new handle for each row, so no state from the row before can affect the result.
    fs::File file;
    uint32_t error = 0;
    EXPECT_FALSE(file.open(c.path, c.access, 0, c.disposition, 0, error)) << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
    EXPECT_FALSE(file.is_open()) << c.name;
  }
}

TEST(FsFile, ClosedAndReadOnlyHandlesRefuseWork) {
  test_support::TempFolder folder;
  folder.write("r.txt", "abc");
  fs::File file;
  uint32_t error = 0, done = 0;
  char byte;
  // This handle was never opened, so reading and closing both have to fail with the invalid handle
  // code.
  EXPECT_FALSE(file.read(&byte, 1, done, error));
  EXPECT_EQ(error, fs::kErrorInvalidHandle);
  EXPECT_FALSE(file.close(error));
  EXPECT_EQ(error, fs::kErrorInvalidHandle);

  ASSERT_TRUE(file.open(under(folder, "r.txt"), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, 0, error));
  EXPECT_FALSE(file.write("z", 1, done, error));
  EXPECT_EQ(error, fs::kErrorAccessDenied);
  EXPECT_FALSE(file.seek(-1, error));
  EXPECT_EQ(error, fs::kErrorNegativeSeek);
  // Flushing a read-only handle succeeds, unlike writing through it.
  EXPECT_TRUE(file.flush(error));
  EXPECT_EQ(folder.read("r.txt"), "abc");
}

TEST(FsFile, DispositionsCreateTruncateOrKeep) {
  test_support::TempFolder folder;
  const std::string path = under(folder, "d.txt");
  uint32_t error = 0, done = 0;
  {
    // The inner scopes destroy each handle before the file is opened again or its contents are
    // compared.
    fs::File file;
    ASSERT_TRUE(file.open(path, fs::kGenericWrite, 0, fs::kOpenAlways, 0, error));  // creates
    ASSERT_TRUE(file.write("12345", 5, done, error));
  }
  {
    fs::File file;
    ASSERT_TRUE(file.open(path, fs::kGenericWrite, 0, fs::kOpenAlways, 0, error));  // keeps
  }
  EXPECT_EQ(folder.read("d.txt"), "12345");
  {
    fs::File file;
    ASSERT_TRUE(file.open(path, fs::kGenericWrite, 0, fs::kTruncateExisting, 0, error));
  }
  EXPECT_EQ(folder.read("d.txt"), "");
  fs::File file;
  // Truncating needs an existing file; unlike open-always it doesn't create one.
  EXPECT_FALSE(file.open(under(folder, "none.txt"), fs::kGenericWrite, 0, fs::kTruncateExisting, 0, error));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
}

TEST(FsFile, MovedHandleOwnsTheFile) {
  test_support::TempFolder folder;
  uint32_t error = 0, done = 0;
  fs::File first;
  ASSERT_TRUE(first.open(under(folder, "m.txt"), fs::kGenericWrite, 0, fs::kCreateAlways, 0, error));
  fs::File second = std::move(first);
  // The moved-from handle must count as closed, or two objects would own one file.
  EXPECT_FALSE(first.is_open());
  ASSERT_TRUE(second.write("ok", 2, done, error));
  // Moving an empty handle into an open one makes it let go of its file, and the bytes written
  // before must still be there.
  second = fs::File();
  EXPECT_EQ(folder.read("m.txt"), "ok");
}
