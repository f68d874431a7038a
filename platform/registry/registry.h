#pragma once
// Per-user settings shaped after the registry calls the game was written against: keys named
// by backslash-separated paths below a root, holding named values of a Windows value type.
// Key paths are wide; value names and string data are narrow text in the system ANSI code
// page. Keys and value names are matched without regard to ASCII case, as the registry does.
//
// Everything is kept in one text file, $XDG_CONFIG_HOME/Ostrelan/registry.txt, that a person
// can read and edit; each change replaces the file atomically. All calls are safe from any
// thread. A damaged line never stops the rest of the file from working: the value it held
// reads as kErrorRegistryCorrupt and the line is kept until that value is written again.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::registry {

// Value types (Windows numbers).
inline constexpr uint32_t kTypeNone = 0;
inline constexpr uint32_t kTypeString = 1;          // REG_SZ
inline constexpr uint32_t kTypeExpandString = 2;    // REG_EXPAND_SZ
inline constexpr uint32_t kTypeBinary = 3;          // REG_BINARY
inline constexpr uint32_t kTypeDword = 4;           // REG_DWORD, little-endian
inline constexpr uint32_t kTypeDwordBigEndian = 5;  // REG_DWORD_BIG_ENDIAN
inline constexpr uint32_t kTypeMultiString = 7;     // REG_MULTI_SZ
inline constexpr uint32_t kTypeQword = 11;          // REG_QWORD

// Results (Windows error numbers).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;  // no such key or value
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorLockViolation = 33;  // another process's change did not end in time
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorRegistryCorrupt = 1015;

// Roots. Only the current user's settings exist here; other roots fail with kErrorInvalidHandle.
using Root = intptr_t;
inline constexpr Root kCurrentUser = static_cast<Root>(static_cast<int32_t>(0x80000001u));

// A number that changes whenever the settings this process sees change: a change written by it,
// or the settings file read again after someone else changed it. Reading it looks at nothing,
// so a caller can keep what it read until the number moves.
uint64_t settings_generation();

class Key {
 public:
  // Opens an existing key (a key exists when it or a key below it was created).
  static uint32_t open(Root root, std::wstring_view path, Key& key);
  // Opens a key, creating it when missing.
  static uint32_t create(Root root, std::wstring_view path, Key& key);

  // As the registry's query call: with `data` null only the type and size are given; when
  // `*size` is smaller than the value, kErrorMoreData and `*size` becomes the size needed.
  uint32_t query_value(std::string_view name, uint32_t* type, void* data, uint32_t* size) const;
  uint32_t set_value(std::string_view name, uint32_t type, const void* data, uint32_t size);
  // Deleting a value that does not exist gives kErrorFileNotFound.
  uint32_t delete_value(std::string_view name);

  bool is_open() const { return open_; }
  void close() { open_ = false; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;  // parts joined by single backslashes
  bool open_ = false;
};

}  // namespace platform::registry
