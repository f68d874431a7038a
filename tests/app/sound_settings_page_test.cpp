// The sound page: the rows' clamps and mute logic, the effective volumes it recomputes, what it
// stores on close and on reset, and the background-voice row that depends on "backvoice.pak".
#include "app/settings_dialog/sound_settings_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "platform/sound/audio_output.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace platform::win;

// Opens the page without a parent window and drives it through its controls, while the tests set
// and check the global volumes directly. A row's trackbar is followed by its number field, as in
// 1236 and 1237 for music, 1240 and 1241 for sound, 1244 and 1245 for voice. Mute buttons come
// just before the trackbar: 1231 for master, 1239 for sound, 1243 for voice.
class SoundPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    SetProgramFolder(home.path().wstring() + L"/");
    // Whether the background-voice archive exists is remembered after the first look, so the
    // answer has to be dropped once the program folder has changed.
    ResetBackVoiceCheckForTest();
    MasterVolume = 100;
    SoundVolume = 95;
    MusicVolume = 35;
    VoiceVolume = 100;
    BackVolume = 100;
    MasterMute = SoundMute = MusicMute = VoiceMute = BackMute = 0;
    VoicePower = 0;
    VoiceBoostFactor = 2.0f;
    // The effective levels are globals of their own and would otherwise still hold an earlier
    // test's results.
    ComputeEffectiveVolumes();
  }
  // Closing the page stores settings, so it has to happen here, while the temporary folder still
  // exists. IsWindow skips pages that the test has already closed. The message box handler may
  // refer to local variables of the test body and must not outlive the test.
  void TearDown() override {
    if (page && IsWindow(page)) DestroyWindow(page);
    SetMessageBoxHandler(nullptr);
    ResetBackVoiceCheckForTest();
  }

  Dialog* Open() {
    page = CreateDialogParamA(kSoundPageLayout, nullptr, &SoundPageProc, 0);
    return page;
  }
  DialogControl* Item(int id) { return GetDlgItem(page, id); }
  // Returns -1 for a name that is not stored, which cannot be mistaken for a volume or switch
  // value used in these tests.
  int Stored(const char* name) {
    int value = -1;
    return ReadSettingDword(kMainSettingsKey, name, &value) ? value : -1;
  }

  test_support::TempFolder home;
  Dialog* page = nullptr;
};

// Nothing is in the store here: the page fills its controls from the global variables.
TEST_F(SoundPageTest, RebuiltPageShowsTheStoredVariables) {
  MusicVolume = 60;
  VoiceMute = 1;
  VoicePower = 1;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(SendMessage(Item(1236), TBM_GETPOS, 0, 0), 60);
  EXPECT_EQ(GetDlgItemTextA(page, 1237), "60");
  EXPECT_EQ(GetDlgItemTextA(page, 1241), "95");
  EXPECT_EQ(IsDlgButtonChecked(page, 1243), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(Item(1244)));
  EXPECT_EQ(IsDlgButtonChecked(page, 1247), BST_CHECKED);
  EXPECT_EQ(SendMessage(Item(1232), TBM_GETRANGEMAX, 0, 0), 100);
}

TEST_F(SoundPageTest, MasterMuteSilencesEveryRowAndUnmuteRestoresEachRowsOwnMute) {
  SoundMute = 1;
  ASSERT_NE(Open(), nullptr);
  ClickButton(Item(1231));
  EXPECT_EQ(MasterMute, 1);
  for (int trackbar : {1232, 1236, 1240, 1244, 1252}) EXPECT_FALSE(IsWindowEnabled(Item(trackbar))) << trackbar;
  EXPECT_EQ(EffectiveMusicVolume, 0);
  EXPECT_EQ(EffectiveVoiceVolume, 0);

  ClickButton(Item(1231));
  EXPECT_EQ(MasterMute, 0);
  EXPECT_TRUE(IsWindowEnabled(Item(1236)));
  // Sound had its own mute before the master mute was pressed, so its row stays disabled and
  // silent when the master mute is lifted.
  EXPECT_FALSE(IsWindowEnabled(Item(1240)));
  EXPECT_EQ(EffectiveSoundVolume, 0);
  EXPECT_EQ(EffectiveVoiceVolume, ComputeVoiceVolume(100));
  EXPECT_GT(EffectiveVoiceVolume, 0);
}

