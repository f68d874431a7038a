#pragma once
// User settings. Every registry value lives in a plain process-wide variable named after the
// value, holding its default until the start-up reads the stored value (main thread only, no
// lock). The launcher and the settings dialogs change the variables and write them back through
// the helpers below, under the key "Software\Ostrelan\marrowen_1\<sub-key>" of the current user.
//
// Also here: the effective volumes derived from the volume settings, the volume reduction
// requests, the custom key table and the executable's version information.
#include <cstdint>
#include <string>

// ---- sub-keys -------------------------------------------------------------------------------
inline constexpr const wchar_t* kMainSettingsKey = L"main";
inline constexpr const wchar_t* kVoiceSettingsKey = L"voice";
inline constexpr const wchar_t* kCustomSettingsKey = L"custom";

// Registry roots of the helpers that take one: the current user's product key, or the key
// shared by the maker's programs ("Common" in place of the product id).
enum class SettingsRoot : int { User = 0, Common = -2 };

// ---- start-up settings of the "main" key, in reading order ----------------------------------
extern int D3D9On12;             // 0; forced 0 when the system lacks the 9-on-12 entry
extern int MsgSkipUnseen;        // 0
extern int MsgSkipLowCancel;     // 0
extern int TextSpeed;            // 8, 0..12
extern int MsgAutoInterval;      // 1000
extern int MsgAutoUnit;          // 60
extern int MsgAutoNoVoiceToSkip; // 0
extern int MsgUseRuby;           // 1
extern int MsgAlreadyColor;      // 0
extern int MsgBtnAutoHide;       // 0
extern int VoiceSkip;            // 0
extern int MasterVolume;         // 100, not clamped
extern int SoundVolume;          // 95; above 100 becomes 95
extern int MusicVolume;          // 35; above 100 becomes 35
extern int VoiceVolume;          // 100; above 100 becomes 100
extern int BackVolume;           // 100; above 100 becomes 100
extern int MasterMute;
extern int SoundMute;
extern int MusicMute;
extern int VoiceMute;
extern int BackMute;
extern int VoicePower;           // 0
extern int AdvEffectEnable;      // 1
extern int EnableImageCache;     // 1 with at least 1 GiB of physical memory, else 0
extern int LimitDifferenceCG;    // 0
extern int PauseInactive;        // 0
extern int MipMap;               // 1; cleared when the device lacks mipmapped textures
extern int DwmComposition;       // 1
extern int MovieSkip;            // 0
extern int EvrMode2;             // 0
extern int HSceneSkip;           // 1
extern int ShadowEnable;         // 1
extern int GlareEnable;          // 1
extern int BumpEnable;           // 1
extern int ReflectLevel;         // 1

// Message window colour as {hue 0-359, saturation 0-255, value 0-255, alpha 0-255}.
struct WndColorHsvRecord {
  int32_t hue;
  int32_t saturation;
  int32_t value;
  int32_t alpha;
};
inline constexpr WndColorHsvRecord kDefaultWndColorHSV = {0, 0, 255, 153};
extern WndColorHsvRecord WndColorHSV;
extern uint32_t WndColor;        // 0x99FFFFFF, ARGB

extern int BalloonEnable;        // 1
extern int BalloonTime;          // 500 ms
extern int CursorAutoMove;       // 1
extern int CursorSpeed;          // 4
extern int CursorImage;          // 2; clamped by the cursor set when it loads
extern int WindowDisguiseType;   // 2, 0..3
extern int FullScreenDisguiseType;  // 2, 0..3
extern int CaptureFormat;        // 3: 0 BMP, 1 JPEG, 3 PNG, 4 DDS, 6 DIB
extern int BtlSkipEnable;        // 0
extern int BtlTextVisible;       // 1
extern int BtlReopen;            // 1
extern int BtlExclamation;       // 1
extern int BtlSortMode;          // 2
extern int ConnectNetwork;       // asked by the start-up when absent
extern bool ConnectNetworkStored;
extern int AutoUpdate;           // the value of ConnectNetwork when absent
extern bool AutoUpdateStored;

// "MessageFont": the message font's 60-byte font description, used only when exactly 60 bytes
// were read; the record built from it (or the built-in one) belongs to the message font code.
inline constexpr uint32_t kMessageFontSize = 60;
extern uint8_t MessageFont[kMessageFontSize];
extern bool MessageFontStored;

extern int TextureFilterMin;     // 1: 0 point, 1 linear, 2 and above anisotropic
extern int TextureFilterMag;     // 1

