#pragma once
// Writing PAK archives (the game only reads them; the data tool and the tests build them).
#include <cstdint>
#include <string>
#include <vector>

// Names in UTF-8 (version_minor 1) or in code page 932 (version_minor 0).
enum class PakNameEncoding { utf8, cp932 };

// One file or folder to pack. Folders that hold files need no item of their own; an item
// of its own gives a folder its time or keeps an empty folder.
struct PakSourceItem {
  std::wstring path;  // below the archive root, parts joined by backslashes
  std::string data;   // a file's bytes
  uint64_t last_write = 0;  // FILETIME
  bool is_directory = false;
};

// Builds a whole archive: every file raw-deflated, the children of each folder in the byte
// order of their encoded names, reserved fields zero. False (with a log line) for a name the
// encoding cannot hold, an empty, "." or ".." part, two names that differ only in case, or a
// file and a folder of the same path.
bool BuildPakImage(const std::vector<PakSourceItem>& items, PakNameEncoding encoding,
                   std::vector<uint8_t>& image);

// Reads every file and folder below `folder` (times from the files' modification times).
bool CollectPakItems(const wchar_t* folder, std::vector<PakSourceItem>& items);

// Packs `folder` into the archive `archive_path`, which is replaced only when complete.
bool WritePakArchive(const wchar_t* archive_path, const wchar_t* folder, PakNameEncoding encoding);
