/*
 * Checks how settings pass between the stored keys and the global variables that hold them, and
 * what is computed from those variables. Tests built on the fixture write values into a fresh
 * store, call a read function and compare the globals, or change the globals and look at what gets
 * written. The globals outlive each test, so the fixture resets them on both sides of every test.
 * The tests without the fixture cover colour conversion, attenuation, volume reductions and
 * version information, and use no stored values.
 */
#include "app/settings/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/system/machine_report.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"

namespace {

// Every test runs against an empty store in its own configuration folder, with every variable
// back at its default.
class SettingsTest : public ::testing::Test {
 protected:
  // The last argument, 1, makes setenv replace a value that is already set. With 0, an
  // XDG_CONFIG_HOME from the caller's environment would stay in force and the tests would read and
  // write settings there.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    ResetVariables();
  }
  void TearDown() override { ResetVariables(); }

  // Reading leaves a variable at its old value when nothing is stored for it, so a value left by
  // an earlier test or loop pass would look like a result. A variable whose default a new test
  // relies on has to be reset here too.
  static void ResetVariables() {
    TextSpeed = 8;
    MsgAutoInterval = 1000;
    MsgUseRuby = 1;
    BalloonTime = 500;
    Vsync = 1;
    MasterVolume = 100;
    SoundVolume = 95;
    MusicVolume = 35;
    VoiceVolume = 100;
    BackVolume = 100;
    MasterMute = SoundMute = MusicMute = VoiceMute = BackMute = 0;
    PauseInactive = 0;
    WndColorHSV = kDefaultWndColorHSV;
    WndColor = 0x99FFFFFF;
    WindowDisguiseType = FullScreenDisguiseType = 2;
    CaptureFormat = 3;
    ConnectNetwork = AutoUpdate = 0;
    ConnectNetworkStored = AutoUpdateStored = false;
    MessageFontStored = false;
    WindowRectStored = false;
    ScreenWidth = 1280;
    ScreenHeight = 720;
    D3D9On12 = 0;
    VoiceMale = VoiceFemale = 1;
    // The custom key table is kept once it has been read, so without this a later test would get
    // the keys of an earlier one.
    ResetCustomKeysForTest();
  }

  // Members are constructed before SetUp runs, so this one exists before setenv changes the
  // environment. Being declared before the folder, it is also destroyed after it.
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
};

TEST_F(SettingsTest, AbsentValuesKeepTheirDefaults) {
  ReadStartupSettings();
  ReadDisplaySettings();
  EXPECT_EQ(TextSpeed, 8);
  EXPECT_EQ(MsgAutoInterval, 1000);
  EXPECT_EQ(MsgUseRuby, 1);
  EXPECT_EQ(SoundVolume, 95);
  EXPECT_EQ(MusicVolume, 35);
  EXPECT_EQ(CaptureFormat, 3);
  EXPECT_EQ(BalloonTime, 500);
  EXPECT_EQ(WndColor, 0x99FFFFFFu);
  EXPECT_EQ(WndColorHSV.value, 255);
  EXPECT_EQ(WndColorHSV.alpha, 153);
  EXPECT_FALSE(ConnectNetworkStored);
  EXPECT_FALSE(AutoUpdateStored);
  EXPECT_FALSE(MessageFontStored);
  EXPECT_FALSE(WindowRectStored);
  EXPECT_EQ(ScreenWidth, 1280);
  EXPECT_EQ(Vsync, 1);
  // This default depends on the machine: 1 from 1 GiB (1073741824 bytes) of physical memory
  // upwards, else 0. The expected value is therefore computed here and not written as a constant.
  EXPECT_EQ(EnableImageCache, GetTotalPhysicalMemory() >= (uint64_t(1) << 30) ? 1 : 0);
}