struct WindowRectRecord {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
extern WindowRectRecord WindowRect;  // saved window position (left and top are used)
extern bool WindowRectStored;

// ---- display values (read by the display settings reader and the presentation set-up) -------
extern int DevType;          // 1 hardware
extern int Fullscreen;       // 0
extern int Vsync;            // 1
extern int HWCursor;         // 1
extern int ShaderEnable;     // 1
extern int WheelEnable;      // 1
extern int DrawMode;         // 0
extern int RefreshRate;      // 0 for the default
extern int DisplayAdapter;   // 0
extern int ScreenWidth;      // the default screen size until the stored value is read
extern int ScreenHeight;
extern int FieldReduce;      // 0
extern int CharReduce;       // 0
extern int DepthFormat;      // 0 = automatic
extern int Fullcolor;        // 1

// ---- other values ---------------------------------------------------------------------------
extern int StaffSkip;        // read and written by the staff roll

// ---- voice key --------------------------------------------------------------------------------
// The group switches; the speakers' own values belong to the scenario's voice state.
extern int VoiceMale;    // "male", 1
extern int VoiceFemale;  // "female", 1

// ---- effective volumes ----------------------------------------------------------------------
// Music on a linear 0..10000 scale; the others as DirectSound attenuation + 10000 (0..10000).
extern int EffectiveMusicVolume;
extern int EffectiveSoundVolume;
extern int EffectiveVoiceVolume;
extern int EffectiveVoiceVolumeBase;
extern int EffectiveBackVolume;

// p is the gain multiplier in percent (100 for the plain channel volume).
int ComputeMusicVolume(int percent);
int ComputeSoundVolume(int percent);
int ComputeVoiceVolume(int percent);
int ComputeBackVolume(int percent);
// Recomputes the four effective volumes with p = 100 (the voice value into current and base).
void ComputeEffectiveVolumes();
// DirectSound attenuation of a linear gain: -10000 for g <= 0, 0 for g >= 1, else
// trunc(log10(g) x 3320.0000000000005) clamped to -10000..0.
int GainToAttenuation(double gain);

// Volume reduction requests: factor clamped to [0, 1]; a NaN factor gives no handle (-1).
int AddVolumeReduction(double factor, bool reduceMusic, bool reduceOthers);
void RemoveVolumeReduction(int handle);
// Minimum factor of the music-flagged / other-flagged requests, 1 when there is none.
double GetMusicReductionFactor();
double GetOtherReductionFactor();

// ---- readers ----------------------------------------------------------------------------------
// Each keeps a variable's current value when the stored value is absent or unreadable.
// Every start-up value of "main" after "D3D9On12", in table order, then the effective volumes.
// EnableImageCache's default comes from the physical memory.
void ReadStartupSettings();
void ReadDisplaySettings();  // the display values of "main" (no validation against the device)
void ReadVoiceSettings();    // the group switches of the "voice" key
// "D3D9On12" (default 0), forced to 0 when the system lacks the 9-on-12 entry; read before the
// Direct3D object is created. Returns the setting.
bool ReadD3D9On12Setting(bool available);

// HSV form of an ARGB colour, as stored in WndColorHSV when only "WndColor" is stored.
WndColorHsvRecord ArgbToHsv(uint32_t argb);
// 0xAARRGGBB of the HSV record with truncating integer arithmetic, each colour channel the low
// 8 bits of its value, alpha as given; a damaged record wraps around, never overflows.
uint32_t HsvToArgb(const WndColorHsvRecord& colour);

// ---- helpers ----------------------------------------------------------------------------------
// A 4-byte value of `subKey` (L"" for the product key itself); false leaves *value unchanged.
bool ReadSettingDword(const wchar_t* subKey, const char* name, int* value);
// Reads up to `size` bytes; returns the number of bytes read through *bytesRead.
bool ReadSettingBinary(const wchar_t* subKey, const char* name, void* data, uint32_t size,
                       uint32_t* bytesRead);
bool SettingExists(const wchar_t* subKey, const char* name);
bool WriteSettingDword(int value, const wchar_t* subKey, const char* name);
bool WriteSettingBinary(const void* data, uint32_t size, const wchar_t* subKey, const char* name);
// -1 without writing when value == defaultValue and nothing is stored yet; else 1 or 0.
int WriteSettingUnlessDefault(int value, int defaultValue, const wchar_t* subKey,
                              const char* name);
int WriteWndColorHSV();
// A missing key or value counts as success.
bool DeleteSetting(SettingsRoot root, const wchar_t* subKey, const char* name);

// Custom key index 0-11: the stored "KeyCustom" entry once it has been read, else 0 (no key).
// While it is missing, the settings are looked at again only after they changed.
uint32_t GetCustomKey(int index);
// Forgets a "KeyCustom" read earlier (tests).
void ResetCustomKeysForTest();

// ---- version information of the executable ----------------------------------------------------
struct FixedFileVersion {
  uint32_t fileVersionMS;
  uint32_t fileVersionLS;
  uint32_t productVersionMS;
  uint32_t productVersionLS;
};
struct AboutInfo {
  std::wstring description;
  std::wstring copyright;
  int major;
  int minor;
  int revision;
};

const wchar_t* GetModulePathW();         // full path of the executable
const wchar_t* GetModuleBaseName();      // its file name without extension
const FixedFileVersion* GetExeFileVersion();  // null when there is none
std::wstring GetVersionString(const wchar_t* key);
const char* GetFileDescription();        // code page 932; the base name when empty
const char* GetProductName();
const char* GetCompanyName();            // "Ostrelan" when empty
const AboutInfo& GetAboutInfo();

// ---- device-dependent switches ------------------------------------------------------------------
// Shaders usable (built-in switch on) and vertex shader version at least 2.0.
bool CanUseVertexShader2();
// Additionally "ShaderEnable" on and pixel shader version at least 2.0.
bool CanUsePixelShader2();
// "HWCursor" on and the device supports colour cursors.
bool CanUseHardwareCursor();
// Sampler stages 0..lastStage: filter mode 0 point, 1 linear, 2 and above anisotropic, with the
// maximum anisotropy max(2^(minMode-1), 2^(magMode-1)) for anisotropic modes (1 otherwise).
void ApplyTextureFilters(int minMode, int magMode, int lastStage);
