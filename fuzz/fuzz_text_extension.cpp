// The keyword text files of models and fields can be edited by hand: any bytes read as a
// material extension file and as a field settings file must never crash, read out of bounds,
// loop without end or allocate without bound, and what was read keeps its value ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/extension/field_extend.h"
#include "model/extension/xfile_extend.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;

  CXFileExtend extend;
  extend.LoadFromMemory(data, size);
  for (const SMaterialExtendEntry& entry : extend.entries) {
    if (entry.layer < 0 || entry.layer > 15) std::abort();
    if (entry.common.scroll_mode < 0 || entry.common.scroll_mode > 2) std::abort();
    if (entry.common.anime_textures.size() > 4096) std::abort();
    if (!(entry.common.z_bias >= 0.0f && entry.common.z_bias <= 16.0f)) std::abort();
    if (extend.FindEntry(entry.kind, entry.name.c_str()) == nullptr) std::abort();
  }
  CXFileExtend copy;
  copy = extend;
  if (copy.entries.size() != extend.entries.size()) std::abort();

  SFieldSetting setting;
  CFieldExtend field(&setting);
  field.LoadFromMemory(data, size);
  return 0;
}
