// The system information page: the clock, size and version texts, the two views, the drive
// list, the detailed view's colours and the copy of the log text.
#include "app/settings_dialog/system_info_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialogs/dialog_layouts.h"
#include "app/system/machine_report.h"
#include "device/sound/direct_sound.h"
#include "platform/codepage/codepage.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/sound_codes.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog_input.h"
#include "tests/support/temp_folder.h"
#include "vlib/log.h"

namespace {

using namespace platform::win;

// The clock is counted in steps of 10 kHz: 80000 / 100 gives 800.00MHz, and from 100000 on the
// value is divided by 100000, so 360000 gives 3.60GHz. 99999 and 100000 stand on the two sides of
// the switch, and zero stays in the smaller unit.
TEST(SystemInfoTextTest, ClockTextsSwitchUnitAtOneGigahertz) {
  struct Case {
    uint32_t clock;
    const char* text;
  } cases[] = {{360000, "3.60GHz"}, {80000, "800.00MHz"}, {99999, "999.99MHz"}, {100000, "1.00GHz"}, {0, "0.00MHz"}};
  for (const Case& c : cases) EXPECT_EQ(FormatProcessorClock(c.clock), c.text) << c.clock;
}

// Sizes use binary units, so 16 << 30 bytes is exactly 16.00GB, while 512 is printed as a whole
// number of bytes. A driver version is four 16-bit words, highest first: 0x001E, 0x000F, 0x0001
// and 0x0203 read 30, 15, 1 and 515, the last padded to four digits.
TEST(SystemInfoTextTest, SizeAndVersionTexts) {
  EXPECT_STREQ(FormatByteSize(16ull << 30), "16.00GB");
  EXPECT_STREQ(FormatByteSize(512), "512byte");
  EXPECT_EQ(FormatDriverVersion(0), "0.00.00.0000");
  EXPECT_EQ(FormatDriverVersion(0x001E000F00010203ull), "30.15.01.0515");
}

class SystemInfoPageTest : public ::testing::Test {
 protected:
  // The home is redirected before the log path is asked for. Bytes already at that path are kept
  // in memory, because the tests overwrite or delete the file and TearDown has to put them back.
  void SetUp() override {
    // The log read by the page is this test's own, not one that other tests write meanwhile.
    test_support::UseTemporaryHome(home.path());
    log_path = platform::codepage::wide_to_utf8(GetLogFilePath());
    // An output stream does not create missing folders, so WriteLog needs the parent to exist
    // first.
    std::filesystem::create_directories(std::filesystem::path(log_path).parent_path());
    std::ifstream in(log_path, std::ios::binary);
    had_log = in.good();
    if (had_log) saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The page goes first, then the log returns to its state before the test: the old bytes, or no
  // file if there was none.
  void TearDown() override {
    if (page && IsWindow(page)) DestroyWindow(page);
    if (had_log) {
      WriteLog(saved);
    } else {
      std::filesystem::remove(log_path);
    }
  }
  // Truncation makes each call replace the whole log, and binary mode keeps the UTF-16 bytes and
  // the CR LF pairs as given.
  void WriteLog(const std::string& bytes) {
    std::ofstream out(log_path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Writes the low byte of each unit first and no byte order mark: 日 (U+65E5) becomes E5 65.
  static std::string Utf16le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
  }
  // The page fills its detailed view while it is created, so a test that checks that text must
  // write the log before this call. The handle stays in the fixture for Item and TearDown.
  Dialog* Open() {
    page = CreateDialogParamA(kSystemInfoPageLayout, nullptr, &SystemInfoPageProc, 0);
    return page;
  }
  DialogControl* Item(int id) { return GetDlgItem(page, id); }

  std::string log_path;
  bool had_log = false;
  std::string saved;
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  Dialog* page = nullptr;
};

// The log text is already in box 1230 while the simple view hides it. Button 1228 only switches
// between the views, and a second click brings the simple one back.
TEST_F(SystemInfoPageTest, SimpleViewShowsTheMachineAndDetailedViewTheLog) {
  WriteLog(Utf16le(u"[Information]\r\nCPU 日本\r\n"));
  ASSERT_NE(Open(), nullptr);
  const MachineInfo* info = GetMachineInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(GetDlgItemTextA(page, 1217), info->processorName);
  EXPECT_EQ(GetDlgItemTextA(page, 1219), FormatByteSize(info->memory.totalPhys));
  EXPECT_TRUE(IsWindowVisible(Item(1217)));
  EXPECT_FALSE(IsWindowVisible(Item(1230)));
  EXPECT_EQ(GetWindowTextW(Item(1230)), L"[Information]\r\nCPU 日本\r\n");

  ClickButton(Item(1228));
  EXPECT_TRUE(IsWindowVisible(Item(1230)));
  EXPECT_TRUE(IsWindowEnabled(Item(1230)));
  for (int id : {1217, 1221, 1227, 1356}) EXPECT_FALSE(IsWindowVisible(Item(id))) << id;
  ClickButton(Item(1228));
  EXPECT_FALSE(IsWindowVisible(Item(1230)));
  EXPECT_TRUE(IsWindowVisible(Item(1356)));
}

// The page reads the driver list of the last sound start-up, which a game run earlier in the
// process filled with the dummy driver: the sound starts here as on a machine without an audio
// device, whose start-up leaves the list empty.
TEST_F(SystemInfoPageTest, WithoutSoundDeviceTheVersionReadsZero) {
  // The output kind outlives the test, so it is put back before the first ASSERT, which could
  // leave the function early.
  const platform::sound::OutputKind kind = platform::sound::GetOutputKind();
  platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(DirectSound::Initialize(), platform::sound::DSERR_NODRIVER);
  platform::sound::SetOutputKind(kind);
  ASSERT_TRUE(GetSoundDriverList().empty());
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetDlgItemTextA(page, 1226), "");
  EXPECT_EQ(GetDlgItemTextA(page, 1227), "0.00.00.0000");
}

TEST_F(SystemInfoPageTest, DriveListNamesPresentSlotsAndSelectionFillsDetails) {
  ASSERT_NE(Open(), nullptr);
  const MachineInfo* info = GetMachineInfo();
  int present = 0;
  // Bit 0 of present marks a slot that holds a drive; the other bits must not enter the count.
  for (const DriveRecord& drive : info->drives) present += drive.present & 1;
  DialogControl* combo = Item(1356);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), present);
  if (present == 0) return;
  const LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
  ASSERT_GE(selected, 0);
  // The list skips absent slots, so an entry's position is not its drive letter. The item data
  // carries the slot: if only slots 2 and 4 are present, entry 1 holds 4 and reads " E: ".
  const int slot = static_cast<int>(SendMessage(combo, CB_GETITEMDATA, selected, 0));
  char expected[8];
  std::snprintf(expected, sizeof expected, " %c: ", 'A' + slot);
  char text[16] = {};
  SendMessage(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, expected);
  const DriveInfo drive = GetDriveInfo(static_cast<char>('A' + slot));
  EXPECT_EQ(GetDlgItemTextA(page, 1223), FormatByteSize(drive.total));
}

