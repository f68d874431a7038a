// The material directives of a model's extension file. A directive that fails stores nothing
// beyond the bits (and "@water" values) it sets first.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "model/extension/xfile_extend.h"
#include "vlib/text/cp932_case.h"

namespace {

// Slots "@anime" may ask for: more is taken for a damaged file.
constexpr int32_t kMaxAnimeFrames = 4096;

constexpr STextKeyword kBlendWords[] = {
    {"none", kBlendNone},     {"copy", kBlendCopy},     {"copya", kBlendCopyA}, {"copym", kBlendCopyM},
    {"mask", kBlendMask},     {"step", kBlendStep},     {"multi", kBlendMulti}, {"anti", kBlendAnti},
    {"alpha0", kBlendAlpha0}, {"alpha", kBlendAlpha},   {"alpha2", kBlendAlpha2}, {"alpha3", kBlendAlpha3},
    {"add0", kBlendAdd0},     {"add", kBlendAdd},       {"sub", kBlendSub},
};
constexpr STextKeyword kZEnableWords[] = {{"true", 1}, {"false", 0}, {"usew", 2}};
constexpr STextKeyword kZWriteWords[] = {{"true", 1}, {"false", 0}, {"only", kZWriteOnly}};
// The first three numbers are Direct3D's own cull modes: none, clockwise and counter-clockwise.
// The last two are outside that range and ask for two draws.
constexpr STextKeyword kCullWords[] = {
    {"none", 1}, {"cw", 2}, {"ccw", 3}, {"cw_ccw", kCullCwThenCcw}, {"ccw_cw", kCullCcwThenCw},
};

// A directive followed by one word from a fixed list. A new one needs only a row in the table
// below, not a branch in ReadDirective.
struct WordDirective {
  const char* name;
  const STextKeyword* words;
  size_t count;
  const char* message;
  // Returns the member that receives the word's value. A function lets one table reach both the
  // entry itself and the options nested in its `common`.
  int32_t& (*field)(SMaterialExtendEntry&);
};

constexpr WordDirective kWordDirectives[] = {
    {"@blend", kBlendWords, std::size(kBlendWords), "ブレンドの指定が間違ってます。%s",
     [](SMaterialExtendEntry& e) -> int32_t& { return e.blend; }},
    {"@zenable", kZEnableWords, std::size(kZEnableWords), "Ｚバッファチェックの指定が間違ってます。%s",
     [](SMaterialExtendEntry& e) -> int32_t& { return e.common.z_enable; }},
    {"@zwrite", kZWriteWords, std::size(kZWriteWords), "Ｚバッファ書き込みの指定が間違ってます。%s",
     [](SMaterialExtendEntry& e) -> int32_t& { return e.common.z_write; }},
    {"@cull", kCullWords, std::size(kCullWords), "カリングの指定が間違ってます。%s",
     [](SMaterialExtendEntry& e) -> int32_t& { return e.common.cull; }},
};

// Directives without values.
struct FlagDirective {
  const char* name;
  // These bits are removed before those in `set` are added.
  uint32_t clear;
  uint32_t set;
};

// The first two replace the solid bit, the others only add theirs: "@poket" turns the default
// flags 0x3001 into 0x3002, and "@reflect" turns them into 0x3021.
constexpr FlagDirective kFlagDirectives[] = {
    {"@poket", kMaterialSolid, kMaterialPoket},
    {"@clip", kMaterialSolid, kMaterialClip},
    {"@reflect", 0, kMaterialReflect},
    {"@effect_only", 0, kMaterialEffectOnly},
    {"@normal_light", 0, kMaterialNormalLight},
    {"@fog_disable", 0, kMaterialFogDisable},
    {"@light_disable", 0, kMaterialLightDisable},
};

void SetMaterialFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

}  // namespace

