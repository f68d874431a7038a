/*
 * Turns a path with either separator and any letter case into a native one by asking the disk. The
 * path is split into parts and tried as written; only if that fails is it walked part by part,
 * trying the exact name, then one differing in case, then several parts joined by backslashes. The
 * walk stops at the first part it cannot find and appends the rest as given. The working buffers
 * belong to the resolver and are overwritten by each call, so one resolver must not serve two
 * threads at once.
 */
#include "platform/fs/path_resolution.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::fs {
namespace {

locale_t unicode_locale() {
  // Created on first use and kept for the life of the process. It is null when the system lacks
  // C.UTF-8, and fold then changes ASCII letters only.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Decodes one UTF-8 character at `i`; false on an invalid sequence.
bool next_character(std::string_view text, size_t& i, char32_t& out) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length;
  char32_t value;
  // The lead byte gives the length and the top bits, and each following byte adds six: C3 A9
  // starts with 3, then (3 << 6) | 0x29 gives 0xE9.
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop from
  // reading past it.
  if (i + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  out = value;
  return true;
}

char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t locale = unicode_locale();
  if (locale == static_cast<locale_t>(0)) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

struct FolderCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entry of `folder` whose name equals `part` without regard to case, into `best`; false
// when there is none.
bool find_entry_ignoring_case(const std::string& folder, std::string_view part, std::string& best) {
  best.clear();
  std::unique_ptr<DIR, FolderCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!same_name_ignoring_case(name, part)) continue;
    if (best.empty() || name < best) best = name;
  }
  return !best.empty();
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // The starting points are kept because one side may decode and move several bytes while the
    // other fails; both then restart one byte past where they began.
    const size_t i0 = i, j0 = j;
    char32_t ca, cb;
    const bool ok_a = next_character(a, i, ca);
    const bool ok_b = next_character(b, j, cb);
    if (!ok_a || !ok_b) {
      // Invalid sequences match only themselves, byte for byte.
      if (a[i0] != b[j0]) return false;
      i = i0 + 1;
      j = j0 + 1;
      continue;
    }
    if (ca != cb && fold(ca) != fold(cb)) return false;
  }
  // Both names must be used up, or "save" would match "saves".
  return i == a.size() && j == b.size();
}

ResolvedPath resolve_path(std::string_view path) {
  PathResolver resolver;
  ResolvedPath result;
  resolver.resolve_into(path, result);
  return result;
}

const ResolvedPath& PathResolver::resolve(std::string_view path) {
  resolve_into(path, result_);
  return result_;
}

void PathResolver::resolve_into(std::string_view path, ResolvedPath& result) {
  std::vector<std::string_view>& parts = parts_;
  std::vector<bool>& backslash_after = backslash_after_;
  parts.clear();
  backslash_after.clear();
  result.path.clear();
  result.missing_parts = 0;
  result.local = true;

  size_t start = 0;
  bool only_backslashes = true;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) {
        // The flag between two parts is settled when the second one ends, after all separators
        // between them have been seen: "a\b" gives true, "a/b" and "a\/b" give false.
        if (!parts.empty()) backslash_after.back() = only_backslashes;
        parts.push_back(path.substr(start, i - start));
        backslash_after.push_back(false);
        only_backslashes = true;
      }
      if (i < path.size() && path[i] != '\\') only_backslashes = false;
      start = i + 1;
    }
  }
  const bool absolute = !path.empty() && path[0] == '/';
  const bool trailing_separator = !path.empty() && is_separator(path.back());

  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    result.local = false;
    // At least one part is reported missing, even for a path of two backslashes alone, so that
    // callers testing only missing_parts do not take it for found.
    result.missing_parts = std::max<size_t>(parts.size(), 1);
    return;
  }
  if (parts.empty()) {
    if (absolute) {
      result.path = "/";
    } else {
      result.missing_parts = 1;  // an empty path names nothing
    }
    return;
  }

  // Fast path: the path as written, with '/' separators, exists.
  std::string& found = result.path;
  if (absolute) found = "/";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) found += '/';
    found += parts[k];
  }
  if (trailing_separator) found += '/';
  if (exists(found)) return;

  std::string& candidate = candidate_;
  std::string& probe = probe_;
  found.assign(absolute ? "/" : "");
  size_t k = 0;
  for (; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    candidate = found;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    if (part == "." || part == "..") {
      candidate += part;
      // Swapping instead of copying lets both strings keep their storage for the next part and the
      // next call.
      found.swap(candidate);
      continue;
    }
    probe = candidate;
    probe += part;
    if (exists(probe)) {
      found.swap(probe);
      continue;
    }
    if (find_entry_ignoring_case(found, part, other_)) {
      candidate += other_;
      found.swap(candidate);
      continue;
    }
    // A name holding backslashes, as it is on disk.
    std::string& joined = joined_;
    // For "we\ird game/x" the parts are "we", "ird game" and "x". The first two are joined and
    // tested as one name; on success k moves to 1 and the outer loop goes on with "x". Joined
    // names are tested only as spelled, without the search that ignores case.
    size_t last = k;
    joined.assign(part);
    const auto joined_exists = [&] {
      probe = candidate;
      probe += joined;
      return exists(probe);
    };
    while (last + 1 < parts.size() && backslash_after[last]) {
      joined += '\\';
      joined += parts[++last];
      if (joined_exists()) break;
    }
    // The test is repeated because the loop above also ends when it runs out of backslashes
    // without a hit. On success probe holds the path to take over.
    if (last == k || !joined_exists()) break;
    found.swap(probe);
    k = last;
  }
  // k is the first part not found: stopping at 2 of 4 parts leaves 2 missing.
  result.missing_parts = parts.size() - k;
  for (; k < parts.size(); ++k) {
    if (!found.empty() && found.back() != '/') found += '/';
    found += parts[k];
  }
  if (trailing_separator && found.back() != '/') found += '/';
}

}  // namespace platform::fs
