/*
 * Holds the settings as global variables, fills them from the registry layer and derives volumes,
 * version texts and device switches from them. The initial values are the defaults: a reader that
 * finds nothing usable leaves its variable alone, so the default survives. ReadStartupSettings
 * ends by computing the effective volumes, and code that later changes a volume or mute variable
 * has to call ComputeEffectiveVolumes again. Reduction requests and custom keys keep their own
 * state behind their own locks.
 */
#include "app/settings/settings.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "app/system/machine_report.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/registry/registry.h"
#include "vlib/log.h"
#include "vlib/registry_settings.h"

// ---- the variables, with their defaults -----------------------------------------------------------

int D3D9On12 = 0;
int MsgSkipUnseen = 0;
int MsgSkipLowCancel = 0;
int TextSpeed = 8;
int MsgAutoInterval = 1000;
int MsgAutoUnit = 60;
int MsgAutoNoVoiceToSkip = 0;
int MsgUseRuby = 1;
int MsgAlreadyColor = 0;
int MsgBtnAutoHide = 0;
int VoiceSkip = 0;
int MasterVolume = 100;
int SoundVolume = 95;
int MusicVolume = 35;
int VoiceVolume = 100;
int BackVolume = 100;
int MasterMute = 0;
int SoundMute = 0;
int MusicMute = 0;
int VoiceMute = 0;
int BackMute = 0;
int VoicePower = 0;
int AdvEffectEnable = 1;
int EnableImageCache = 1;
int LimitDifferenceCG = 0;
int PauseInactive = 0;
int MipMap = 1;
int DwmComposition = 1;
int MovieSkip = 0;
int EvrMode2 = 0;
int HSceneSkip = 1;
int ShadowEnable = 1;
int GlareEnable = 1;
int BumpEnable = 1;
int ReflectLevel = 1;
// This and WndColor are two forms of one colour; ReadWindowColour sets them together.
WndColorHsvRecord WndColorHSV = kDefaultWndColorHSV;
uint32_t WndColor = 0x99FFFFFF;
int BalloonEnable = 1;
int BalloonTime = 500;
int CursorAutoMove = 1;
int CursorSpeed = 4;
int CursorImage = 2;
int WindowDisguiseType = 2;
int FullScreenDisguiseType = 2;
int CaptureFormat = 3;
int BtlSkipEnable = 0;
int BtlTextVisible = 1;
int BtlReopen = 1;
int BtlExclamation = 1;
int BtlSortMode = 2;
int ConnectNetwork = 0;
// Tells a stored value from the default, which the number alone cannot show.
bool ConnectNetworkStored = false;
int AutoUpdate = 0;
bool AutoUpdateStored = false;
uint8_t MessageFont[kMessageFontSize] = {};
bool MessageFontStored = false;
int TextureFilterMin = 1;
int TextureFilterMag = 1;
WindowRectRecord WindowRect = {};
bool WindowRectStored = false;

int DevType = 1;
int Fullscreen = 0;
int Vsync = 1;
int HWCursor = 1;
int ShaderEnable = 1;
int WheelEnable = 1;
int DrawMode = 0;
int RefreshRate = 0;
int DisplayAdapter = 0;
int ScreenWidth = 1280;
int ScreenHeight = 720;
int FieldReduce = 0;
int CharReduce = 0;
// 0 means no choice; LoadPresentSettings then takes D24S8.
int DepthFormat = 0;
int Fullcolor = 1;

int StaffSkip = 0;

int VoiceMale = 1;
int VoiceFemale = 1;

// These run from 0 to 10000 on two different scales: music is linear in the gain, the others are a
// logarithmic attenuation moved up by 10000. With a gain of 0.5 music gets 5000 and sound 9001.
int EffectiveMusicVolume = 0;
int EffectiveSoundVolume = 0;
int EffectiveVoiceVolume = 0;
int EffectiveVoiceVolumeBase = 0;
int EffectiveBackVolume = 0;