// Two rules for values out of range show in the table. TextSpeed and WindowDisguiseType go to the
// nearest limit (40 becomes 12, -3 becomes 0, 9 becomes 3), while a channel volume outside 0 to
// 100 gives the default: 150 for SoundVolume ends as 95, not as 100.
TEST_F(SettingsTest, StoredValuesAreReadWithTheirClamps) {
  struct Case {
    const char* name;
    int stored;
    int* variable;
    int expected;
  };
  const Case cases[] = {
      {"TextSpeed", 5, &TextSpeed, 5},
      {"TextSpeed", 40, &TextSpeed, 12},
      {"TextSpeed", -3, &TextSpeed, 0},
      {"MsgAutoInterval", 2500, &MsgAutoInterval, 2500},
      {"SoundVolume", 150, &SoundVolume, 95},
      {"SoundVolume", 100, &SoundVolume, 100},
      {"SoundVolume", -1, &SoundVolume, 95},
      {"MusicVolume", 150, &MusicVolume, 35},
      {"MusicVolume", 0, &MusicVolume, 0},
      {"VoiceVolume", 101, &VoiceVolume, 100},
      {"BackVolume", 300, &BackVolume, 100},
      {"MasterVolume", 150, &MasterVolume, 150},  // not clamped
      {"PauseInactive", 1, &PauseInactive, 1},
      {"WindowDisguiseType", 9, &WindowDisguiseType, 3},
      {"FullScreenDisguiseType", 1, &FullScreenDisguiseType, 1},
      {"CaptureFormat", 1, &CaptureFormat, 1},
  };
  // The store is not emptied between passes, so names from earlier rows are read again each time.
  // That does no harm because a pass checks only its own variable, and rows with the same name
  // overwrite each other's value.
  for (const Case& c : cases) {
    ResetVariables();
    // A failed write has to stop the test: rows such as VoiceVolume 101, which expect the default,
    // would otherwise pass with nothing stored.
    ASSERT_TRUE(WriteSettingDword(c.stored, kMainSettingsKey, c.name));
    ReadStartupSettings();
    EXPECT_EQ(*c.variable, c.expected) << c.name << " = " << c.stored;
  }
}

