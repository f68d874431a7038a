#pragma once
// Resource paths by kind: a kind number and printf-style arguments become the full path of a
// game resource (narrow kinds, below the program folder) or of a user file (wide kinds, below
// the documents and temporary folders). Results land in eight rotating buffers per thread and
// stay valid until the same thread has made eight more paths of the same width.
#include <cstddef>

#include "platform/sync/recursive_lock.h"

inline constexpr size_t kResourcePathCapacity = 33028;  // characters of a path buffer

// The path lock: guards the kind tables, the root folders and the user sub-folders. Re-entrant
// for its owner, since an expansion builds root folders and tests fallbacks while holding it.
platform::sync::RecursiveLock& PathLock();

// Narrow arguments follow the C printf rules; the wide table's formats use %ls for strings.
const char* GetResourcePathA(int kind, ...);
// `destination` holds at least kResourcePathCapacity characters.
char* FormatResourcePathA(char* destination, int kind, ...);
const wchar_t* GetResourcePathW(int kind, ...);
wchar_t* FormatResourcePathW(wchar_t* destination, int kind, ...);
// GetResourcePathA(kind, name) with the name converted to the system ANSI code page.
const char* GetResourcePathFromWide(int kind, const wchar_t* name);
// The temporary folder, "marrowen_1\", the name, and ".tmp" when the name has no extension.
wchar_t* GetTempResourcePathW(wchar_t* destination, const char* name);