// Tries the two tables first, then the directives with a file name, then those with optional
// values. Whatever is left goes to ReadNumberDirective, which also rejects unknown names.
bool CXFileExtend::ReadDirective(const char* directive) {
  const std::string name = LowerCaseCp932(directive);
  // Directives apply to the newest block, so `entries` must not be empty here.
  SMaterialExtendEntry& entry = entries.back();
  for (const WordDirective& word : kWordDirectives) {
    if (name != word.name) continue;
    int32_t value = 0;
    // The word goes into a local first, so an unknown word leaves the entry's field unchanged.
    if (!ReadWord(word.words, word.count, value)) return Fail(word.message);
    word.field(entry) = value;
    return true;
  }
  for (const FlagDirective& flag : kFlagDirectives) {
    if (name != flag.name) continue;
    entry.flags = (entry.flags & ~flag.clear) | flag.set;
    return true;
  }
  if (name == "@bump" || name == "@bumpmap" || name == "@cubemap" || name == "@normalmap" ||
      name == "@multi") {
    return ReadFileDirective(name.c_str(), entry);
  }
  if (name == "@trans" || name == "@water" || name == "@scroll") return ReadValueListDirective(name.c_str(), entry);
  return ReadNumberDirective(name.c_str(), entry);
}

// Each branch sets its flag before reading, then reads into locals and stores them together. An
// optional number starts from the entry's present value, so leaving it out keeps that value.
bool CXFileExtend::ReadFileDirective(const char* name, SMaterialExtendEntry& entry) {
  SCommonMaterialExtend& common = entry.common;
  std::string file;
  if (std::strcmp(name, "@cubemap") == 0) {
    entry.flags |= kMaterialCubeMap;
    if (!ReadFile(file)) return Fail("キューブマップの指定が間違ってます。%s");
    common.cube_map_file = file;
    return true;
  }
  if (std::strcmp(name, "@normalmap") == 0) {
    entry.flags |= kMaterialNormalMap;
    float value = common.normal_map_value;
    if (!ReadFile(file) || ReadOptionalValues({{&value}}) < 0) return Fail("法線マップの指定が間違ってます。%s");
    common.normal_map_file = file;
    common.normal_map_value = value;
    return true;
  }
  if (std::strcmp(name, "@multi") == 0) {
    entry.flags |= kMaterialMulti;
    float value1 = common.multi_value1;
    float value2 = common.multi_value2;
    if (!ReadFile(file) || ReadOptionalValues({{&value1}, {&value2}}) < 0) {
      return Fail("マルチレイヤ－の指定が間違ってます。%s");
    }
    common.multi_file = file;
    common.multi_value1 = value1;
    common.multi_value2 = value2;
    return true;
  }
  // Both "@bump" and "@bumpmap" end up here. Their optional number is an integer, unlike the reals
  // of the other file directives.
  entry.flags |= kMaterialBump;
  int32_t value = common.bump_value;
  if (!ReadFile(file) || ReadOptionalValues({{nullptr, &value}}) < 0) return Fail("バンプの指定が間違ってます。%s");
  common.bump_file = file;
  common.bump_value = value;
  return true;
}

bool CXFileExtend::ReadValueListDirective(const char* name, SMaterialExtendEntry& entry) {
  SCommonMaterialExtend& common = entry.common;
  if (std::strcmp(name, "@trans") == 0) {
    // A fading material no longer counts as solid, so the solid bit makes way for this one.
    entry.flags = (entry.flags & ~kMaterialSolid) | kMaterialTrans;
    float range = common.trans_range;
    int32_t min_alpha = 0;
    int32_t count = common.trans_count;
    const int read = ReadOptionalValues({{&range}, {nullptr, &min_alpha}, {nullptr, &count}});
    if (read < 0) return Fail("トランスの指定が間違ってます。%s");
    common.trans_range = range;
    // The alpha is written as 0 to 255 but kept as 0 to 1, so it is stored only if the second
    // value was really read. "@trans 4 128" gives about 0.502, while "@trans 4" keeps the entry's
    // value instead of storing the local's 0.
    if (read >= 2) common.trans_min_alpha = static_cast<float>(min_alpha) / 255.0f;
    common.trans_count = count;
    return true;
  }
  if (std::strcmp(name, "@water") == 0) {
    entry.flags |= kMaterialWater | kMaterialWaterUnderside;
    // The defaults are stored before anything is read, so a bare "@water" resets values left by an
    // earlier one.
    common.water_value1 = 0.06f;
    common.water_value2 = 0.02f;
    float value1 = common.water_value1;
    float value2 = common.water_value2;
    const int read = ReadOptionalValues({{&value1}, {&value2}});
    if (read < 0) return Fail("水面の指定が間違ってます。%s");
    common.water_value1 = value1;
    common.water_value2 = value2;
    // Only a written second value decides about the underside: "@water 0.06 0" clears the bit set
    // above, while "@water 0.06" leaves it on.
    if (read == 2) SetMaterialFlag(entry.flags, kMaterialWaterUnderside, value2 != 0.0f);
    return true;
  }
  int32_t mode = 0;
  // The cast turns a negative mode into a huge number, so a single comparison limits it to 0 to 2:
  // -1 becomes 4294967295 and is refused.
  if (!ReadInt(mode) || static_cast<uint32_t>(mode) > 2) return Fail("スクロールの指定が間違ってます。%s");
  float values[3] = {common.scroll_value1, common.scroll_value2, common.scroll_value3};
  if (ReadOptionalValues({{&values[0]}, {&values[1]}, {&values[2]}}) < 0) {
    return Fail("スクロールの指定が間違ってます。%s");
  }
  // The mode is stored only after the optional speeds have been read, so a bad line cannot leave a
  // new mode with old speeds.
  common.scroll_mode = mode;
  common.scroll_value1 = values[0];
  common.scroll_value2 = values[1];
  common.scroll_value3 = values[2];
  return true;
}

