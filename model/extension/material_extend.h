#pragma once
// The drawing options a model's companion text file gives a texture or material: one block of
// the file (`SMaterialExtendEntry`), the options every subset copies (`SCommonMaterialExtend`),
// and the per-subset copy the field material set-up keeps (`SFieldMaterialExtend`).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class D3DTexture;

// An option the file did not set.
inline constexpr int32_t kExtendNotSet = 2147483647;

// `SMaterialExtendEntry::flags`.
inline constexpr uint32_t kMaterialSolid = 0x1;  // cleared by "@poket", "@clip" and "@trans"
inline constexpr uint32_t kMaterialPoket = 0x2;
inline constexpr uint32_t kMaterialClip = 0x4;
inline constexpr uint32_t kMaterialTrans = 0x8;
inline constexpr uint32_t kMaterialWater = 0x10;
inline constexpr uint32_t kMaterialReflect = 0x20;
inline constexpr uint32_t kMaterialMulti = 0x40;
inline constexpr uint32_t kMaterialBump = 0x80;
inline constexpr uint32_t kMaterialNormalMap = 0x100;
inline constexpr uint32_t kMaterialReflectionOnly = 0x200;   // "@reflect_caster" non-zero
inline constexpr uint32_t kMaterialNotReflected = 0x400;     // "@reflect_caster" 0
inline constexpr uint32_t kMaterialCubeMap = 0x800;
inline constexpr uint32_t kMaterialCaster = 0x1000;
inline constexpr uint32_t kMaterialReceiver = 0x2000;
inline constexpr uint32_t kMaterialEffectOnly = 0x4000;
inline constexpr uint32_t kMaterialNormalLight = 0x8000;
inline constexpr uint32_t kMaterialFogDisable = 0x10000;
inline constexpr uint32_t kMaterialTrace1 = 0x20000;  // "@trace" values, in order
inline constexpr uint32_t kMaterialTrace2 = 0x40000;
inline constexpr uint32_t kMaterialTrace3 = 0x80000;
inline constexpr uint32_t kMaterialLightDisable = 0x100000;
inline constexpr uint32_t kMaterialWaterUnderside = 0x4000000;
inline constexpr uint32_t kMaterialDefaultFlags = kMaterialSolid | kMaterialCaster | kMaterialReceiver;

// The device layer's blend modes, by the word after "@blend".
enum EMaterialBlend : int32_t {
  kBlendNone = 0,
  kBlendCopy = 1,
  kBlendCopyA = 2,
  kBlendCopyM = 3,
  kBlendMask = 4,
  kBlendStep = 5,
  kBlendMulti = 6,
  kBlendAnti = 7,
  kBlendAlpha0 = 8,
  kBlendAlpha = 9,
  kBlendAlpha2 = 10,
  kBlendAlpha3 = 11,
  kBlendAdd0 = 12,
  kBlendAdd = 13,
  kBlendSub = 14,
};

// "@cull" values beyond the device's cull modes: both sides, in the named order.
inline constexpr int32_t kCullCwThenCcw = 12;
inline constexpr int32_t kCullCcwThenCw = 13;
// "@zwrite only": depth is written, colour is not.
inline constexpr int32_t kZWriteOnly = 2;

struct SCommonMaterialExtend {
  int32_t z_enable = kExtendNotSet;  // 0, 1, or 2 for W
  int32_t z_write = kExtendNotSet;   // 0, 1, or kZWriteOnly
  int32_t cull = kExtendNotSet;      // D3DCULL, kCullCwThenCcw or kCullCcwThenCw
  float z_bias = 0.0f;               // 0 to 16
  std::string bump_file;
  int32_t bump_value = 255;
  std::string normal_map_file;
  float normal_map_value = 0.0f;
  std::string multi_file;  // the second texture layer
  float multi_value1 = 1.0f;
  float multi_value2 = 1.0f;
  int32_t scroll_mode = 0;  // 0 to 2
  float scroll_value1 = 0.0f;
  float scroll_value2 = 0.0f;
  float scroll_value3 = 0.0f;
  int32_t trans_count = 0;
  uint32_t draw_state[8] = {};
  float trans_range = 4.0f;
  float trans_material_alpha = 1.0f;
  float trans_min_alpha = 0.4f;  // the lowest alpha of a fading occluder
  float trans_current_alpha = 1.0f;
  // Filled by the field material set-up; always empty in a file's entries.
  std::vector<std::shared_ptr<D3DTexture>> anime_textures;
  float anime_value = 0.0f;
  float water_value1 = 0.06f;
  float water_value2 = 0.02f;
  std::string cube_map_file;
  std::shared_ptr<D3DTexture> cube_map;
};

// One "@texture" (kind 1) or "@material" (kind 2) block; kind 0 is the default record used
// where no block matches.
struct SMaterialExtendEntry {
  explicit SMaterialExtendEntry(int32_t entry_kind = 0) : kind(entry_kind) {}

  SCommonMaterialExtend common;
  int32_t kind = 0;
  std::string name;
  int32_t blend = kBlendCopy;
  int32_t layer = 0;  // 0 to 15
  uint32_t flags = kMaterialDefaultFlags;
};

struct _SMaterialExtend {
  virtual ~_SMaterialExtend() = default;
};

// A subset's own copy of its entry's options.
struct SFieldMaterialExtend : _SMaterialExtend, SCommonMaterialExtend {
  int32_t group = 1;  // the subset's draw group
  // "@bump": the mesh's vertex colours as first seen, one ARGB value per vertex.
  std::vector<uint32_t> saved_colours;
  // Kept apart from the container's second texture, which an "@multi" layer holds.
  std::shared_ptr<D3DTexture> normal_map;
};
