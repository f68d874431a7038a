/*
 * Brings the shared render state into line with the settings and the device before drawing.
 * PrepareFieldRender derives a power-of-two base size from the back buffer, strips the feature
 * bits the device cannot serve, and then lets one helper after another keep, make or release its
 * resources. A helper that cannot get what it needs clears the feature bit, and nothing here sets
 * it again. The order counts: capabilities go first, and the shader step depends on the shadow
 * object left by the shadow step.
 */
#include "model/field/prepare_field_render.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/contained_path.h"
#include "model/field/field_clear.h"
#include "model/field/field_render_links.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shader.h"
#include "model/field/field_shadow.h"
#include "model/field/shadow_receiver_bounds.h"
#include "model/field_setting.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace {

namespace feature = field_feature;

// Without shaders of version 2.0 these features cannot be drawn.
constexpr uint32_t kWithoutPixelShader2 = 0xCBFFF6DFu;
constexpr uint32_t kWithoutVertexShader2 = 0xFBFFF6DFu;

// Keeps the divisor of textures loaded during the preparation, and sets it back to 1.
class TextureReduceScope {
 public:
  // The destructor sets 1, not the earlier value, so these scopes must not be nested.
  explicit TextureReduceScope(uint32_t divisor) { g_TextureReduce = divisor; }
  ~TextureReduceScope() { g_TextureReduce = 1; }
  TextureReduceScope(const TextureReduceScope&) = delete;
  TextureReduceScope& operator=(const TextureReduceScope&) = delete;
};

// A render target of the back buffer's format, kept while its size is right; false when a new
// one cannot be made (the slot is then empty).
bool KeepOrCreateTarget(D3DTexture** slot, uint32_t width, uint32_t height, const char* name) {
  // This runs on each preparation, so a target of the right size has to be kept. Otherwise the old
  // one is released before the new one is made, and the two never take up memory together.
  if (*slot != nullptr && (*slot)->imageWidth == width && (*slot)->imageHeight == height) return true;
  D3DTexture::ReleaseSlot(slot);
  if (FAILED(CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, slot))) {
    return false;
  }
  (*slot)->displayName = name;
  return true;
}

// The field image named by the settings file, from the field folder.
bool LoadFieldImage(const std::string& image, D3DTexture** slot) {
  // The name comes from the settings, so one that leads out of the program folder is refused
  // before any path is built from it.
  if (!IsContainedPath(image)) {
    LogPrintf("%s: %s \"%s\"", "PrepareFieldRender", "path outside the program folder", image.c_str());
    return false;
  }
  return SUCCEEDED(LoadTexture(GetResourcePathA(21, image.c_str()), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, slot));
}

// 2^(level - 1), truncated, for the reflection and underwater sides.
uint32_t ReflectScale(int level) {
  // Level 1 gives 1, level 3 gives 4, and level 0 gives 0.5, which becomes 0. The upper limit is
  // needed because converting a double too large for the integer is undefined.
  const double scale = std::pow(2.0, static_cast<double>(level) - 1.0);
  if (!(scale >= 1.0)) return 0;
  return scale >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scale);
}

void PrepareReflection(const SFieldSetting& setting, SFieldRenderState& state, int level, uint32_t base,
                       uint32_t divisor) {
  if (level != 0 && (state.features & feature::kReflect)) {
    // The image is loaded only while the slot is empty, and a failure clears the bit, so a missing
    // file is not tried again on the next call.
    if ((state.features & feature::kSky) && !setting.sky_image.empty() && state.sky_texture == nullptr &&
        !LoadFieldImage(setting.sky_image, &state.sky_texture)) {
      state.features &= ~feature::kSky;
    }
    // With level 2, base 1024 and divisor 2 the side is 2 * 256 / 2 = 256; the underwater target
    // below gets 2 * 512 / 2 = 512.
    const uint32_t side = ReflectScale(level) * (base / 4) / divisor;
    if (!KeepOrCreateTarget(&state.reflect_target, side, side, "REFLECT")) state.features &= ~feature::kReflect;
  }
  // The bit is read again because the block above may have cleared it. A level of 0 releases the
  // textures but leaves the bit, so raising the level later brings them back.
  if (level == 0 || !(state.features & feature::kReflect)) {
    D3DTexture::ReleaseSlot(&state.sky_texture);
    D3DTexture::ReleaseSlot(&state.reflect_target);
  }
  if (level != 0 && (state.features & feature::kUnderwater)) {
    const uint32_t side = ReflectScale(level) * (base / 2) / divisor;
    if (!KeepOrCreateTarget(&state.under_target, side, side, "UNDER")) state.features &= ~feature::kUnderwater;
  }
  if (level == 0 || !(state.features & feature::kUnderwater)) D3DTexture::ReleaseSlot(&state.under_target);
}