TEST_F(SettingsTest, DisplayValuesAreReadFromTheMainKey) {
  WriteSettingDword(1920, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(1080, kMainSettingsKey, "ScreenHeight");
  WriteSettingDword(0, kMainSettingsKey, "Vsync");
  ReadDisplaySettings();
  EXPECT_EQ(ScreenWidth, 1920);
  EXPECT_EQ(ScreenHeight, 1080);
  EXPECT_EQ(Vsync, 0);
}

// Eight bytes are stored under a name whose variable is a four-byte int. Copying them all would
// write past TextSpeed, and taking the first four would give 1 on a little-endian machine. The
// expected 8 shows that the value is refused as a whole.
TEST_F(SettingsTest, OversizedIntegerValueNeverOverrunsItsVariable) {
  const uint8_t bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  ASSERT_TRUE(WriteSettingBinary(bytes, sizeof bytes, kMainSettingsKey, "TextSpeed"));
  ReadStartupSettings();
  EXPECT_EQ(TextSpeed, 8);
}

TEST_F(SettingsTest, WindowColourPrefersAnExactSixteenByteHsvRecord) {
  // Red at full alpha as HSV.
  const WndColorHsvRecord red = {0, 255, 255, 255};
  WriteSettingBinary(&red, sizeof red, kMainSettingsKey, "WndColorHSV");
  // Both forms are stored with different colours, so the result tells which one was used. Hue 0 at
  // full saturation, value and alpha is 0xFFFF0000, with alpha in the top byte and red below it.
  WriteSettingDword(0x80102030, kMainSettingsKey, "WndColor");
  ReadStartupSettings();
  EXPECT_EQ(WndColor, 0xFFFF0000u);
  EXPECT_EQ(WndColorHSV.hue, 0);
  EXPECT_EQ(WndColorHSV.saturation, 255);
}

TEST_F(SettingsTest, DamagedHsvRecordWrapsAroundWithoutOverflowing) {
  // Products past 32 bits: under the sanitizers an overflow here would end the test.
  const WndColorHsvRecord damaged[] = {
      {59, 0x40000001, 3, 0x12},
      {INT_MAX, INT_MAX, INT_MAX, -1},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {-61, 300, 70000, 7},
  };
  for (const WndColorHsvRecord& record : damaged) {
    WriteSettingBinary(&record, sizeof record, kMainSettingsKey, "WndColorHSV");
    ReadStartupSettings();
    EXPECT_EQ(WndColor, HsvToArgb(record));
    // Only the low byte of the stored alpha reaches the colour: -1 gives 0xFF and INT_MIN gives 0.
    EXPECT_EQ(WndColor >> 24, static_cast<uint32_t>(record.alpha) & 0xFF);
  }
  // The first one as the 32-bit arithmetic gives it: sector 0, red = value.
  const int32_t p = static_cast<int32_t>(3u * static_cast<uint32_t>(255 - 0x40000001)) / 255;
  // The products are formed in uint32_t, where wrapping is defined, and go back to int32_t before
  // the signed division. For p, 255 - 0x40000001 is -1073741570; times 3 it wraps to 1073742586,
  // and divided by 255 that is 4210755, low byte 0x43. For t, 15300 is 255 * 60 and the same steps
  // give 70182, low byte 0x26. The expected colour is therefore 0x12032643.
  const int32_t t = static_cast<int32_t>(3u * static_cast<uint32_t>(15300 - 0x40000001)) / 15300;
  EXPECT_EQ(HsvToArgb(damaged[0]), 0x12000000u | 3u << 16 | (static_cast<uint32_t>(t) & 0xFF) << 8 |
                                       (static_cast<uint32_t>(p) & 0xFF));
}

TEST_F(SettingsTest, TwelveByteHsvRecordIsIgnoredAndWndColorIsUsed) {
  // Three of the four fields, so the record is 12 bytes long and has no alpha. It describes the
  // same green as WndColor below; the alpha of 0x80, which differs from the default 153, shows
  // that WndColorHSV was rebuilt from WndColor.
  const int32_t shortRecord[3] = {120, 255, 255};
  WriteSettingBinary(shortRecord, sizeof shortRecord, kMainSettingsKey, "WndColorHSV");
  WriteSettingDword(static_cast<int>(0x8000FF00u), kMainSettingsKey, "WndColor");
  ReadStartupSettings();
  EXPECT_EQ(WndColor, 0x8000FF00u);
  EXPECT_EQ(WndColorHSV.hue, 120);
  EXPECT_EQ(WndColorHSV.saturation, 255);
  EXPECT_EQ(WndColorHSV.value, 255);
  EXPECT_EQ(WndColorHSV.alpha, 0x80);
}

TEST(ArgbToHsv, HueSectorsAndTies) {
  struct Case {
    uint32_t argb;
    WndColorHsvRecord hsv;
  };
  // Value is the largest channel, and grey tones, where the largest and smallest are equal, have
  // hue and saturation 0, which avoids a division by zero. Magenta shows the wrap: 60 * (0 - 255)
  // / 255 = -60, and adding 360 gives 300.
  const Case cases[] = {
      {0x99FFFFFF, {0, 0, 255, 153}},       // the default colour
      {0xFF000000, {0, 0, 0, 255}},         // black: max = min = 0
      {0xFFFF0000, {0, 255, 255, 255}},     // red
      {0xFF00FF00, {120, 255, 255, 255}},   // green
      {0xFF0000FF, {240, 255, 255, 255}},   // blue
      {0xFFFF00FF, {300, 255, 255, 255}},   // magenta: red is the maximum, negative hue + 360
      {0xFFFFFF00, {60, 255, 255, 255}},    // yellow: the tie goes to red
      {0x10804020, {20, 191, 128, 16}},     // 60 * (64 - 32) / 96 = 20; 96 * 255 / 128 = 191
  };
  for (const Case& c : cases) {
    const WndColorHsvRecord hsv = ArgbToHsv(c.argb);
    EXPECT_EQ(hsv.hue, c.hsv.hue) << std::hex << c.argb;
    EXPECT_EQ(hsv.saturation, c.hsv.saturation) << std::hex << c.argb;
    EXPECT_EQ(hsv.value, c.hsv.value) << std::hex << c.argb;
    EXPECT_EQ(hsv.alpha, c.hsv.alpha) << std::hex << c.argb;
  }
}

// The Stored flags tell a stored 0 from a value that was never stored, which the variable alone
// cannot do. The second read finds ConnectNetwork still at 1, so the 0 in AutoUpdate proves that
// its own stored value beats the inherited one.
TEST_F(SettingsTest, NetworkConsentAndAutoUpdateRememberWhetherTheyWereStored) {
  WriteSettingDword(1, kMainSettingsKey, "ConnectNetwork");
  ReadStartupSettings();
  EXPECT_TRUE(ConnectNetworkStored);
  EXPECT_EQ(ConnectNetwork, 1);
  EXPECT_FALSE(AutoUpdateStored);
  EXPECT_EQ(AutoUpdate, 1);  // takes the consent's value when absent

  WriteSettingDword(0, kMainSettingsKey, "AutoUpdate");
  ReadStartupSettings();
  EXPECT_TRUE(AutoUpdateStored);
  EXPECT_EQ(AutoUpdate, 0);
}

TEST_F(SettingsTest, BinaryRecordsAreUsedOnlyAtTheirExactSize) {
  uint8_t font[kMessageFontSize];
  // Neighbouring bytes differ and the first is not zero, so a shifted copy or an untouched, zeroed
  // buffer cannot pass the memcmp below.
  for (uint32_t i = 0; i < sizeof font; ++i) font[i] = uint8_t(i + 1);
  WriteSettingBinary(font, 59, kMainSettingsKey, "MessageFont");
  ReadStartupSettings();
  EXPECT_FALSE(MessageFontStored);

  WriteSettingBinary(font, sizeof font, kMainSettingsKey, "MessageFont");
  const WindowRectRecord rect = {10, 20, 1290, 760};
  WriteSettingBinary(&rect, sizeof rect, kMainSettingsKey, "WindowRect");
  ReadStartupSettings();
  EXPECT_TRUE(MessageFontStored);
  EXPECT_EQ(std::memcmp(MessageFont, font, sizeof font), 0);
  EXPECT_TRUE(WindowRectStored);
  EXPECT_EQ(WindowRect.left, 10);
  EXPECT_EQ(WindowRect.top, 20);
}

// The result is -1 when nothing needed writing and 1 after a write. The write is skipped only if
// the value equals the default and the name is not stored. If a stored name were skipped as well,
// going back from 1 to the default 3 would leave the 1 in the store, and the next read would bring
// it back.
TEST_F(SettingsTest, WriteUnlessDefaultWritesNothingForADefaultThatIsNotStored) {
  EXPECT_EQ(WriteSettingUnlessDefault(3, 3, kMainSettingsKey, "CaptureFormat"), -1);
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "CaptureFormat"));

  EXPECT_EQ(WriteSettingUnlessDefault(1, 3, kMainSettingsKey, "CaptureFormat"), 1);
  EXPECT_TRUE(SettingExists(kMainSettingsKey, "CaptureFormat"));
  // Once stored, the default is written too.
  EXPECT_EQ(WriteSettingUnlessDefault(3, 3, kMainSettingsKey, "CaptureFormat"), 1);
  int value = 0;
  EXPECT_TRUE(ReadSettingDword(kMainSettingsKey, "CaptureFormat", &value));
  EXPECT_EQ(value, 3);
}