namespace {

// 1 GiB of physical memory, from which the image cache is on by default.
constexpr uint64_t kImageCacheMemory = uint64_t(1) << 30;

// ---- registry access --------------------------------------------------------------------------------

bool ReadValue(SettingsRoot root, const wchar_t* subKey, const char* name, void* data, uint32_t size,
               uint32_t* bytesRead) {
  return ReadSetting(subKey, static_cast<int>(root), name, data, size, bytesRead);
}

bool WriteValue(SettingsRoot root, const wchar_t* subKey, const char* name, uint32_t type,
                const void* data, uint32_t size) {
  return WriteSetting(subKey, static_cast<int>(root), name, type, data, size);
}

// ---- the readers' building blocks ----------------------------------------------------------------------

void ReadMain(const char* name, int* value) { ReadSettingDword(kMainSettingsKey, name, value); }

// The limits are applied even when nothing was read, so the variable is in range afterwards in
// either case. With 0 and 12, a stored 40 becomes 12 and -3 becomes 0.
void ReadMainClamped(const char* name, int* value, int low, int high) {
  ReadMain(name, value);
  if (*value < low) *value = low;
  if (*value > high) *value = high;
}

// The volume values are unsigned on disk: anything above 100 (a negative number included) is
// replaced, not clamped.
void ReadVolume(const char* name, int* value, int replacement) {
  ReadMain(name, value);
  // A stored -1 is 4294967295 here and gives way to the replacement, while 100 itself is kept.
  if (static_cast<uint32_t>(*value) > 100) *value = replacement;
}

// The HSV record wins when it has its full size; otherwise the packed colour is read and the
// record is derived from it.
void ReadWindowColour() {
  WndColorHsvRecord record{};
  uint32_t got = 0;
  if (ReadSettingBinary(kMainSettingsKey, "WndColorHSV", &record, sizeof record, &got) &&
      got == sizeof record) {
    WndColorHSV = record;
    WndColor = HsvToArgb(record);
    return;
  }
  // Starts from the present colour, so a missing "WndColor" leaves it unchanged and the HSV form
  // is still brought into line.
  int colour = static_cast<int>(WndColor);
  ReadMain("WndColor", &colour);
  WndColor = static_cast<uint32_t>(colour);
  WndColorHSV = ArgbToHsv(WndColor);
}

// A channel's gain for a sound of `percent`: channel x master x percent / 1,000,000 in [0, 1],
// 0 when muted.
double ChannelGain(int channel, int channelMute, int percent) {
  if (MasterMute != 0 || channelMute != 0) return 0.0;
  // A channel at 95 with master and percent at 100 gives 950000 / 1000000 = 0.95.
  const double gain = double(channel) * double(MasterVolume) * double(percent) / 1000000.0;
  // MasterVolume is read without a range check, so the product can be negative or above 1 and is
  // brought back here.
  if (!(gain > 0.0)) return 0.0;
  return gain > 1.0 ? 1.0 : gain;
}

// ---- reduction requests --------------------------------------------------------------------------------

struct ReductionRequest {
  // Already within 0 to 1 when stored; AddVolumeReduction sees to that.
  double factor;
  bool music;
  bool others;
};

// The open requests to lower the volume, with the lowest factor for music and for everything else
// kept ready for the getters. Factors do not multiply: 0.5 and 0.3 together give 0.3, and removing
// the 0.3 brings back 0.5.
struct ReductionRequests {
  std::mutex lock;
  std::map<int, ReductionRequest> requests;
  int nextHandle = 0;
  double musicMinimum = 1.0;
  double otherMinimum = 1.0;

