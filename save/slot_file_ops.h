#pragma once
// File operations on slot files that wait out another program briefly holding a file (sharing
// and lock violations: ten tries, 50 ms apart).
#include <cstdint>
#include <functional>
#include <string>

namespace velkor::save {

// The file system under the slot operations; each answers 0 or a Windows error code. Tests put
// their own in place to make a step fail or a file stay held for a while.
struct slot_file_system_t {
  std::function<uint32_t(const std::wstring& source, const std::wstring& destination)> copy;
  std::function<uint32_t(const std::wstring& path)> remove;
  std::function<bool(const std::wstring& path)> exists;
};
// The real file system.
slot_file_system_t RealSlotFileSystem();
slot_file_system_t& SlotFileSystem();

inline constexpr uint32_t kErrorUserMappedFile = 1224;
inline constexpr uint32_t kErrorLockViolation = 33;

// An absent source empties the destination (true when it is gone afterwards).
bool CopyFileWithRetry(const std::wstring& destination, const std::wstring& source);
// 0 when the file is gone (or was never there); else the last error (0xFFFFFFFF when unknown).
uint32_t DeleteFileWithRetry(const std::wstring& path);

}  // namespace velkor::save
