// The emergency dialog after an unclean end, and the support report on the clipboard with its mail.
#include "app/dialogs/emergency_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/shell_open.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using namespace platform::win;

// UTF-16LE bytes with a byte-order mark.
std::string Utf16File(const std::u16string& text) {
  // FF FE is U+FEFF with its low byte first, the mark that tells a reader the rest is
  // little-endian.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    // Low byte first, then high: 前 is U+524D and becomes 4D 52. A character beyond U+FFFF arrives
    // as two units and is written as two such pairs.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Since C++20 a u8 literal is made of char8_t and no longer converts to const char*; the cast
// keeps the bytes as they are.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class EmergencyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a video driver already set in the environment, while the folders below are
    // replaced whatever they were.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Settings and the log live in this test's own folder, never in the user's.
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    SetProgramFolder(program.path().wstring());
    // The handler notes each target instead of opening it. It holds `this`, so TearDown has to
    // take it out before the fixture is gone.
    platform::shell::SetOpenHandler([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    // A test may have destroyed its dialog already and left the pointer set, so the pointer alone
    // doesn't tell whether there is anything to destroy.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    platform::shell::SetOpenHandler(nullptr);
    SetProgramFolder(L"");
  }

  void Open() {
    dialog = CreateDialogParamA(kEmergencyDialogLayout, nullptr, &EmergencyDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
  }

  INT_PTR Result() {
    // -100 is neither IDOK (1) nor IDCANCEL (2), so a test that expects it checks that the dialog
    // is still open.
    INT_PTR result = -100;
    IsDialogEnded(dialog, &result);
    return result;
  }

  int SafetyQuit() {
    int value = -1;
    ReadSettingDword(kMainSettingsKey, "SafetyQuit", &value);
    return value;
  }

  // The log of the previous run, wherever this process keeps its log.
  void WriteLog(const std::string& bytes) {
    const std::filesystem::path path(platform::codepage::wide_to_utf8(GetLogFilePath()));
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the test goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void RemoveLog() { std::filesystem::remove(platform::codepage::wide_to_utf8(GetLogFilePath())); }

  test_support::TempFolder home;
  test_support::TempFolder program;
  test_support::SavedEnvironment saved_environment;
  Dialog* dialog = nullptr;
  std::vector<std::string> opened;
};

TEST_F(EmergencyDialogTest, TheHelpTextIsTheUtf16FileAsItIs) {
  program.write("doc/emergency.txt", Utf16File(u"前回は正常に終了しませんでした。\r\n"));
  Open();
  EXPECT_EQ(GetWindowTextA(dialog), GetFileDescription());
  EXPECT_EQ(GetWindowTextW(GetDlgItem(dialog, 1267)), L"\xFEFF前回は正常に終了しませんでした。\r\n");
}

TEST_F(EmergencyDialogTest, AMissingHelpTextLeavesTheFieldEmpty) {
  Open();
  EXPECT_EQ(GetWindowTextW(GetDlgItem(dialog, 1267)), L"");
}

TEST_F(EmergencyDialogTest, StartingTheGameClearsTheRunningMarkAndGoingBackKeepsIt) {
  WriteSettingDword(1, kMainSettingsKey, "SafetyQuit");
  Open();
  ClickButton(GetDlgItem(dialog, 2));
  EXPECT_EQ(Result(), IDCANCEL);
  EXPECT_EQ(SafetyQuit(), 1);
  // Open overwrites `dialog`, and TearDown sees only the last one, so the first has to go here.
  DestroyWindow(dialog);

  Open();
  // The mark is still 1 from the first half, so the 0 read below comes from this click.
  ClickButton(GetDlgItem(dialog, 1));
  EXPECT_EQ(Result(), IDOK);
  EXPECT_EQ(SafetyQuit(), 0);
  DestroyWindow(dialog);

  // Closing the window is going back.
  WriteSettingDword(1, kMainSettingsKey, "SafetyQuit");
  Open();
  CloseDialogBox(dialog);
  EXPECT_EQ(Result(), IDCANCEL);
  EXPECT_EQ(SafetyQuit(), 1);
}

TEST_F(EmergencyDialogTest, TheManualButtonOpensTheManual) {
  Open();
  ClickButton(GetDlgItem(dialog, 41028));
  // An ASSERT, because opened[0] must not be read from an empty list.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (program.path() / "doc" / "manual.pdf").string());
  EXPECT_EQ(Result(), -100);
}

TEST_F(EmergencyDialogTest, TheReportIsTheLogFollowedByTheSupportText) {
  Open();
  // Both files are written after the dialog opened, so the report has to be read at the click.
  WriteLog(Utf16File(u"Product: test\r\n"));
  program.write("doc/support.txt", Utf16File(u"サポート情報"));
  ClickButton(GetDlgItem(dialog, 1266));
  // Each file keeps its byte-order mark.
  EXPECT_EQ(GetClipboardUnicodeText(), L"\xFEFFProduct: test\r\n\xFEFFサポート情報");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(Result(), -100);
  RemoveLog();
  ShutdownWindowSystem();
}

TEST_F(EmergencyDialogTest, WithoutLogOrSupportTextTheMailIsStillPrepared) {
  RemoveLog();
  // Text put there first shows that the clipboard is really emptied, not just left alone.
  SetClipboardUnicodeText(L"before");
  SendSupportReport();
  EXPECT_EQ(GetClipboardUnicodeText(), L"");
  EXPECT_EQ(opened.size(), 1u);
  ShutdownWindowSystem();
}

TEST_F(EmergencyDialogTest, TheMailAsksForTheReportUnderTheProgramsName) {
  // The built address still has its Japanese text raw but its line breaks already escaped;
  // escaping the percent signs again when it is sent would turn %0D into %250D.
  const std::string expected = std::string("mailto:support@example.com?subject=") + GetFileDescription() +
                               ":サポート依頼&body=%0D%0ACtrlキーを押しながら、Vを押してください。%0D%0A"
                               "前回動作時のレポートが貼り付けられます。%0D%0A";
  EXPECT_EQ(BuildSupportMailAddress(), expected);

  SendSupportReport();
  ASSERT_EQ(opened.size(), 1u);
  // The desktop gets a proper URI: the Japanese text as escaped UTF-8, the line breaks as they were.
  const std::string& uri = opened[0];
  EXPECT_EQ(uri.find(Utf8(u8"サ")), std::string::npos);
  EXPECT_NE(uri.find(":%E3%82%B5%E3%83%9D%E3%83%BC%E3%83%88%E4%BE%9D%E9%A0%BC&body=%0D%0ACtrl"),
            std::string::npos)
      << uri;
  // rfind from position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(uri.rfind("mailto:support@example.com?subject=", 0), 0u);
  ShutdownWindowSystem();
}

TEST(Utf16BytesToText, DamagedUnitsDoNotStopTheText) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::wstring text;
  };
  // 3D D8 00 DE reads as D83D DE00, which is 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A lone
  // surrogate becomes one U+FFFD and the unit after it is kept. The letters after \xFFFD are x and
  // y because a to f would be taken into the hex escape.
  const Case cases[] = {
      {{'A', 0, 'B'}, L"A"},                                    // odd trailing byte dropped
      {{0x3D, 0xD8, 0x00, 0xDE}, L"\U0001F600"},                // surrogate pair
      {{0x3D, 0xD8, 'x', 0}, L"\xFFFDx"},                       // lone high surrogate
      {{0x00, 0xDE, 'y', 0}, L"\xFFFDy"},                       // lone low surrogate
      {{}, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16BytesToText(c.bytes), c.text);
}

}  // namespace