  // Call with `lock` held. Both minimums restart at 1.0, which is therefore the answer when no
  // request applies.
  void recompute() {
    musicMinimum = 1.0;
    otherMinimum = 1.0;
    for (const auto& [handle, request] : requests) {
      if (request.music && request.factor < musicMinimum) musicMinimum = request.factor;
      if (request.others && request.factor < otherMinimum) otherMinimum = request.factor;
    }
  }
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
ReductionRequests& Reductions() {
  static ReductionRequests reductions;
  return reductions;
}

// ---- custom keys ---------------------------------------------------------------------------------------

constexpr int kCustomKeyCount = 12;
// Guards the cached keys, the flag and the generation below.
std::mutex customKeyLock;
bool customKeysRead = false;
uint32_t customKeys[kCustomKeyCount] = {};
// The settings generation at which "KeyCustom" was last found missing: the keys are asked for
// every frame, and the settings are not read again until they change.
uint64_t customKeysMissingAt = 0;

// ---- version information ----------------------------------------------------------------------------------

struct VersionStrings {
  uint16_t language;
  uint16_t codePage;
  const wchar_t* fileDescription;
  const wchar_t* productName;
  const wchar_t* companyName;
  const wchar_t* legalCopyright;
};

// The executable's version resource: one Japanese (code page 932) translation.
constexpr VersionStrings kVersionTranslations[] = {
    {0x0411, 0x03A4, L"marrowen", L"marrowen", L"Ostrelan", L"Copyright (C) Ostrelan"},
};
constexpr FixedFileVersion kFileVersion = {0x00010000, 0x00000000, 0x00010000, 0x00000000};

// Gives a pointer into the constant table, or null for a null or unknown key, so callers need not
// free anything.
const wchar_t* VersionEntry(const VersionStrings& strings, const wchar_t* key) {
  if (key == nullptr) return nullptr;
  if (std::wcscmp(key, L"FileDescription") == 0) return strings.fileDescription;
  if (std::wcscmp(key, L"ProductName") == 0) return strings.productName;
  if (std::wcscmp(key, L"CompanyName") == 0) return strings.companyName;
  if (std::wcscmp(key, L"LegalCopyright") == 0) return strings.legalCopyright;
  return nullptr;
}

std::string ToAnsi(const std::wstring& text) {
  std::string out;
  // A failed conversion gives an empty text rather than a partly converted one.
  if (!platform::codepage::from_wide(text, platform::codepage::kAnsi, out)) out.clear();
  return out;
}

// The entry converted to code page 932, or the module's base name when it is empty.
std::string EntryOrBaseName(const wchar_t* key) {
  std::wstring value = GetVersionString(key);
  if (value.empty()) value = GetModuleBaseName();
  return ToAnsi(value);
}

}  // namespace

// ---- helpers ----------------------------------------------------------------------------------------------

bool ReadSettingDword(const wchar_t* subKey, const char* name, int* value) {
  // Read at most the variable's four bytes, whatever size the stored value claims.
  uint32_t data = 0;
  uint32_t got = 0;
  // The value must be exactly four bytes. On failure `*value` is not written, and the defaults of
  // all the readers depend on that.
  if (!ReadValue(SettingsRoot::User, subKey, name, &data, sizeof data, &got) || got != sizeof data) {
    return false;
  }
  *value = static_cast<int>(data);
  return true;
}

// The count is set to 0 on failure, but a shorter value still counts as success. Callers that need
// a whole record must compare the count with its size, as the readers below do.
bool ReadSettingBinary(const wchar_t* subKey, const char* name, void* data, uint32_t size,
                       uint32_t* bytesRead) {
  uint32_t got = 0;
  const bool ok = ReadValue(SettingsRoot::User, subKey, name, data, size, &got);
  if (bytesRead) *bytesRead = ok ? got : 0;
  return ok;
}

bool SettingExists(const wchar_t* subKey, const char* name) {
  return SettingValueExists(subKey, static_cast<int>(SettingsRoot::User), name);
}

bool WriteSettingDword(int value, const wchar_t* subKey, const char* name) {
  const uint32_t data = static_cast<uint32_t>(value);
  return WriteValue(SettingsRoot::User, subKey, name, REG_DWORD, &data, sizeof data);
}

bool WriteSettingBinary(const void* data, uint32_t size, const wchar_t* subKey, const char* name) {
  return WriteValue(SettingsRoot::User, subKey, name, REG_BINARY, data, size);
}

// Returns 1 when written, 0 when the write failed and -1 when there was nothing to write. A
// default is skipped only if no value is stored; an older stored number must be overwritten, or it
// would come back at the next read.
int WriteSettingUnlessDefault(int value, int defaultValue, const wchar_t* subKey, const char* name) {
  if (value == defaultValue && !SettingExists(subKey, name)) return -1;
  return WriteSettingDword(value, subKey, name) ? 1 : 0;
}

// The same results and the same rule as WriteSettingUnlessDefault, with the colour compared field
// by field.
int WriteWndColorHSV() {
  const WndColorHsvRecord& d = kDefaultWndColorHSV;
  const WndColorHsvRecord& v = WndColorHSV;
  const bool isDefault = v.hue == d.hue && v.saturation == d.saturation && v.value == d.value &&
                         v.alpha == d.alpha;
  if (isDefault && !SettingExists(kMainSettingsKey, "WndColorHSV")) return -1;
  return WriteSettingBinary(&WndColorHSV, sizeof WndColorHSV, kMainSettingsKey, "WndColorHSV") ? 1 : 0;
}

bool DeleteSetting(SettingsRoot root, const wchar_t* subKey, const char* name) {
  return DeleteSettingValue(subKey, static_cast<int>(root), name);
}

// Answers from a table that is read at the first call that finds "KeyCustom". An index outside 0
// to 11 gives 0, as does a missing value.
uint32_t GetCustomKey(int index) {
  if (index < 0 || index >= kCustomKeyCount) return 0;
  std::lock_guard<std::mutex> guard(customKeyLock);
  if (!customKeysRead) {
    // 0 stands for no recorded miss. While the generation equals the recorded one, nothing has
    // changed since the failed read, so the registry is left alone.
    if (customKeysMissingAt != 0 && customKeysMissingAt == platform::registry::settings_generation()) return 0;
    // The read goes into a zeroed local table, so a failure does not disturb the cached keys and a
    // short value leaves its remaining keys at 0.
    uint32_t keys[kCustomKeyCount] = {};
    uint32_t got = 0;
    if (!ReadValue(SettingsRoot::User, kCustomSettingsKey, "KeyCustom", keys, sizeof keys, &got)) {
      customKeysMissingAt = platform::registry::settings_generation();
      return 0;  // the built-in table: no key
    }
    std::memcpy(customKeys, keys, sizeof keys);
    // From here on the cached table is served, and later changes to the stored value are not
    // picked up.
    customKeysRead = true;
  }
  return customKeys[index];
}

void ResetCustomKeysForTest() {
  std::lock_guard<std::mutex> guard(customKeyLock);
  customKeysRead = false;
  // The recorded miss is cleared too, otherwise the next call could return 0 without reading.
  customKeysMissingAt = 0;
  std::memset(customKeys, 0, sizeof customKeys);
}

// ---- readers ------------------------------------------------------------------------------------------------

WndColorHsvRecord ArgbToHsv(uint32_t argb) {
  // Unpacks the four bytes, alpha in the highest. The value part is the largest channel, and the
  // hue is measured from the channel that holds it: red at 0, green at 120, blue at 240.
  const int alpha = int(argb >> 24 & 0xFF);
  const int red = int(argb >> 16 & 0xFF);
  const int green = int(argb >> 8 & 0xFF);
  const int blue = int(argb & 0xFF);
  const int maximum = std::max(red, std::max(green, blue));
  const int minimum = std::min(red, std::min(green, blue));
  WndColorHsvRecord hsv{0, 0, maximum, alpha};
  // Greys, black included, stop here with hue and saturation 0; going on would divide by a zero
  // difference.
  if (maximum == minimum) return hsv;
  const int d = maximum - minimum;
  if (red == maximum) {
    hsv.hue = 60 * (green - blue) / d;
  } else if (green == maximum) {
    hsv.hue = 60 * (blue - red) / d + 120;
  } else {
    // For red 0, green 128, blue 255 this is 60 * -128 / 255 = -30, plus 240, so the hue is 210.
    hsv.hue = 60 * (red - green) / d + 240;
  }
  // Red as the largest with more blue than green falls below zero: 255, 0, 128 gives -30, which
  // becomes 330.
  if (hsv.hue < 0) hsv.hue += 360;
  // `maximum` is above `minimum` here and so at least 1, which keeps the division defined.
  hsv.saturation = d * 255 / maximum;
  return hsv;
}

void ReadStartupSettings() {
  // Set from the memory size first, so that a stored "EnableImageCache" read further down
  // overrides it.
  EnableImageCache = GetTotalPhysicalMemory() >= kImageCacheMemory ? 1 : 0;

  ReadMain("MsgSkipUnseen", &MsgSkipUnseen);
  ReadMain("MsgSkipLowCancel", &MsgSkipLowCancel);
  // An index into the per-character delays: out-of-range values are brought into 0..12.
  ReadMainClamped("TextSpeed", &TextSpeed, 0, 12);
  ReadMain("MsgAutoInterval", &MsgAutoInterval);
  ReadMain("MsgAutoUnit", &MsgAutoUnit);
  ReadMain("MsgAutoNoVoiceToSkip", &MsgAutoNoVoiceToSkip);
  ReadMain("MsgUseRuby", &MsgUseRuby);
  ReadMain("MsgAlreadyColor", &MsgAlreadyColor);
  ReadMain("MsgBtnAutoHide", &MsgBtnAutoHide);
  ReadMain("VoiceSkip", &VoiceSkip);
  ReadMain("MasterVolume", &MasterVolume);
  // The fallbacks repeat the initial values of the four volume variables; change them together.
  ReadVolume("SoundVolume", &SoundVolume, 95);
  ReadVolume("MusicVolume", &MusicVolume, 35);
  ReadVolume("VoiceVolume", &VoiceVolume, 100);
  ReadVolume("BackVolume", &BackVolume, 100);
  ReadMain("MasterMute", &MasterMute);
  ReadMain("SoundMute", &SoundMute);
  ReadMain("MusicMute", &MusicMute);
  ReadMain("VoiceMute", &VoiceMute);
  ReadMain("BackMute", &BackMute);
  ReadMain("VoicePower", &VoicePower);
  ReadMain("AdvEffectEnable", &AdvEffectEnable);
  ReadMain("EnableImageCache", &EnableImageCache);
  ReadMain("LimitDifferenceCG", &LimitDifferenceCG);
  ReadMain("PauseInactive", &PauseInactive);
  ReadMain("MipMap", &MipMap);
  ReadMain("DwmComposition", &DwmComposition);
  ReadMain("MovieSkip", &MovieSkip);
  ReadMain("EvrMode2", &EvrMode2);
  ReadMain("HSceneSkip", &HSceneSkip);
  ReadMain("ShadowEnable", &ShadowEnable);
  ReadMain("GlareEnable", &GlareEnable);
  ReadMain("BumpEnable", &BumpEnable);
  ReadMain("ReflectLevel", &ReflectLevel);
  ReadWindowColour();
  ReadMain("BalloonEnable", &BalloonEnable);
  ReadMain("BalloonTime", &BalloonTime);
  ReadMain("CursorAutoMove", &CursorAutoMove);
  ReadMain("CursorSpeed", &CursorSpeed);
  ReadMain("CursorImage", &CursorImage);
  // Indexes into the disguise table.
  ReadMainClamped("WindowDisguiseType", &WindowDisguiseType, 0, 3);
  ReadMainClamped("FullScreenDisguiseType", &FullScreenDisguiseType, 0, 3);
  ReadMain("CaptureFormat", &CaptureFormat);
  ReadMain("BtlSkipEnable", &BtlSkipEnable);
  ReadMain("BtlTextVisible", &BtlTextVisible);
  ReadMain("BtlReopen", &BtlReopen);
  ReadMain("BtlExclamation", &BtlExclamation);
  ReadMain("BtlSortMode", &BtlSortMode);
  ConnectNetworkStored = ReadSettingDword(kMainSettingsKey, "ConnectNetwork", &ConnectNetwork);
  AutoUpdateStored = ReadSettingDword(kMainSettingsKey, "AutoUpdate", &AutoUpdate);
  // Without a stored choice, automatic updates follow the network switch, so this has to come
  // after ConnectNetwork is read.
  if (!AutoUpdateStored) AutoUpdate = ConnectNetwork;
  // Read into a local copy first: a value of the wrong size must not leave MessageFont half
  // overwritten.
  uint8_t font[kMessageFontSize];
  uint32_t got = 0;
  if (ReadSettingBinary(kMainSettingsKey, "MessageFont", font, sizeof font, &got) && got == sizeof font) {
    std::memcpy(MessageFont, font, sizeof font);
    MessageFontStored = true;
  }
  ReadMain("TextureFilterMin", &TextureFilterMin);
  ReadMain("TextureFilterMag", &TextureFilterMag);
  WindowRectRecord rect{};
  // As with the font, only a complete record replaces the variable and sets the flag.
  if (ReadSettingBinary(kMainSettingsKey, "WindowRect", &rect, sizeof rect, &got) && got == sizeof rect) {
    WindowRect = rect;
    WindowRectStored = true;
  }

  // Has to come after the volume and mute values above, which it combines.
  ComputeEffectiveVolumes();
}

// Takes the numbers as they are stored, without range checks. ReadPresentSettings copies from
// these variables and does not read the registry itself, so this must run before it.
void ReadDisplaySettings() {
  ReadMain("DevType", &DevType);
  ReadMain("Fullscreen", &Fullscreen);
  ReadMain("Vsync", &Vsync);
  ReadMain("HWCursor", &HWCursor);
  ReadMain("ShaderEnable", &ShaderEnable);
  ReadMain("WheelEnable", &WheelEnable);
  ReadMain("DrawMode", &DrawMode);
  ReadMain("RefreshRate", &RefreshRate);
  ReadMain("DisplayAdapter", &DisplayAdapter);
  ReadMain("ScreenWidth", &ScreenWidth);
  ReadMain("ScreenHeight", &ScreenHeight);
  ReadMain("FieldReduce", &FieldReduce);
  ReadMain("CharReduce", &CharReduce);
  ReadMain("DepthFormat", &DepthFormat);
  ReadMain("Fullcolor", &Fullcolor);
}

void ReadVoiceSettings() {
  ReadSettingDword(kVoiceSettingsKey, "male", &VoiceMale);
  ReadSettingDword(kVoiceSettingsKey, "female", &VoiceFemale);
}

bool ReadD3D9On12Setting(bool available) {
  // Reset first, so that a repeated call does not keep an earlier answer when the value is
  // missing.
  D3D9On12 = 0;
  ReadMain("D3D9On12", &D3D9On12);
  // Without support the stored wish is overruled, in the variable as well as in the result.
  if (!available) D3D9On12 = 0;
  return D3D9On12 != 0;
}

// ---- effective volumes ------------------------------------------------------------------------------------

int GainToAttenuation(double gain) {
  // A gain of 0 has no logarithm and is treated as silence, the lowest level. Written with a
  // negation, the test also catches a NaN.
  if (!(gain > 0.0)) return -10000;
  if (gain >= 1.0) return 0;
  // A tenth of the gain costs 3320 steps. A gain of 0.5 gives -999, 0.1 gives -3320, and 0.0001
  // would give -13280 and is held at -10000.
  const double attenuation = std::trunc(std::log10(gain) * 3320.0000000000005);
  if (attenuation < -10000.0) return -10000;
  if (attenuation > 0.0) return 0;
  return static_cast<int>(attenuation);
}

// Music skips the logarithmic curve: the gain is scaled straight to 0 to 10000, so half the gain
// gives 5000.
int ComputeMusicVolume(int percent) {
  const double gain = ChannelGain(MusicVolume, MusicMute, percent);
  const int level = static_cast<int>(std::floor(gain * 10000.0));
  return level < 0 ? 0 : (level > 10000 ? 10000 : level);
}

int ComputeSoundVolume(int percent) {
  // The attenuation of -10000 to 0 is moved to 0 to 10000. A volume of 95 with the master at 100
  // has a gain of 0.95, an attenuation of -73 and a result of 9927.
  return GainToAttenuation(ChannelGain(SoundVolume, SoundMute, percent)) + 10000;
}

int ComputeVoiceVolume(int percent) {
  return GainToAttenuation(ChannelGain(VoiceVolume, VoiceMute, percent)) + 10000;
}

int ComputeBackVolume(int percent) {
  return GainToAttenuation(ChannelGain(BackVolume, BackMute, percent)) + 10000;
}

// Works out each channel for a sound played at 100 percent. Reduction requests are not included;
// they have getters of their own.
void ComputeEffectiveVolumes() {
  EffectiveMusicVolume = ComputeMusicVolume(100);
  EffectiveSoundVolume = ComputeSoundVolume(100);
  EffectiveVoiceVolume = ComputeVoiceVolume(100);
  EffectiveVoiceVolumeBase = EffectiveVoiceVolume;
  EffectiveBackVolume = ComputeBackVolume(100);
}

int AddVolumeReduction(double factor, bool reduceMusic, bool reduceOthers) {
  // A NaN would slip through both range tests below, so it is refused first. Handles start at 0
  // and stay non-negative, so -1 cannot be mistaken for one.
  if (std::isnan(factor)) return -1;
  if (factor < 0.0) factor = 0.0;
  if (factor > 1.0) factor = 1.0;
  ReductionRequests& reductions = Reductions();
  std::lock_guard<std::mutex> guard(reductions.lock);
  int handle = reductions.nextHandle;
  // Starts again at 0 after INT_MAX, since adding 1 there would overflow a signed number.
  reductions.nextHandle = handle == INT_MAX ? 0 : handle + 1;
  reductions.requests[handle] = {factor, reduceMusic, reduceOthers};
  // Done under the same lock as the insertion, so a getter cannot see the new request with old
  // minimums.
  reductions.recompute();
  return handle;
}

void RemoveVolumeReduction(int handle) {
  ReductionRequests& reductions = Reductions();
  std::lock_guard<std::mutex> guard(reductions.lock);
  // An unknown handle, one already removed or the -1 of a refused request changes nothing.
  if (reductions.requests.erase(handle) != 0) reductions.recompute();
}

double GetMusicReductionFactor() {
  ReductionRequests& reductions = Reductions();
  std::lock_guard<std::mutex> guard(reductions.lock);
  return reductions.musicMinimum;
}

double GetOtherReductionFactor() {
  ReductionRequests& reductions = Reductions();
  std::lock_guard<std::mutex> guard(reductions.lock);
  return reductions.otherMinimum;
}

// ---- version information ------------------------------------------------------------------------------------

const wchar_t* GetModulePathW() {
  // Worked out once and kept in a static, so the returned pointer stays valid for later callers.
  static const std::wstring path = [] {
    std::string buffer(32768, '\0');
    // readlink adds no terminator, so the buffer is cut to the returned length. A failure gives an
    // empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::wstring();
    buffer.resize(static_cast<size_t>(length));
    return platform::codepage::file_name_to_wide(buffer);
  }();
  return path.c_str();
}

const wchar_t* GetModuleBaseName() {
  static const std::wstring name = [] {
    std::wstring path = GetModulePathW();
    // The folder goes first, so that a dot in a folder name is not taken for the extension:
    // "/opt/app.d/run.bin" gives "run".
    const size_t slash = path.find_last_of(L"/\\");
    if (slash != std::wstring::npos) path.erase(0, slash + 1);
    const size_t dot = path.find_last_of(L'.');
    // A dot at the very start belongs to the name: ".run" stays whole instead of becoming empty.
    if (dot != std::wstring::npos && dot != 0) path.erase(dot);
    return path;
  }();
  return name.c_str();
}

const FixedFileVersion* GetExeFileVersion() { return &kFileVersion; }

// The first translation that has the entry wins; an unknown key gives an empty string.
std::wstring GetVersionString(const wchar_t* key) {
  for (const VersionStrings& strings : kVersionTranslations) {
    if (const wchar_t* value = VersionEntry(strings, key)) return value;
  }
  return {};
}

const char* GetFileDescription() {
  // Converted once; the static keeps the text alive behind the returned pointer.
  static const std::string text = EntryOrBaseName(L"FileDescription");
  return text.c_str();
}

const char* GetProductName() {
  static const std::string text = EntryOrBaseName(L"ProductName");
  return text.c_str();
}

const char* GetCompanyName() {
  static const std::string text = [] {
    const std::wstring value = GetVersionString(L"CompanyName");
    // Unlike the two functions above, the fallback is a fixed name and not the module's base name.
    return value.empty() ? std::string("Ostrelan") : ToAnsi(value);
  }();
  return text.c_str();
}

const AboutInfo& GetAboutInfo() {
  static const AboutInfo info = [] {
    AboutInfo about{};
    for (const VersionStrings& strings : kVersionTranslations) {
      if (strings.fileDescription && strings.legalCopyright) {
        about.description = strings.fileDescription;
        about.copyright = strings.legalCopyright;
      }
    }
    // Each 32-bit word packs two numbers of 16 bits, the higher one first: 0x00010000 splits into
    // 1 and 0.
    about.major = int(kFileVersion.productVersionMS >> 16);
    about.minor = int(kFileVersion.productVersionMS & 0xFFFF);
    about.revision = int(kFileVersion.productVersionLS >> 16);
    return about;
  }();
  return info;
}

// ---- device-dependent switches ---------------------------------------------------------------------------

namespace {

constexpr bool kShadersAllowed = true;
// Direct3D version words: the high half marks the shader kind and the low half holds major and
// minor, 2.0 here. Words of the same kind can therefore be compared as plain numbers.
constexpr uint32_t kVertexShader20 = 0xFFFE0200;
constexpr uint32_t kPixelShader20 = 0xFFFF0200;

// Null until a device exists, so the capabilities of an application object without one are not
// relied on.
const D3DCAPS9* DeviceCaps() {
  return (g_D3DApplication != nullptr && g_D3DApplication->device) ? &g_D3DApplication->caps : nullptr;
}

}  // namespace

bool CanUseVertexShader2() {
  const D3DCAPS9* caps = DeviceCaps();
  return kShadersAllowed && caps != nullptr && caps->VertexShaderVersion >= kVertexShader20;
}

bool CanUsePixelShader2() {
  const D3DCAPS9* caps = DeviceCaps();
  // CanUseVertexShader2 must stay first: it is false when `caps` is null, which keeps the last
  // test from reading through a null pointer.
  return CanUseVertexShader2() && ShaderEnable != 0 && caps->PixelShaderVersion >= kPixelShader20;
}

bool CanUseHardwareCursor() {
  // The device reports no colour-cursor capability, so the software cursor is used.
  return false;
}

// Sets the same filters on samplers 0 to `lastStage`, at most 15; a negative `lastStage` sets
// none. Mode 0 or less means point, 1 linear, and from 2 on anisotropic.
void ApplyTextureFilters(int minMode, int magMode, int lastStage) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  auto filter = [](int mode) -> uint32_t {
    if (mode <= 0) return D3DTEXF_POINT;
    return mode == 1 ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
  };
  // The modes come from the registry; past 2^16 no device filters any further, and the shift
  // must stay defined.
  auto anisotropy = [](int mode) -> uint32_t {
    if (mode < 2) return 1;
    // Each mode doubles the degree: 2 gives 2, 3 gives 4 and 5 gives 16.
    return uint32_t{1} << std::min(mode - 1, 16);
  };
  // A sampler has one limit for both directions, so the larger one is used: modes 3 and 2 give 4.
  const uint32_t maxAnisotropy = std::max(anisotropy(minMode), anisotropy(magMode));
  constexpr int kLastPixelSampler = 15;
  for (int stage = 0; stage <= std::min(lastStage, kLastPixelSampler); ++stage) {
    const auto sampler = static_cast<uint32_t>(stage);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter(minMode));
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter(magMode));
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, maxAnisotropy);
  }
}
