#pragma once
// The game's values in the per-user registry. Every value lives under the key
// "Software\Ostrelan\marrowen_1" (root kUserSettingsRoot) or "Software\Ostrelan\Common" (root
// kCommonSettingsRoot), optionally followed by a backslash and a sub-key.
#include <cstdint>
#include <string>

// The current user's root with the product's key, and with the maker's shared key.
inline constexpr int kUserSettingsRoot = 0;
inline constexpr int kCommonSettingsRoot = -2;

// Value types (Windows numbers).
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// "Software\Ostrelan\<marrowen_1 or Common>[\<sub_key>]"; an empty or null sub-key adds nothing.
std::wstring SettingsKeyPath(const wchar_t* sub_key, int root);

// Reads a value into `data`. A maximum size of 0 reads the whole value, so `data` must then
// be large enough for whatever is stored: the settings file can be edited by hand, and a
// caller that knows its buffer's size should pass it. A value larger than the maximum fails.
// `size_out` (when given) is 0 on failure and the number of bytes read on success.
bool ReadSetting(const wchar_t* sub_key, int root, const char* name, void* data, uint32_t max_size,
                 uint32_t* size_out);
// Writes a value. A size of 0 is derived from the type: REG_SZ and REG_EXPAND_SZ the string and
// its terminator, REG_DWORD and REG_DWORD_BIG_ENDIAN 4, REG_MULTI_SZ the bytes up to and
// including the first two zero bytes in a row, REG_QWORD 8, any other type 0.
bool WriteSetting(const wchar_t* sub_key, int root, const char* name, uint32_t type, const void* data,
                  uint32_t size);

// The key opens and the value can be queried.
bool SettingValueExists(const wchar_t* sub_key, int root, const char* name);
// Deletes a value; a missing key or value counts as success.
bool DeleteSettingValue(const wchar_t* sub_key, int root, const char* name);
