/*
 * Drives the logger through its printf-style calls, raw writers and stream, then compares the log
 * file and standard error with the expected text. The file holds UTF-16, low byte first, behind
 * one byte-order mark, while standard error gets UTF-8. The fixture redirects the home folder,
 * removes the old file and turns logging on before each test, and text() decodes what was written.
 */
#include "vlib/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// The log file's path is fixed for the whole process once computed, so every test shares one
// home folder and empties the file first.
const test_support::TempFolder& log_home() {
  // Built on first use and kept until the process ends, because the path computed in the first
  // test stays in use for the later ones.
  static test_support::TempFolder home;
  return home;
}

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before GetLogFilePath: the path is fixed once computed, so a later change of
    // home would leave the log outside the temporary folder.
    test_support::UseTemporaryHome(log_home().path());
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    path_ = GetLogFilePath();
    ASSERT_FALSE(path_.empty());
    std::filesystem::create_directories(path_.parent_path());
    std::filesystem::remove(path_);
    saved_enabled_ = loggingEnabled;
    loggingEnabled = 1;
  }
  void TearDown() override { loggingEnabled = saved_enabled_; }

  std::string bytes() const {
    std::ifstream in(path_, std::ios::binary);
    // A file that does not exist gives an empty string here, which text() then reports as a
    // missing mark.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The file's text after its byte-order mark; fails the test when the mark is missing.
  std::wstring text() const {
    const std::string raw = bytes();
    EXPECT_GE(raw.size(), 2u);
    EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
    std::u16string units;
    // Starts behind the two mark bytes and joins pairs low byte first, so 66 00 becomes 'f'. An
    // odd last byte is ignored.
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
      units += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8));
    return platform::codepage::utf16_to_wide(units);
  }

  test_support::SavedEnvironment environment_;
  std::filesystem::path path_;
  int saved_enabled_ = 1;
};

}  // namespace

TEST_F(Log, FileIsNamedAfterTheProductInTheUserFolder) {
  // The backslash in the product name separates folders, and its last part names both the
  // innermost folder and the file.
  EXPECT_EQ(path_, log_home().path() / "data/Ostrelan/marrowen_1/marrowen_1.log");
}

TEST_F(Log, ByteOrderMarkPrecedesOnlyTheFirstLine) {
  LogPrintf("first %d", 1);
  LogPrintf("%s", "\x93\xFA\x96\x7B");  // code page 932 text
  const std::string raw = bytes();
  // The literal is split because \xFE followed directly by f would be read as one longer hex
  // escape. The explicit length 4 keeps the zero byte.
  EXPECT_EQ(raw.substr(0, 4), std::string("\xFF\xFE" "f\0", 4));
  EXPECT_EQ(raw.find("\xFF\xFE", 2), std::string::npos);
  EXPECT_EQ(text(), L"first 1\r\n\u65E5\u672C\r\n");
}

TEST_F(Log, WideLinesAndStandardErrorCarryTheSameText) {
  testing::internal::CaptureStderr();
  LogPrintfW(L"%ls=%d", L"\u30C6\u30B9\u30C8", 42);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text(), L"\u30C6\u30B9\u30C8=42\r\n");
  EXPECT_EQ(err, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88=42\r\n");  // UTF-8
}

// 600 characters pass whole, while 200000 are cut to 131066 in both the narrow and the wide call,
// and the line end still follows the cut text.
TEST_F(Log, OverlongMessagesAreCutBeforeTheLineEnd) {
  const std::string narrow(200000, 'n');
  const std::string medium(600, 'm');
  testing::internal::CaptureStderr();
  LogPrintf("%s", medium.c_str());
  LogPrintf("%s", narrow.c_str());
  const std::wstring wide(200000, L'w');
  LogPrintfW(L"%ls", wide.c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(text(), std::wstring(600, L'm') + L"\r\n" + std::wstring(131066, L'n') + L"\r\n" +
                        std::wstring(131066, L'w') + L"\r\n");
}

// A fight logs a dropped step at every turn: once warm, a line allocates nothing, and each line
// is in the file and on standard error as soon as it is written.
TEST_F(Log, AWarmLineAllocatesNothingAndIsWrittenAtOnce) {
  const std::string name(300, 'x');  // longer than the pieces standard error is written in
  const char* format = "core: the script has no label \"%s\"; the step is dropped.";
  const std::string line = "core: the script has no label \"" + name + "\"; the step is dropped.\r\n";
  const std::string short_line = "core: the script has no label \"step\"; the step is dropped.\r\n";
  testing::internal::CaptureStderr();
  // This first, uncounted call is the warm-up, and it already uses the long name that the second
  // counted call repeats.
  LogPrintf(format, name.c_str());
  long allocations[2];
  std::wstring after[2];
  {
    const test_support::AllocationCount count;
    LogPrintf(format, "step");
    allocations[0] = count.count();
  }
  // Read outside the counting scope, since text() allocates, and before the next call, so the line
  // must be in the file without a later write pushing it out.
  after[0] = text();
  {
    const test_support::AllocationCount count;
    LogPrintf(format, name.c_str());
    allocations[1] = count.count();
  }
  after[1] = text();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(allocations[0], 0);
  EXPECT_EQ(allocations[1], 0);
  const std::wstring wide_line(line.begin(), line.end());
  const std::wstring wide_short(short_line.begin(), short_line.end());
  EXPECT_EQ(after[0], wide_line + wide_short);
  EXPECT_EQ(after[1], wide_line + wide_short + wide_line);
  EXPECT_EQ(err, line + short_line + line);
}

TEST_F(Log, DisabledLoggingSilencesPrintfButNotTheWriters) {
  loggingEnabled = 0;
  testing::internal::CaptureStderr();
  LogPrintf("hidden");
  LogPrintfW(L"hidden");
  LogWriteAIfEnabled("hidden");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists(path_));
  // The raw writers ignore the flag and add no line end of their own, hence "too" stands without
  // one.
  LogWriteW(L"shown\r\n");
  LogWriteA("too");
  EXPECT_EQ(text(), L"shown\r\ntoo");
}

TEST_F(Log, StreamLinesEndAsTheWriterEndedThem) {
  // std::endl leaves a bare \n in the file, whereas log_endl leaves \r\n.
  GetLogStream() << "plain " << 7 << std::endl;
  GetLogStream() << "module(3): error: bad" << velkor::LOG::log_endl;
  GetLogStream() << std::flush;  // nothing pending: nothing written
  EXPECT_EQ(text(), L"plain 7\nmodule(3): error: bad\r\n");
}

TEST_F(Log, ConcurrentLinesNeverInterleave) {
  constexpr int kThreads = 8, kLines = 40;
  testing::internal::CaptureStderr();
  {
    // The threads join when this vector goes out of scope, so the file is read only after all 8 *
    // 40 = 320 lines are written.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) LogPrintf("thread %d line %d ..........................", t, i);
      });
  }
  testing::internal::GetCapturedStderr();
  std::wistringstream lines(text());
  std::wstring line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_NE(line.find(L" .........................."), std::wstring::npos) << "torn line";
    EXPECT_EQ(line.back(), L'\r');
    // rfind gives the last occurrence, so 0 means that "thread" stands at the start and nowhere
    // else in the line.
    EXPECT_EQ(line.rfind(L"thread"), 0u) << "two lines in one";
  }
  EXPECT_EQ(count, kThreads * kLines);
}
