/*
 * Turns the token stream into a list of entries, one for each block. Parse opens an entry and
 * takes its name; ReadBlock reads directives until the next block start, which it pushes back so
 * that Parse's own GetToken meets it again. Names are stored as written and lower-cased when
 * FindEntry compares them.
 */
#include "model/extension/xfile_extend.h"

#include <string>

#include "model/extension/split_path.h"
#include "vlib/files/file_layer.h"
#include "vlib/text/cp932_case.h"

namespace {

bool IsBlockStart(const std::string& lower) { return lower == "@texture" || lower == "@material"; }

}  // namespace

bool CXFileExtend::Fail(const char* message) {
  // The message is itself the format, with the current token as its one argument, so it may hold
  // at most one %s.
  ReportErrorAt(message, TokenForMessage());
  return false;
}

bool CXFileExtend::Parse(const char* first) {
  for (const char* start = first; start != nullptr; start = GetToken()) {
    const std::string keyword = LowerCaseCp932(start);
    if (!IsBlockStart(keyword)) return Fail("拡張データの記述が間違ってます。%s");
    // Added before its name and directives are read, so a block that fails halfway keeps its
    // entry.
    entries.emplace_back(keyword == "@texture" ? kExtendTextureBlock : kExtendMaterialBlock);
    if (GetToken() == nullptr) {
      ReportErrorAt("名前の指定がありません。");
      return false;
    }
    entries.back().name = token;
    if (!ReadBlock()) return false;
  }
  return true;
}

// Directives up to the end of the text or the next block start, which is handed back.
bool CXFileExtend::ReadBlock() {
  while (GetToken() != nullptr) {
    if (IsBlockStart(LowerCaseCp932(token))) {
      PushBack();
      return true;
    }
    if (!ReadDirective(token)) return false;
  }
  return true;
}

const SMaterialExtendEntry* CXFileExtend::FindEntry(int32_t kind, const char* entry_name) const {
  // A null name is looked up as an empty one.
  const std::string wanted = LowerCaseCp932(entry_name != nullptr ? entry_name : "");
  for (const SMaterialExtendEntry& entry : entries) {
    if (entry.kind == kind && LowerCaseCp932(entry.name) == wanted) return &entry;
  }
  return nullptr;
}

std::unique_ptr<CXFileExtend> LoadXFileExtend(const char* model_path) {
  if (model_path == nullptr) return nullptr;
  const SplitPath parts = SplitPathCp932(model_path);
  const std::string path = parts.drive + parts.folder + parts.base + ".txt";
  if (!FindFileInfo(path.c_str(), nullptr, nullptr)) return nullptr;
  auto extend = std::make_unique<CXFileExtend>();
  // The result is not used: after a bad directive the caller still gets the entries read so far.
  extend->Load(path.c_str());
  return extend;
}
