/*
 * Reads, writes, tests and deletes named values under one of two keys of the current user. The
 * functions check the root, build the path with SettingsKeyPath and open the key; only
 * WriteSetting creates a missing one. Registry status codes end here and callers see a plain bool.
 */
#include "vlib/registry_settings.h"

#include <cstring>

#include "platform/registry/registry.h"

namespace reg = platform::registry;

namespace {

constexpr const wchar_t* kMaker = L"Ostrelan";
constexpr const wchar_t* kSettingsProductId = L"marrowen_1";
constexpr const wchar_t* kCommonKey = L"Common";

// Only the current user's settings exist; other roots name nothing.
bool is_known_root(int root) { return root == kUserSettingsRoot || root == kCommonSettingsRoot; }

uint32_t open_key(const wchar_t* sub_key, int root, reg::Key& key) {
  // This must come before the path is built: SettingsKeyPath turns any root other than
  // kCommonSettingsRoot into the product's key, so root 5 would otherwise reach the product's
  // settings.
  if (!is_known_root(root)) return reg::kErrorInvalidHandle;
  return reg::Key::open(reg::kCurrentUser, SettingsKeyPath(sub_key, root), key);
}

// The data must contain two zero bytes in a row, since nothing else bounds the scan. The bytes a,
// 0, b, 0, 0 stop it at n = 3 and give a size of 5.
size_t multi_string_size(const void* data) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t n = 0;
  while (!(bytes[n] == 0 && bytes[n + 1] == 0)) ++n;
  return n + 2;
}

uint32_t derived_size(uint32_t type, const void* data) {
  if (!data) return 0;
  switch (type) {
    case REG_SZ:
    // The length is counted in bytes of narrow text, so "ab" gives 3.
    case REG_EXPAND_SZ: return static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)) + 1);
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: return 4;
    case REG_MULTI_SZ: return static_cast<uint32_t>(multi_string_size(data));
    case REG_QWORD: return 8;
    default: return 0;
  }
}

}  // namespace

std::wstring SettingsKeyPath(const wchar_t* sub_key, int root) {
  std::wstring path = std::wstring(L"Software\\") + kMaker + L"\\" +
                      (root == kCommonSettingsRoot ? kCommonKey : kSettingsProductId);
  if (sub_key && *sub_key) {
    path += L'\\';
    path += sub_key;
  }
  return path;
}

bool ReadSetting(const wchar_t* sub_key, int root, const char* name, void* data, uint32_t max_size,
                 uint32_t* size_out) {
  // Cleared before the first early return, so that every failure leaves 0.
  if (size_out) *size_out = 0;
  reg::Key key;
  if (open_key(sub_key, root, key) != reg::kErrorSuccess) return false;
  const char* value_name = name ? name : "";
  uint32_t size = 0;
  // The first query passes no buffer and only learns the stored size.
  if (key.query_value(value_name, nullptr, nullptr, &size) != reg::kErrorSuccess) return false;
  // Caps the size passed to the second query at the caller's buffer: 10 stored bytes with a
  // maximum of 4 ask for 4.
  if (max_size != 0 && size > max_size) size = max_size;
  if (key.query_value(value_name, nullptr, data, &size) != reg::kErrorSuccess) return false;
  if (size_out) *size_out = size;
  return true;
}

bool WriteSetting(const wchar_t* sub_key, int root, const char* name, uint32_t type, const void* data,
                  uint32_t size) {
  // Writing does not pass through open_key, so it needs its own root check.
  if (!is_known_root(root)) return false;
  if (size == 0) size = derived_size(type, data);
  reg::Key key;
  if (reg::Key::create(reg::kCurrentUser, SettingsKeyPath(sub_key, root), key) != reg::kErrorSuccess) return false;
  return key.set_value(name ? name : "", type, data, size) == reg::kErrorSuccess;
}

bool SettingValueExists(const wchar_t* sub_key, int root, const char* name) {
  reg::Key key;
  if (open_key(sub_key, root, key) != reg::kErrorSuccess) return false;
  uint32_t size = 0;
  // No buffer is passed, so the value's type and size do not matter.
  return key.query_value(name ? name : "", nullptr, nullptr, &size) == reg::kErrorSuccess;
}

bool DeleteSettingValue(const wchar_t* sub_key, int root, const char* name) {
  reg::Key key;
  const uint32_t opened = open_key(sub_key, root, key);
  // Without the key the value is already gone. An unknown root comes back as kErrorInvalidHandle
  // instead and is reported as a failure.
  if (opened == reg::kErrorFileNotFound) return true;
  if (opened != reg::kErrorSuccess) return false;
  const uint32_t deleted = key.delete_value(name ? name : "");
  return deleted == reg::kErrorSuccess || deleted == reg::kErrorFileNotFound;
}