void PrepareGlare(const SFieldSetting& setting, SFieldRenderState& state, uint32_t base, uint32_t divisor) {
  // A zero count turns the feature bit off, while the user's switch only releases the targets
  // further down and lets them return when it is turned on again.
  if (setting.glare_count1 == 0 || setting.glare_count2 == 0) {
    state.features &= ~feature::kGlare;
  } else if (velkor::field::glare_enable()) {
    const D3DPRESENT_PARAMETERS& present = g_D3DApplication->present;
    // The scene target matches the back buffer exactly and ignores the divisor. Only the glare
    // target shrinks: base 1024 with divisor 2 gives 1024 / 8 / 2 = 64.
    if (!KeepOrCreateTarget(&state.scene_target, present.BackBufferWidth, present.BackBufferHeight, "SCENE")) {
      state.features &= ~feature::kGlare;
    }
    const uint32_t side = (base / 8) / divisor;
    if (!KeepOrCreateTarget(&state.glare_target, side, side, "GLARE")) state.features &= ~feature::kGlare;
  }
  if (!velkor::field::glare_enable() || !(state.features & feature::kGlare)) {
    D3DTexture::ReleaseSlot(&state.scene_target);
    D3DTexture::ReleaseSlot(&state.glare_target);
  }
}

// Clearing the pointer allows repeated calls, which happen on each preparation while shadows are
// off.
void DestroyShadow(SFieldRenderState& state) {
  if (state.shadow != nullptr) state.shadow->Destroy();
  state.shadow = nullptr;
}

void PrepareShadows(const SFieldSetting& setting, SFieldRenderState& state, CFieldMap* map, bool size_changed,
                    uint32_t base, uint32_t divisor) {
  const bool enabled = velkor::field::shadow_enable();
  if (setting.shadow_map_value1 == 0.0f) {
    state.features &= ~feature::kShadows;
  } else if (enabled && (state.features & feature::kShadows) && (state.shadow == nullptr || size_changed)) {
    DestroyShadow(state);
    SFieldShadow* shadow = SFieldShadow::Create();
    if (shadow == nullptr || FAILED(shadow->CreateTargets(base / divisor, base / divisor))) {
      // The half-made object is not yet in the state, so it has to be destroyed here.
      if (shadow != nullptr) shadow->Destroy();
      state.features &= ~feature::kShadows;
    } else {
      ComputeShadowReceiverBox(*shadow, map);
      state.shadow = shadow;
    }
  }
  if (enabled && (state.features & feature::kShadows) && state.shadow != nullptr) {
    // Copied on each call, so new strength and bias values take effect without rebuilding the
    // maps.
    state.shadow->strength = setting.shadow_map_value1;
    state.shadow->bias = setting.shadow_map_value2;
  } else {
    DestroyShadow(state);
  }
}

void PrepareShader(SFieldRenderState& state) {
  // The shader serves both normal mapping and shadows, so either one keeps it alive. state.shadow
  // is tested instead of the feature bit because it shows whether the maps really exist.
  if ((velkor::field::bump_enable() && (state.features & feature::kNormalMap)) || state.shadow != nullptr) {
    if (state.shader == nullptr) {
      state.shader = CreateFieldShader();
      if (state.shader == nullptr) state.features &= ~feature::kNormalMap;
    }
    // The projection is passed on each call, also to a shader kept from before.
    if (state.shader != nullptr) SetFieldShaderProjection(*state.shader);
    return;
  }
  DestroyFieldShader(state.shader);
  state.shader = nullptr;
}

}  // namespace

// A back buffer of 1920 by 1080 gives 2048, 800 by 600 gives 1024, and anything with a side of 256
// or less gives 256. Doubling stops at 0x80000000, since one step more would wrap to 0 and the
// loop would not end.
uint32_t FieldTargetBaseFor(uint32_t width, uint32_t height) {
  const uint32_t smaller = std::min(width, height);
  uint32_t base = 256;
  while (base < smaller && base < 0x80000000u) base *= 2;
  return base;
}

void PrepareFieldRender(const SFieldSetting& setting, CFieldMap* map) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  SFieldRenderState& state = FieldRenderState();
  // Kept at 1 or more because the target sizes are divided by it.
  const uint32_t divisor = std::max(1u, velkor::field::field_reduce_divisor());
  const TextureReduceScope reduce(divisor);

  const D3DPRESENT_PARAMETERS& present = g_D3DApplication->present;
  const uint32_t base = FieldTargetBaseFor(present.BackBufferWidth, present.BackBufferHeight);
  // Has to be compared before the stored base is overwritten on the next line.
  const bool size_changed = base != FieldTargetBase();
  FieldTargetBase() = base;

  const bool shaders = velkor::field::shader_enable();
  const D3DCAPS9& caps = g_D3DApplication->caps;
  if (!shaders || caps.PixelShaderVersion < D3DPS_VERSION(2, 0)) state.features &= kWithoutPixelShader2;
  if (!shaders || caps.VertexShaderVersion < D3DVS_VERSION(2, 0)) state.features &= kWithoutVertexShader2;
  if (!DepthHasStencil(device)) state.features &= ~(feature::kPoket | feature::kClip);

  // Reflection depends on the bump setting: with bump off the level is 0, which makes
  // PrepareReflection release its textures.
  const int level = velkor::field::bump_enable() ? velkor::field::reflect_level() : 0;
  PrepareReflection(setting, state, level, base, divisor);
  PrepareGlare(setting, state, base, divisor);

  if ((state.features & feature::kBackground) && !setting.bg_image.empty() && state.background_texture == nullptr &&
      !LoadFieldImage(setting.bg_image, &state.background_texture)) {
    state.features &= ~feature::kBackground;
  }

  PrepareShadows(setting, state, map, size_changed, base, divisor);
  PrepareShader(state);
}
