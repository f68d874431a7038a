#pragma once
// Where an import of an earlier title's save reads from: the titles the import knows, the folder
// of a title's saves, the current source and the queue of imports the scripts asked for.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace velkor::save {

struct title_id_t {
  int code = 0;        // 1, 2, 8, 16 or 32; 0 for an unknown title
  uint16_t number = 0;
};
// Matches "^\s*_?<name>_(\d+)" for the earlier titles' names, the first that fits.
title_id_t ParseTitleId(const std::string& title);

// "Ostrelan\<title>" when that folder's "save" folder holds a file "save???.dat", else empty.
// Answers are kept for the whole run, empty ones too.
std::wstring FindLatestSave(const std::string& title);
// Forgets the kept answers (a test changes the folders under it).
void ForgetFoundSaveFolders();

struct import_source_t {
  std::optional<std::string> title;
  std::optional<std::string> name;
};
struct import_request_t {
  import_source_t source;
  int32_t slot = 0;
  int32_t flags = 0;  // also the request's key: one request per flags value
};

import_source_t& CurrentImportSource();
std::deque<import_request_t>& ImportQueue();

// Makes {title, name} the current source, queues, changes or removes the request of `flags`,
// and points the import folder at the source's saves.
void SetImportSource(const char* title, const char* name, int32_t slot, int32_t flags);
// Points the import folder (root 3) at the saves of the current source.
void UseCurrentImportFolder();
bool IsAvailableImport();
// True with an empty message when the current source has saves; else false with the
// not-found message naming the source.
bool CheckImportSource(std::string* message);
void ResetImportQueue();

}  // namespace velkor::save