TEST_F(SoundPageTest, NumberFieldClampsAndIgnoresText) {
  ASSERT_NE(Open(), nullptr);
  struct Case {
    const wchar_t* typed;
    int expected;
  } cases[] = {{L"250", 100}, {L"40", 40}, {L"abc", 40}, {L"", 40}, {L"0", 0}};
  // The order of the rows matters: "abc" and the empty text expect 40 because the row before left
  // that value, and the field is set back to it. The variable, the field and the trackbar must
  // agree after each edit.
  for (const Case& c : cases) {
    EditText(Item(1241), c.typed);
    EXPECT_EQ(SoundVolume, c.expected) << static_cast<const void*>(c.typed);
    EXPECT_EQ(GetDlgItemTextA(page, 1241), std::to_string(c.expected));
    EXPECT_EQ(SendMessage(Item(1240), TBM_GETPOS, 0, 0), c.expected);
  }
}

TEST_F(SoundPageTest, EffectiveSoundVolumeFollowsMasterTimesChannel) {
  ASSERT_NE(Open(), nullptr);
  EditText(Item(1233), L"50");
  EXPECT_EQ(MasterVolume, 50);
  // Master 50 and sound 95 make a gain of 0.5 * 0.95 = 0.475. log10(0.475) * 3320 is about
  // -1073.4, cut to -1073, so the level is 8927.
  EXPECT_EQ(EffectiveSoundVolume, GainToAttenuation(0.475) + 10000);
  EXPECT_EQ(EffectiveMusicVolume, static_cast<int>(0.5 * 0.35 * 10000));
}

TEST_F(SoundPageTest, PageStepOnTrackbarChangesVolume) {
  ASSERT_NE(Open(), nullptr);
  MoveTrackbar(Item(1244), 70, TB_PAGEUP);
  EXPECT_EQ(VoiceVolume, 70);
  EXPECT_EQ(GetDlgItemTextA(page, 1245), "70");
  EXPECT_EQ(EffectiveVoiceVolume, ComputeVoiceVolume(100));
  MoveTrackbar(Item(1244), 30, TB_THUMBTRACK);
  MoveTrackbar(Item(1244), 30, TB_THUMBPOSITION);
  EXPECT_EQ(VoiceVolume, 30);
}

TEST_F(SoundPageTest, CloseStoresOnlyChangedOrAlreadyStoredValues) {
  // Stores the default itself. The name then counts as stored, so closing the page must keep it,
  // while the untouched MasterVolume, which was never stored, stays absent.
  WriteSettingDword(95, kMainSettingsKey, "SoundVolume");
  ASSERT_NE(Open(), nullptr);
  EditText(Item(1237), L"50");
  ClickButton(Item(1239));
  DestroyWindow(page);
  EXPECT_EQ(Stored("MusicVolume"), 50);
  EXPECT_EQ(Stored("SoundMute"), 1);
  EXPECT_EQ(Stored("SoundVolume"), 95);  // kept up to date once stored
  EXPECT_EQ(Stored("MasterVolume"), -1);
  EXPECT_EQ(Stored("VoicePower"), -1);
}

TEST_F(SoundPageTest, ResetRestoresDefaultsAndLeavesNothingStored) {
  MusicVolume = 80;
  MasterMute = 1;
  VoicePower = 1;
  VoiceBoostFactor = 3.0f;
  WriteSettingDword(80, kMainSettingsKey, "MusicVolume");
  WriteSettingDword(1, kMainSettingsKey, "MasterMute");
  int asked = 0;
  int answer = IDNO;
  // The lambda captures answer by reference, so changing the variable between the clicks switches
  // the reply from "no" to "yes" without a new handler.
  SetMessageBoxHandler([&](HWND, const std::string&, const std::string&, UINT) {
    ++asked;
    return answer;
  });
  ASSERT_NE(Open(), nullptr);
  ClickButton(Item(1248));
  EXPECT_EQ(MusicVolume, 80);  // "no" changes nothing

  answer = IDYES;
  ClickButton(Item(1248));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(MusicVolume, 35);
  EXPECT_EQ(MasterMute, 0);
  EXPECT_EQ(VoicePower, 0);
  EXPECT_EQ(VoiceBoostFactor, 2.0f);
  EXPECT_EQ(GetDlgItemTextA(page, 1237), "35");
  EXPECT_TRUE(IsWindowEnabled(Item(1236)));
  EXPECT_EQ(EffectiveMusicVolume, ComputeMusicVolume(100));
  // Closing stores only values that differ from their default or are stored already. The reset has
  // to delete the stored names as well as restore the variables, or this close would write the
  // defaults back.
  DestroyWindow(page);
  EXPECT_EQ(Stored("MusicVolume"), -1);
  EXPECT_EQ(Stored("MasterMute"), -1);
}

