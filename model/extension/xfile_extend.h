#pragma once
// The companion text file of an X-file model ("rock.txt" beside "rock.x"): blocks that start
// with "@texture <file name>" or "@material <material name>", each followed by the material
// directives ("@blend", "@layer", "@zenable", ...) that give that texture or material its
// drawing options. Keywords compare without regard to case. A bad directive ends the read; the
// blocks read before it stay in effect.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/extension/material_extend.h"
#include "model/extension/text_loader.h"

inline constexpr int32_t kExtendTextureBlock = 1;
inline constexpr int32_t kExtendMaterialBlock = 2;

class CXFileExtend : public CTextLoader {
 public:
  CXFileExtend() : CTextLoader("CXFileExtend") {}
  CXFileExtend(const CXFileExtend&) = default;
  CXFileExtend& operator=(const CXFileExtend&) = default;

  bool Parse(const char* first) override;

  // The first block of that kind whose name equals `entry_name` without regard to case.
  const SMaterialExtendEntry* FindEntry(int32_t kind, const char* entry_name) const;

  std::vector<SMaterialExtendEntry> entries;

 private:
  bool ReadBlock();
  // One directive on the last entry; false (after the message) when it is bad.
  bool ReadDirective(const char* directive);
  // The directives by kind of value; each reports its own message.
  bool ReadWordDirective(const char* directive, SMaterialExtendEntry& entry);
  bool ReadNumberDirective(const char* directive, SMaterialExtendEntry& entry);
  bool ReadFileDirective(const char* directive, SMaterialExtendEntry& entry);
  bool ReadValueListDirective(const char* directive, SMaterialExtendEntry& entry);
  bool Fail(const char* message);
};

// The extension file of the model at `model_path`, when the file layer has one (loose or
// archived); null otherwise.
std::unique_ptr<CXFileExtend> LoadXFileExtend(const char* model_path);
