// The whole start-up, frame loop and shutdown, headless: a small data folder with one archive,
// a launcher that starts at once, a few frames, then a close.
#include "app/startup/startup.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/win/dialog.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "tests/app/shell_renderers_removed.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/pak_writer.h"
#include "vlib/files/resource_names.h"

namespace {

namespace win = platform::win;

struct RunObservations {
  int ticks = 0;
  int safetyQuitWhileRunning = -1;
  uint32_t backBufferPixel = 0x12345678;
  int secondInstanceExit = -1;
  std::string logDuringSecondInstance;
  int closeTick = 0;         // the tick that asked to close
  bool quitQuestionShown = false;
  bool answeredByKey = true;  // false: the question had to be forced closed
};

RunObservations observed;
std::string logPath;

std::string ReadFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// The log file's lines as UTF-8 (it is UTF-16LE with a byte-order mark).
std::vector<std::string> LogLines(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  std::string utf8 = platform::codepage::wide_to_utf8(platform::codepage::utf16_to_wide(text));
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = utf8.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(utf8.substr(start, end - start));
  return lines;
}

uint32_t ReadBackBufferPixel(int x, int y) {
  ComPtr<IDirect3DSurface9> surface;
  if (g_D3DApplication->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()) != D3D_OK) return 0x12345678;
  D3DLOCKED_RECT locked{};
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0x12345678;
  uint32_t pixel = static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x];
  surface->UnlockRect();
  return pixel;
}

int RunSecondInstance() {
  pid_t child = 0;
  char* argv[] = {const_cast<char*>(MARROWEN_GAME), nullptr};
  if (posix_spawn(&child, MARROWEN_GAME, nullptr, nullptr, argv, environ) != 0) return -2;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -3;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -4;
}

// Runs on the main thread through the message pump once the game runs.
void Tick(HWND, win::UINT, uintptr_t, uint32_t) {
  if (!running) return;
  if (++observed.ticks < 5) return;
  if (observed.closeTick != 0) {
    // Closing asks in-game; Y answers as the keyboard gives it.
    const int since = observed.ticks - observed.closeTick;
    if (Services().menus->end_message_box_open()) observed.quitQuestionShown = true;
    if (since == 3) test_support::PushKey(SDL_SCANCODE_Y, true);
    if (since == 6) test_support::PushKey(SDL_SCANCODE_Y, false);
    if (since == 200) {
      observed.answeredByKey = false;
      win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
    }
    return;
  }
  ReadSettingDword(kMainSettingsKey, "SafetyQuit", &observed.safetyQuitWhileRunning);
  observed.backBufferPixel = ReadBackBufferPixel(640, 360);
  observed.secondInstanceExit = RunSecondInstance();
  observed.logDuringSecondInstance = ReadFile(logPath);
  observed.closeTick = observed.ticks;
  win::PostMessage(mainWindow, win::WM_CLOSE, 0, 0);
}

win::INT_PTR StartAtOnce(win::Dialog* dialog) {
  win::EndDialog(dialog, 1);
  return 1;
}

