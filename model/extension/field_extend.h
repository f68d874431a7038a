#pragma once
// The settings file of a field or stage ("<stage>_env.txt"): field directives ("@bg_image",
// "@camera", "@light", "@fog", "@glare", ...) in any order and number, a later one overwriting
// an earlier one. Angles are written in degrees, colours as 0 to 255 per channel. A bad
// directive ends the read; what was set before it stays set.
#include "model/extension/text_loader.h"
#include "model/field_setting.h"

class CFieldExtend : public CTextLoader {
 public:
  explicit CFieldExtend(SFieldSetting* target) : CTextLoader("CFieldExtend"), setting(target) {}

  // False, with no message, when the file layer has no such file; else the parse (false also
  // for an empty file).
  static bool LoadFile(SFieldSetting* setting, const char* path);

  bool Parse(const char* first) override;

  SFieldSetting* setting;  // not owned

 private:
  bool ReadDirective(const char* directive);
  bool ReadTitle();
  bool ReadBackground(const char* directive);
  bool ReadCamera(const char* directive);
  bool ReadLight(const char* directive);
  bool ReadSceneValues(const char* directive);
  bool Fail(const char* message);
};
