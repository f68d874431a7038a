// A test process starts the game once per test, each under a temporary home of its own: a later
// game's log goes into its own home's write folder, not into the folder of the first game that
// logged in the process (which its test has removed by then).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage/codepage.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/log_path_reset.h"

namespace {

// The ASCII text of a UTF-16LE log file; empty when there is none.
std::string LogText(const std::filesystem::path& home) {
  std::ifstream in(home / "data/Ostrelan/marrowen_1/marrowen_1.log", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text.push_back(bytes[i]);
  return text;
}

// One game's start as far as its log goes: its home, its write folder, the log's path asked for
// before the first line (lines before that reach standard error only), a line.
void StartUnder(const test_support::TempFolder& home, const char* line) {
  test_support::UseTemporaryHome(home.path());
  InitResourceTables(L"Ostrelan\\marrowen_1", L"");
  std::filesystem::create_directories(home.path() / "data/Ostrelan/marrowen_1");
  GetLogFilePath();
  LogPrintf("%s", line);
}

TEST(GameLogHome, AGameStartedUnderASecondHomeLogsIntoThatHome) {
  const test_support::SavedEnvironment environment;
  const test_support::TempFolder first;
  const test_support::TempFolder second;
  StartUnder(first, "the first game's line");
  std::string secondLog;
  {
    const test_support::SavedEnvironment secondGame;
    StartUnder(second, "the second game's line");
    secondLog = platform::codepage::wide_to_utf8(GetLogFilePath());
  }
  EXPECT_NE(LogText(first.path()).find("the first game's line"), std::string::npos);
  EXPECT_EQ(LogText(first.path()).find("the second game's line"), std::string::npos);
  EXPECT_NE(LogText(second.path()).find("the second game's line"), std::string::npos)
      << "the second game logged into " << secondLog;
}

}  // namespace