TEST_F(SoundPageTest, BackVoiceRowHiddenAndRowsMovedWithoutItsArchive) {
  ASSERT_NE(Open(), nullptr);
  RECT music{};
  GetControlRect(Item(1236), &music);
  EXPECT_FALSE(IsWindowVisible(Item(1252)));
  EXPECT_FALSE(IsWindowVisible(Item(1250)));
  DestroyWindow(page);

  home.write("backvoice.pak", "PAK");
  // The first page has already looked for the archive and remembered that it was missing; without
  // this the new file would go unnoticed.
  ResetBackVoiceCheckForTest();
  ASSERT_NE(Open(), nullptr);
  RECT shown{};
  GetControlRect(Item(1236), &shown);
  EXPECT_TRUE(IsWindowVisible(Item(1252)));
  // Without the background-voice row, the music row stands 16 lower than with it.
  EXPECT_EQ(music.top - shown.top, 16);
}

// A mono 16-bit sound of four silent samples.
std::string SilentWav() {
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  auto u32 = [&](uint32_t v) { return u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16)); };
  // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk and 8 + 8 for
  // the data, 44 in all. One channel of 2-byte samples at 44100 Hz makes 88200 bytes a second, and
  // four samples take 8 bytes.
  return "RIFF" + u32(44) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16) +
         "data" + u32(8) + std::string(8, '\0');
}

std::vector<DSSound*> SoundsOfGroup(int group) {
  std::vector<DSSound*> found;
  // Held only while the list is walked. The returned pointers are used without it, so the tests
  // look at them before the next trackbar move and then fetch the list again.
  SoundLockGuard lock(g_SoundLock);
  for (DSSound* sound : g_DirectSound->sounds()) {
    if (sound->group == group) found.push_back(sound);
  }
  return found;
}

class SoundPageSampleTest : public SoundPageTest {
 protected:
  void SetUp() override {
    SoundPageTest::SetUp();
    home.write("sound/se076.wav", SilentWav());
    // The output kind is chosen before Initialize. TearDown goes the other way round: the page is
    // closed first, since closing it stops a dragged sample, then DirectSound is destroyed and the
    // system output put back.
    platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  }
  void TearDown() override {
    SoundPageTest::TearDown();
    DestroyDirectSound();
    platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  }
};

TEST_F(SoundPageSampleTest, DraggingPlaysTheLoopAtTheNewVolumeUntilReleased) {
  ASSERT_NE(Open(), nullptr);
  MoveTrackbar(Item(1240), 60, TB_PAGEUP);
  EXPECT_TRUE(SoundsOfGroup(1).empty());  // page steps play nothing

  MoveTrackbar(Item(1240), 50, TB_THUMBTRACK);
  auto playing = SoundsOfGroup(1);
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0]->channelVolume, 100);
  // The effective level is the attenuation plus 10000, so subtracting 10000 gives the sound's own
  // scale: at 50 the level is 9001 and the sound plays at -999.
  EXPECT_EQ(playing[0]->volume(), EffectiveSoundVolume - 10000);
  MoveTrackbar(Item(1240), 20, TB_THUMBTRACK);
  ASSERT_EQ(SoundsOfGroup(1).size(), 1u);  // the same loop goes on
  EXPECT_EQ(SoundsOfGroup(1)[0]->volume(), ComputeSoundVolume(100) - 10000);

  MoveTrackbar(Item(1240), 20, TB_THUMBPOSITION);
  EXPECT_TRUE(SoundsOfGroup(1).empty());
  EXPECT_EQ(SoundVolume, 20);
}

TEST_F(SoundPageSampleTest, ClosingThePageStopsADraggedSample) {
  ASSERT_NE(Open(), nullptr);
  // No TB_THUMBPOSITION follows, so the drag is still going on when the page closes, and closing
  // alone has to end the loop.
  MoveTrackbar(Item(1240), 50, TB_THUMBTRACK);
  ASSERT_EQ(SoundsOfGroup(1).size(), 1u);
  DestroyWindow(page);
  EXPECT_TRUE(SoundsOfGroup(1).empty());
}

}  // namespace
