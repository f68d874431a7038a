/*
 * Draws one mesh subset with the block's depth, blend and cull options applied as device render
 * states. States are saved as they are changed and put back after the last draw. Depending on the
 * cull option and blend mode, the subset is drawn once or twice.
 */
#include "model/extension/subset_draw.h"

#include <optional>

#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_device.h"

namespace {

// Blend factors that keep the colour already drawn, so that a pass writes depth only.
class DepthOnlyBlend {
 public:
  // Zero times the new colour plus one times the old leaves the target unchanged, provided
  // blending is enabled.
  DepthOnlyBlend()
      : source_(SaveAndSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO)),
        destination_(SaveAndSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE)) {}
  void Restore() const {
    RestoreRenderState(source_);
    RestoreRenderState(destination_);
  }

 private:
  SavedRenderState source_;
  SavedRenderState destination_;
};

void SetCullMode(uint32_t cull) {
  if (IDirect3DDevice9Ex* device = velkor::graphic::current_device()) device->SetRenderState(D3DRS_CULLMODE, cull);
}

// Mirroring reverses the winding of triangles, so the two one-sided modes swap; "none" passes
// through.
uint32_t MirroredCull(int32_t cull, bool mirrored) {
  if (mirrored && cull == D3DCULL_CW) return D3DCULL_CCW;
  if (mirrored && cull == D3DCULL_CCW) return D3DCULL_CW;
  return static_cast<uint32_t>(cull);
}

}  // namespace

void DrawSubsetWithExtend(ID3DXMesh* mesh, uint32_t attribute, int32_t blend, const SCommonMaterialExtend& extend,
                          bool inverted, bool mirrored) {
  if (mesh == nullptr) return;
  // Being both inverted and mirrored cancels out, and the clockwise mode comes first again.
  const bool flip = mirrored ? !inverted : inverted;
  const uint32_t first_cull = flip ? D3DCULL_CCW : D3DCULL_CW;
  const uint32_t second_cull = flip ? D3DCULL_CW : D3DCULL_CCW;
  auto draw_with_cull = [&](uint32_t cull) {
    SetCullMode(cull);
    mesh->DrawSubset(attribute);
  };

  SavedRenderState z_enable;
  if (extend.z_enable != kExtendNotSet) {
    z_enable = SaveAndSetRenderState(D3DRS_ZENABLE, static_cast<uint32_t>(extend.z_enable));
  }
  SavedRenderState z_write;
  std::optional<DepthOnlyBlend> write_only;
  if (extend.z_write != kExtendNotSet) {
    z_write = SaveAndSetRenderState(D3DRS_ZWRITEENABLE, extend.z_write != 0 ? 1u : 0u);
    if (extend.z_write == kZWriteOnly) write_only.emplace();
  }

  SavedRenderState cull;
  if (extend.cull != kExtendNotSet) {
    if (extend.cull == kCullCwThenCcw || extend.cull == kCullCcwThenCw) {
      const bool cw_first = extend.cull == kCullCwThenCcw;
      // Only this first change saves the old mode; the second draw sets its mode without saving,
      // so the caller's mode is what gets restored.
      cull = SaveAndSetRenderState(D3DRS_CULLMODE, cw_first ? first_cull : second_cull);
      mesh->DrawSubset(attribute);
      draw_with_cull(cw_first ? second_cull : first_cull);
    } else {
      cull = SaveAndSetRenderState(D3DRS_CULLMODE, MirroredCull(extend.cull, mirrored));
      mesh->DrawSubset(attribute);
    }
  } else if (blend >= kBlendAlpha0 && blend <= kBlendAlpha3) {
    draw_with_cull(first_cull);
    draw_with_cull(second_cull);
  } else if (blend == kBlendCopyA && extend.z_write != kZWriteOnly) {
    // The first draw fills depth only, so the second blends just the nearest surfaces.
    const DepthOnlyBlend depth_pass;
    mesh->DrawSubset(attribute);
    depth_pass.Restore();
    mesh->DrawSubset(attribute);
  } else {
    mesh->DrawSubset(attribute);
  }

  RestoreRenderState(cull);
  RestoreRenderState(z_enable);
  RestoreRenderState(z_write);
  if (write_only) write_only->Restore();
}
