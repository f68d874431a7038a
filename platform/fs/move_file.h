#pragma once
// Moves a file as the Windows move-file call with its flags does.
#include <cstdint>
#include <string>

namespace platform::fs {

inline constexpr uint32_t kMoveReplaceExisting = 0x1;
inline constexpr uint32_t kMoveCopyAllowed = 0x2;
inline constexpr uint32_t kMoveWriteThrough = 0x8;

// With kMoveReplaceExisting an existing target is replaced atomically: a reader sees the old
// file or the new one, never a mixture. kMoveWriteThrough returns only when the file's data
// and the folder entry are on the disk. kMoveCopyAllowed copies across file systems.
// Without kMoveReplaceExisting an existing target fails with kErrorAlreadyExists.
bool move_file(const std::string& source, const std::string& target, uint32_t flags, uint32_t& error);

}  // namespace platform::fs