bool CXFileExtend::ReadNumberDirective(const char* name, SMaterialExtendEntry& entry) {
  SCommonMaterialExtend& common = entry.common;
  int32_t value = 0;
  if (std::strcmp(name, "@layer") == 0) {
    // The same unsigned comparison limits the layer to 0 to 15.
    if (!ReadInt(value) || static_cast<uint32_t>(value) > 15) return Fail("レイヤーの指定が間違ってます。%s");
    entry.layer = value;
    return true;
  }
  if (std::strcmp(name, "@reflect_caster") == 0) {
    if (!ReadInt(value)) return Fail("特殊な映り込み対象物の指定が間違ってます。%s");
    // Zero has a bit of its own, so "@reflect_caster 0" differs from a block without the
    // directive.
    entry.flags |= value != 0 ? kMaterialReflectionOnly : kMaterialNotReflected;
    return true;
  }
  if (std::strcmp(name, "@caster") == 0) {
    if (!ReadInt(value)) return Fail("キャスターの指定が間違ってます。%s");
    // Casting and receiving are on in the default flags, so it is the value 0 that changes a fresh
    // entry.
    SetMaterialFlag(entry.flags, kMaterialCaster, value != 0);
    return true;
  }
  if (std::strcmp(name, "@receiver") == 0) {
    if (!ReadInt(value)) return Fail("レシーバーの指定が間違ってます。%s");
    SetMaterialFlag(entry.flags, kMaterialReceiver, value != 0);
    return true;
  }
  if (std::strcmp(name, "@zbias") == 0) {
    float bias = 0.0f;
    if (!ReadReal(bias)) return Fail("Ｚバイアスの指定が間違ってます。%s");
    // A value out of range is clamped, not refused: 20 becomes 16 and -3 becomes 0.
    common.z_bias = std::max(0.0f, std::min(16.0f, bias));
    return true;
  }
  if (std::strcmp(name, "@trace") == 0) {
    int32_t values[3] = {};
    // All three numbers must be read before any of the flags changes.
    for (int32_t& v : values) {
      if (!ReadInt(v)) return Fail("トレースの指定が間違ってます。%s");
    }
    SetMaterialFlag(entry.flags, kMaterialTrace1, values[0] != 0);
    SetMaterialFlag(entry.flags, kMaterialTrace2, values[1] != 0);
    SetMaterialFlag(entry.flags, kMaterialTrace3, values[2] != 0);
    return true;
  }
  if (std::strcmp(name, "@anime") == 0) {
    float speed = 0.0f;
    // The sign check must come before the cast below, where a negative count would turn into an
    // enormous size.
    if (!ReadInt(value) || value < 0 || value > kMaxAnimeFrames) return Fail("アニメーションの指定が間違ってます。%s");
    if (!ReadReal(speed)) return Fail("アニメーションの指定が間違ってます。%s");
    // Only the number of frames is recorded: "@anime 8 0.5" makes eight null slots and loads no
    // texture. A repeated directive discards the earlier slots.
    common.anime_textures.assign(static_cast<size_t>(value), nullptr);
    common.anime_value = speed;
    return true;
  }
  return Fail("拡張データの記述が間違ってます。%s");
}