TEST_F(SystemInfoPageTest, DetailedViewGetsItsColoursOthersDoNot) {
  ASSERT_NE(Open(), nullptr);
  ControlColors colours;
  // The message's WPARAM carries a pointer to a ControlColors here. A non-zero result says that
  // the page chose the colours; for any control it leaves alone, as with 1217 below, the result is
  // 0 and set_text stays false.
  EXPECT_NE(SendMessage(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&colours),
                        reinterpret_cast<LPARAM>(Item(1230))),
            0);
  EXPECT_EQ(colours.text, kDetailText);
  EXPECT_EQ(colours.background, kDetailBackground);
  ControlColors other;
  EXPECT_EQ(SendMessage(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&other),
                        reinterpret_cast<LPARAM>(Item(1217))),
            0);
  EXPECT_FALSE(other.set_text);
}

TEST_F(SystemInfoPageTest, CopyPutsTheCurrentLogOnTheClipboard) {
  WriteLog(Utf16le(u"first"));
  ASSERT_NE(Open(), nullptr);
  // The log changes after the page has opened, so finding this text on the clipboard shows that
  // the button reads the file again and does not copy what the view holds.
  WriteLog(Utf16le(u"second 環境"));
  if (!SetClipboardUnicodeText(L"before")) GTEST_SKIP() << "no clipboard here";
  ClickButton(Item(1229));
  EXPECT_EQ(GetClipboardUnicodeText(), L"second 環境");

  // A log that cannot be loaded leaves the clipboard alone.
  std::filesystem::remove(log_path);
  // A fresh marker replaces the text of the first copy; otherwise an unchanged clipboard could not
  // be told from a repeated copy.
  SetClipboardUnicodeText(L"kept");
  ClickButton(Item(1229));
  EXPECT_EQ(GetClipboardUnicodeText(), L"kept");
}

// SetUp creates the folder but no log, so the file may already be absent; remove accepts that. The
// page must still open.
TEST_F(SystemInfoPageTest, MissingLogLeavesTheDetailedViewEmpty) {
  std::filesystem::remove(log_path);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetWindowTextW(Item(1230)), L"");
}

}  // namespace
