#pragma once
// Paths and names of the articulated figures: canonical upper-cased paths, the cache keys made
// from them, upper-cased pack and animation names, and the path pieces the project loader
// joins. Separators are '\' or '/'; the trail byte of a double-byte character is never one.
#include <string>
#include <string_view>

namespace articulated::shared {

inline constexpr size_t kPathBufferBytes = 32768;

// A relative path becomes the resource path of kind 14 (articulated data) of that name; the
// result is canonicalized and upper-cased.
std::string CanonicalPath(std::string_view path);
// The folder of a resource kind with a trailing backslash, canonical.
std::string KindFolder(int kind);
// The canonical path less the kind-14 folder when it starts with it, else less the kind-0
// folder when it starts with that, else whole.
std::string MakeCacheKey(const std::string& canonical_path);
std::string NormalizeName(std::string_view name);

}  // namespace articulated::shared

namespace articulated::path {

// "." parts dropped and ".." parts folded into the part before them (never above the start),
// then upper-cased; no expansion.
std::string CanonicalForm(std::string_view path);
// Everything before the last separator ("" without one).
std::string DirectoryPart(std::string_view path);
// Everything after the last separator.
std::string FileNamePart(std::string_view path);
// `folder`, a backslash unless it ends in a separator or is empty, and `name`.
std::string Combine(std::string_view folder, std::string_view name);
// The name without its extension (the last '.' of the last part, at most 255 bytes kept first).
std::string WithoutExtension(std::string_view name);
// A path a data file may name: relative, without a drive letter and without ".." parts.
bool StaysInside(std::string_view path);

}  // namespace articulated::path