TEST(GameStartup, RunsFramesAndEndsCleanlyOnClose) {
  const test_support::ShellRenderersRemovedAtEnd renderers;
  // Program and home folders whose names code page 932 cannot carry ("zoë", then "日本").
  const test_support::SavedEnvironment environment;
  test_support::TempFolder home_root;
  const std::filesystem::path home = home_root.path() / "zo\xC3\xAB";
  test_support::UseTemporaryHome(home);
  test_support::TempFolder program_root;
  const std::filesystem::path program = program_root.path() / "zo\xC3\xAB" / "\xE6\x97\xA5\xE6\x9C\xAC";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(home / "pack" / "data");
  std::FILE* readme = std::fopen((home / "pack" / "data" / "readme.txt").c_str(), "wb");
  ASSERT_NE(readme, nullptr);
  std::fputs("sample", readme);
  std::fclose(readme);
  std::filesystem::create_directories(home / "pack" / "script");
  for (const char* name : {"_global.scb", "start.scb", "sample_fault.scb"}) {
    const std::string script = ReadFile(std::string(MARROWEN_SAMPLE_DIR "/script/") + name);
    std::FILE* file = std::fopen((home / "pack" / "script" / name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(script.data(), 1, script.size(), file);
    std::fclose(file);
  }
  // The sample's packed tables and battle configuration, as the sample archive carries them.
  for (const auto& table : std::filesystem::directory_iterator(MARROWEN_SAMPLE_TABLES))
    std::filesystem::copy_file(table.path(), home / "pack" / "data" / table.path().filename());
  namespace cp = platform::codepage;
  ASSERT_TRUE(WritePakArchive(cp::file_name_to_wide((program / "sample.pak").string()).c_str(),
                              cp::file_name_to_wide((home / "pack").string()).c_str(), PakNameEncoding::utf8));
  SetProgramFolder(cp::file_name_to_wide(program.string()) + L"/");
  // The consent question has been answered; no update check.
  WriteSettingDword(1, kMainSettingsKey, "ConnectNetwork");
  WriteSettingDword(0, kMainSettingsKey, "AutoUpdate");
  logPath = (home / "data/Ostrelan/marrowen_1/marrowen_1.log").string();
  win::SetModalDialogLoop(StartAtOnce);
  win::SetTimer(nullptr, 0, 20, Tick);

  programClosing = 0;  // an earlier game of this process has quit: the flag is never cleared
  EXPECT_EQ(GameMain(), 0);

  // The start-up mounted the archive of the program folder.
  uint32_t size = 0;
  void* readmeBlock = LoadWholeFile(GetResourcePathA(0, "data\\readme.txt"), &size, 0);
  ASSERT_NE(readmeBlock, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(readmeBlock), size), "sample");
  std::free(readmeBlock);

  EXPECT_GE(observed.ticks, 5);
  EXPECT_TRUE(observed.quitQuestionShown);
  EXPECT_TRUE(observed.answeredByKey);
  EXPECT_EQ(observed.safetyQuitWhileRunning, 1);
  int safetyQuit = -1;
  EXPECT_TRUE(ReadSettingDword(kMainSettingsKey, "SafetyQuit", &safetyQuit));
  EXPECT_EQ(safetyQuit, 0);
  EXPECT_EQ(observed.backBufferPixel & 0x00FFFFFF, 0u) << std::hex << observed.backBufferPixel;

  // A second copy ends quietly and leaves the running copy's log alone.
  EXPECT_EQ(observed.secondInstanceExit, 0);
  std::vector<std::string> during = LogLines(observed.logDuringSecondInstance);
  std::vector<std::string> lines = LogLines(ReadFile(logPath));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + during.size()), during);

  // The six header lines, in order, one after another.
  auto product = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Product:", 0) == 0; });
  ASSERT_NE(product, lines.end());
  const char* heads[] = {"Product:         ", "Locale:          ja-JP", "Time:            ",
                         "ExecutePath:     ", "WritePath:       ", "LogPath:         "};
  ASSERT_GE(lines.end() - product, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(product[i].rfind(heads[i], 0), 0u) << product[i];
  EXPECT_EQ(product[5], "LogPath:         " + logPath);

  // The sample scripts' lines, in order: "_global", "reload", "init" with the logged fault of
  // "sample_fault", then "start" at "top" and its one jump to "idle".
  const char8_t* expected[] = {
      u8"_global: スクリプトを読み込みました。",
      u8"reload: 引数の数 3",
      u8"init: 初期化を始めます。",
      u8"script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : ",
      u8"-- Lua call stack",
      u8"init: sample_fault の読み込み結果 false",
      u8"init: 初期化を終えました。",
      u8"start: 物語の始まりです。",
      u8"start: StartCount = 1",
      u8"start: DAT_GetSigned(20) = 7",
      u8"start: bit32.band(0xF0, 0x3C) = 48",
      u8"start: bit32.lrotate(2147483649, 1) = 3",
      u8"start: flag32.up(1, 4) = 5",
      u8"start: flag32.test(6, 1) = false",
      u8"start: 待機します。",
  };
  auto at = product;
  for (const char8_t* line : expected) {
    const std::string text(reinterpret_cast<const char*>(line));
    at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    ASSERT_NE(at, lines.end()) << "missing in order: " << text;
    ++at;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), reinterpret_cast<const char*>(u8"start: 待機します。")), 1);

  // The configuration was read at start and matched; no table or data file was refused.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("mismatch config id"), std::string::npos) << line;
    EXPECT_EQ(line.find("btConfig"), std::string::npos) << line;
    EXPECT_EQ(line.find("vdlDeserialize"), std::string::npos) << line;
    EXPECT_EQ(line.find("vdlFLD"), std::string::npos) << line;
  }
}

}  // namespace