TEST_F(SettingsTest, WndColorHsvIsWrittenOnlyWhenChangedOrAlreadyStored) {
  EXPECT_EQ(WriteWndColorHSV(), -1);
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "WndColorHSV"));
  WndColorHSV = {120, 10, 20, 30};
  EXPECT_EQ(WriteWndColorHSV(), 1);
  WndColorHsvRecord stored{};
  uint32_t got = 0;
  EXPECT_TRUE(ReadSettingBinary(kMainSettingsKey, "WndColorHSV", &stored, sizeof stored, &got));
  EXPECT_EQ(got, 16u);
  EXPECT_EQ(stored.hue, 120);
  EXPECT_EQ(stored.alpha, 30);
  // Back at the default, but a record exists by now, so it has to be overwritten; otherwise {120,
  // 10, 20, 30} would return at the next read.
  WndColorHSV = kDefaultWndColorHSV;
  EXPECT_EQ(WriteWndColorHSV(), 1);
}

// Covers a key that was never created, a missing value and a stored one. Callers can therefore
// delete without asking first whether the setting exists.
TEST_F(SettingsTest, DeleteSettingTreatsMissingKeysAndValuesAsSuccess) {
  EXPECT_TRUE(DeleteSetting(SettingsRoot::User, L"nosuchkey", "Anything"));
  EXPECT_TRUE(DeleteSetting(SettingsRoot::User, kMainSettingsKey, "Missing"));
  WriteSettingDword(7, kMainSettingsKey, "RefreshRate");
  EXPECT_TRUE(DeleteSetting(SettingsRoot::User, kMainSettingsKey, "RefreshRate"));
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "RefreshRate"));
}

