/*
 * Reads a settings file token by token and writes the values straight into the caller's
 * SFieldSetting. Parse takes one token as a directive, and ReadDirective picks the group reader by
 * name. That reader consumes the directive's values, so the next token must be a directive again.
 * The first failure goes through Fail, which reports it and ends the parse.
 */
#include "model/extension/field_extend.h"

#include <string>

#include "vlib/files/file_layer.h"
#include "vlib/text/cp932_case.h"

bool CFieldExtend::LoadFile(SFieldSetting* setting, const char* path) {
  if (path == nullptr || !FindFileInfo(path, nullptr, nullptr)) return false;
  CFieldExtend reader(setting);
  return reader.Load(path);
}

bool CFieldExtend::Fail(const char* message) {
  ReportErrorAt(message, TokenForMessage());
  return false;
}

bool CFieldExtend::Parse(const char* first) {
  for (const char* directive = first; directive != nullptr; directive = GetToken()) {
    if (!ReadDirective(directive)) return false;
  }
  return true;
}

bool CFieldExtend::ReadDirective(const char* directive) {
  // Names are matched in lower case, so the group readers compare against lower-case literals
  // only.
  const std::string name = LowerCaseCp932(directive);
  if (name == "@title") return ReadTitle();
  if (name == "@bg_image" || name == "@bg_color" || name == "@bg_form" || name == "@sky") {
    return ReadBackground(name.c_str());
  }
  if (name.starts_with("@camera") || name == "@perspective") return ReadCamera(name.c_str());
  if (name.starts_with("@light") || name == "@ambient" || name == "@specular") return ReadLight(name.c_str());
  return ReadSceneValues(name.c_str());
}

// A word, six integers and up to six more; nothing is kept. After a twelfth integer one more
// token is read and dropped, unless it is a directive.
bool CFieldExtend::ReadTitle() {
  constexpr const char* kMessage = "タイトルの指定が間違ってます。%s";
  if (GetToken() == nullptr || IsDirective(token)) return Fail(kMessage);
  int32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    if (!ReadInt(value)) return Fail(kMessage);
  }
  // All six slots share one variable, because only the number of integers read matters.
  const STextOptional slot{nullptr, &value};
  const int more = ReadOptionalValues({slot, slot, slot, slot, slot, slot});
  if (more < 0) return Fail(kMessage);
  if (more == 6 && GetToken() != nullptr && IsDirective(token)) PushBack();
  return true;
}
