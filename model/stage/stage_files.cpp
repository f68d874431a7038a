/*
 * Builds the resource paths of a stage's files and probes which part files exist. A path is
 * formatted from folder, name, number and letter, then resolved under one resource kind. The probe
 * asks for the same paths that StagePartPath gives other callers, so the counts it returns match
 * the names built later.
 */
#include "model/stage/stage_files.h"

#include <algorithm>
#include <cstdio>

#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/basic_string.h"

namespace {

constexpr int kMapMeshKind = 21;
constexpr size_t kNameBufferSize = 32768;
constexpr int32_t kLetters = 26;
constexpr unsigned kCodePage932 = 932;

const char* PiecePattern(EStagePiece piece) {
  switch (piece) {
    case EStagePiece::Passage:
      return "%s\\%s_bg%02d%c";
    case EStagePiece::Water:
      return "%s\\%s_water%02d%c";
    case EStagePiece::Grid:
      break;
  }
  // Grid parts end here: number 5 with letter 'b' gives FOLDER\NAME_05b.
  return "%s\\%s_%02d%c";
}

// The name as the name buffer holds it: cut to its size less the terminator. A stage places
// thousands of parts, so the buffer is only as long as the name.
template <typename... Args>
std::string FormatName(const char* pattern, Args... args) {
  const int length = std::snprintf(nullptr, 0, pattern, args...);
  // The first call only measures; an empty result or a formatting error gives an empty name.
  if (length <= 0) return std::string();
  const size_t kept = std::min(static_cast<size_t>(length), kNameBufferSize - 1);
  // snprintf also writes a terminator, so the string gets one extra byte that the resize drops
  // again.
  std::string formatted(kept + 1, '\0');
  std::snprintf(formatted.data(), formatted.size(), pattern, args...);
  formatted.resize(kept);
  return formatted;
}

std::string MapMeshPath(const char* name) { return GetResourcePathA(kMapMeshKind, name); }

bool Exists(const std::string& path) {
  // The path bytes are read as code page 932 for the wide lookup; a failed conversion counts as no
  // file.
  const std::wstring wide = MultiByteToWideString(path.c_str(), -1, kCodePage932);
  return !wide.empty() && FindFileInfoW(wide.c_str(), nullptr, nullptr);
}

}  // namespace

std::string StagePartPath(const std::string& folder, const std::string& name, EStagePiece piece, int32_t number,
                          char letter) {
  return MapMeshPath(FormatName(PiecePattern(piece), folder.c_str(), name.c_str(), number, letter).c_str());
}

std::string StageSettingsPath(const std::string& folder, const std::string& name) {
  return MapMeshPath(FormatName("%s\\%s_env.txt", folder.c_str(), name.c_str()).c_str());
}

SStageFiles FindStageFiles(const std::string& folder, const std::string& name) {
  SStageFiles files;
  for (int32_t kind = 0; kind < kStagePartKinds; ++kind) {
    int32_t& count = files.variants[kind];
    // The count is also the offset of the next letter, so a gap ends it: with a, b and d present
    // it stays at 2 and d goes unused.
    while (count < kLetters &&
           Exists(StagePartPath(folder, name, EStagePiece::Grid, kind, static_cast<char>('a' + count))))
      ++count;
  }
  files.bg05a = Exists(StagePartPath(folder, name, EStagePiece::Passage, 5, 'a'));
  files.bg01a = Exists(StagePartPath(folder, name, EStagePiece::Passage, 1, 'a'));
  files.water01a = Exists(StagePartPath(folder, name, EStagePiece::Water, 1, 'a'));
  return files;
}