TEST_F(SettingsTest, CustomKeysAreReadOnceAndRetriedWhileAbsent) {
  EXPECT_EQ(GetCustomKey(1), 0u);
  uint32_t keys[12];
  // Entry i holds 0x41 + i, so each index has its own key: 1 gives 0x42 and 11 gives 0x4C. A
  // result of 0 means no key, whether the table is absent or the index lies outside 0 to 11.
  for (int i = 0; i < 12; ++i) keys[i] = 0x41 + i;
  WriteSettingBinary(keys, sizeof keys, kCustomSettingsKey, "KeyCustom");
  // Absent before: this call reads the registry again and now finds it.
  EXPECT_EQ(GetCustomKey(1), 0x42u);
  EXPECT_EQ(GetCustomKey(11), 0x4Cu);
  // Once read, later changes are not seen.
  keys[1] = 0x99;
  WriteSettingBinary(keys, sizeof keys, kCustomSettingsKey, "KeyCustom");
  EXPECT_EQ(GetCustomKey(1), 0x42u);
  EXPECT_EQ(GetCustomKey(12), 0u);  // outside the table
  EXPECT_EQ(GetCustomKey(-1), 0u);
}

TEST_F(SettingsTest, AMissingCustomKeyTableIsRememberedUntilTheSettingsChange) {
  EXPECT_EQ(GetCustomKey(4), 0u);
  {
    // Asked every frame: no second read of the settings while nothing changed.
    const test_support::AllocationCount allocations;
    // The call above already did the one real lookup. Reading the settings would allocate memory,
    // so a count of 0 after ten calls means that the remembered miss answered them.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetCustomKey(4), 0u);
    EXPECT_EQ(allocations.count(), 0);
  }
  // A write elsewhere may cause a new lookup, but the answer must stay 0. That miss is remembered
  // in turn, and the write of the table itself must end it, or the new key would never be found.
  WriteSettingDword(1, kMainSettingsKey, "Unrelated");
  EXPECT_EQ(GetCustomKey(4), 0u);
  uint32_t keys[12] = {};
  keys[4] = 0x20;
  WriteSettingBinary(keys, sizeof keys, kCustomSettingsKey, "KeyCustom");
  EXPECT_EQ(GetCustomKey(4), 0x20u);
}

TEST_F(SettingsTest, VoiceGroupSwitchesAreRead) {
  WriteSettingDword(0, kVoiceSettingsKey, "female");
  ReadVoiceSettings();
  EXPECT_EQ(VoiceMale, 1);
  EXPECT_EQ(VoiceFemale, 0);
}

// Nothing is written between the two calls, so the argument alone turns the result and the
// variable from 1 to 0.
TEST_F(SettingsTest, D3D9On12IsForcedOffWithoutTheSystemEntry) {
  WriteSettingDword(1, kMainSettingsKey, "D3D9On12");
  EXPECT_TRUE(ReadD3D9On12Setting(true));
  EXPECT_EQ(D3D9On12, 1);
  EXPECT_FALSE(ReadD3D9On12Setting(false));
  EXPECT_EQ(D3D9On12, 0);
}

// Each level comes from master times channel, both as fractions. In the first row music is 1.0 *
// 0.35 * 10000 = 3500, while sound is log10(0.95) * 3320 = -73.96, cut to -73 and shifted to 9927.
// A gain of 0 gives -10000, hence level 0, the same as mute.
TEST_F(SettingsTest, EffectiveVolumes) {
  struct Case {
    int master, sound, music, voice, back;
    int masterMute, soundMute;
    int musicLevel, soundLevel, voiceLevel, backLevel;
  };
  // Levels: music linear (gain x 10000), others DirectSound attenuation + 10000.
  const Case cases[] = {
      {100, 95, 35, 100, 100, 0, 0, 3500, 10000 - 73, 10000, 10000},
      {150, 100, 100, 100, 100, 0, 0, 10000, 10000, 10000, 10000},  // clamped to gain 1
      {100, 50, 50, 10, 1, 0, 0, 5000, 10000 - 999, 10000 - 3320, 10000 - 6640},
      {0, 95, 35, 100, 100, 0, 0, 0, 0, 0, 0},
      {100, 95, 35, 100, 100, 1, 0, 0, 0, 0, 0},  // master mute silences everything
      {100, 95, 35, 100, 100, 0, 1, 3500, 0, 10000, 10000},
  };
  for (const Case& c : cases) {
    MasterVolume = c.master;
    SoundVolume = c.sound;
    MusicVolume = c.music;
    VoiceVolume = c.voice;
    BackVolume = c.back;
    MasterMute = c.masterMute;
    SoundMute = c.soundMute;
    ComputeEffectiveVolumes();
    EXPECT_EQ(EffectiveMusicVolume, c.musicLevel) << c.master << " " << c.music;
    EXPECT_EQ(EffectiveSoundVolume, c.soundLevel) << c.master << " " << c.sound;
    EXPECT_EQ(EffectiveVoiceVolume, c.voiceLevel);
    EXPECT_EQ(EffectiveVoiceVolumeBase, c.voiceLevel);
    EXPECT_EQ(EffectiveBackVolume, c.backLevel);
  }
}

TEST(GainToAttenuation, EndsAndTruncation) {
  EXPECT_EQ(GainToAttenuation(0.0), -10000);
  EXPECT_EQ(GainToAttenuation(-0.5), -10000);
  // NaN fails every ordered comparison, so a plain test for gain <= 0 would let it through to the
  // logarithm; it has to end as silence.
  EXPECT_EQ(GainToAttenuation(std::numeric_limits<double>::quiet_NaN()), -10000);
  EXPECT_EQ(GainToAttenuation(1.0), 0);
  EXPECT_EQ(GainToAttenuation(2.0), 0);
  EXPECT_EQ(GainToAttenuation(0.5), -999);  // log10(0.5) x 3320 = -999.4, truncated
  // log10(1e-9) * 3320 is -29880, which is held at the lower limit.
  EXPECT_EQ(GainToAttenuation(1e-9), -10000);
}

// Active reductions form one list for the whole process, and each factor is the smallest gain
// among the entries flagged for it, or 1 when there are none. The test expects an empty list at
// its start and removes whatever it adds, as a leftover entry would lower the factors for later
// tests.
TEST(VolumeReduction, MinimaPerFlagAndRemoval) {
  EXPECT_EQ(GetMusicReductionFactor(), 1.0);
  EXPECT_EQ(GetOtherReductionFactor(), 1.0);
  EXPECT_EQ(AddVolumeReduction(std::nan(""), true, true), -1);

  const int a = AddVolumeReduction(0.5, true, false);
  const int b = AddVolumeReduction(0.25, false, true);
  const int c = AddVolumeReduction(-3.0, true, false);  // clamped to 0
  EXPECT_NE(a, -1);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(GetMusicReductionFactor(), 0.0);
  EXPECT_EQ(GetOtherReductionFactor(), 0.25);
  // With the 0 gone, the minimum for music falls back to the 0.5 of the first entry; the 0.25
  // counts only for the other sounds.
  RemoveVolumeReduction(c);
  EXPECT_EQ(GetMusicReductionFactor(), 0.5);
  RemoveVolumeReduction(a);
  RemoveVolumeReduction(b);
  RemoveVolumeReduction(12345);  // unknown handles are ignored
  EXPECT_EQ(GetMusicReductionFactor(), 1.0);
  EXPECT_EQ(GetOtherReductionFactor(), 1.0);

  const int big = AddVolumeReduction(7.0, true, true);  // clamped to 1
  EXPECT_EQ(GetMusicReductionFactor(), 1.0);
  RemoveVolumeReduction(big);
}

TEST(VersionInformation, NamesOfTheExecutable) {
  const std::wstring path = GetModulePathW();
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(path.front(), L'/');
  EXPECT_NE(path.find(GetModuleBaseName()), std::wstring::npos);
  EXPECT_STREQ(GetCompanyName(), "Ostrelan");
  EXPECT_STRNE(GetFileDescription(), "");
  EXPECT_EQ(GetVersionString(L"NoSuchEntry"), L"");
  // Has to be an ASSERT, because the pointer is dereferenced below.
  ASSERT_NE(GetExeFileVersion(), nullptr);
  const AboutInfo& about = GetAboutInfo();
  // The major number is the high 16 bits of productVersionMS: 0x00020005 would give 2.
  EXPECT_EQ(about.major, int(GetExeFileVersion()->productVersionMS >> 16));
  EXPECT_FALSE(about.copyright.empty());
}

}  // namespace
