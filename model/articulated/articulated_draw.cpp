// Drawing a figure in two passes: depth and stencil where its parts' texels pass the alpha test
// and lie in front of the scene, then colour where the stencil holds the figure's reference, so
// the parts overlap each other as ordered and the scene cuts the figure as one shape.
#include <cmath>
#include <cstdint>
#include <optional>

#include "device/graphics/resources/d3d_texture.h"
#include "model/articulated/articulated.h"
#include "model/articulated/camera_counter.h"
#include "model/articulated/render_preprocess.h"
#include "vlib/log.h"
#include "vlib/text/error_text.h"

namespace articulated {

namespace {

constexpr int kDepthPass = 1;
constexpr int kColorPass = 2;

// Two triangles share the diagonal from corner 1 to corner 2, so the corners run 0, 1 on one side
// and 2, 3 on the opposite one.
constexpr uint16_t kQuadIndices[] = {2, 0, 1, 1, 3, 2};
// Four triangles, one for each outer edge, meet at vertex 4, the centre.
constexpr uint16_t kFanIndices[] = {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};

// The comparison that passes exactly where `func` fails.
constexpr uint32_t OppositeComparison(uint32_t func) { return 9 - func; }

// Pixel centres: Direct3D 9 addresses pixels at integer coordinates.
float SnapToPixel(float v) { return std::floor(v + 0.5f) - 0.5f; }

// The states a two-pass alpha drawing changes; none unless depth is written and they can be read.
struct AlphaPassStates {
  uint32_t zWrite = 0;
  uint32_t alphaRef = 0;
  uint32_t alphaFunc = 0;
};

// Empty when depth writing is off, as Draw sets it before the colour pass, or when a state cannot
// be read; DrawPart then draws the part once with the states as they are.
std::optional<AlphaPassStates> ReadAlphaPassStates(IDirect3DDevice9Ex& device) {
  AlphaPassStates states;
  if (FAILED(device.GetRenderState(D3DRS_ZWRITEENABLE, &states.zWrite)) || states.zWrite == 0 ||
      FAILED(device.GetRenderState(D3DRS_ALPHAREF, &states.alphaRef)) ||
      FAILED(device.GetRenderState(D3DRS_ALPHAFUNC, &states.alphaFunc)))
    return std::nullopt;
  return states;
}

void DrawGeometry(IDirect3DDevice9Ex& device, const SPartState& state) {
  const bool fan = state.hasCentre;
  device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, fan ? kCornerCount + 1 : kCornerCount, fan ? 4 : 2,
                                fan ? kFanIndices : kQuadIndices, D3DFMT_INDEX16, state.vertices.data(),
                                sizeof(SVertex));
}

}  // namespace

void CArticulated::Draw(CRenderPreprocess& preprocess, BlendModeFilter filter) {
  // The top byte of the base colour is its alpha, so a fully transparent figure leaves neither
  // depth nor stencil behind.
  if (!visible_ || (baseColor_ >> 24) == 0 || !current_.animation) return;
  IDirect3DDevice9Ex* device = preprocess.Device();
  if (!device) return;
  // Ground depth depends on the camera, so a new camera count makes the vertices stale even where
  // the figure's screen position stays the same.
  if (!std::isnan(groundHeight_) && CameraCounter() != cameraCounterSeen_) {
    cameraCounterSeen_ = CameraCounter();
    pose_.verticesDirty = true;
  }
  // The depth range test below reads the screenZ that this writes.
  if (placement_.worldPlacement) PlaceInView(preprocess.Camera());
  if (!InDepthRange(placement_.screenZ)) return;
  Prepare(&preprocess.Camera());
  preprocess.PrepareFigure();

  const std::optional<uint32_t> zfunc = preprocess.CapturedRenderState(D3DRS_ZFUNC);
  uint32_t depth_func = zfunc.value_or(D3DCMP_LESSEQUAL);
  // The equal case is taken out of the captured function, so a texel at exactly the stored depth
  // fails; LESSEQUAL becomes LESS. Other functions are used as they are.
  if (depth_func == D3DCMP_LESSEQUAL) depth_func = D3DCMP_LESS;
  else if (depth_func == D3DCMP_GREATEREQUAL) depth_func = D3DCMP_GREATER;
  device->SetRenderState(D3DRS_ZFUNC, depth_func);
  // Where the alpha and depth tests pass, the stencil takes the reference value; with colour
  // writing off, this pass leaves no visible pixels.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  preprocess.ApplyRenderState(D3DRS_ALPHAREF, 0);
  preprocess.ApplyRenderState(D3DRS_ALPHATESTENABLE, 1);
  preprocess.ApplyRenderState(D3DRS_ZENABLE, 1);
  preprocess.ApplyRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  std::vector<SPartState>& states = pose_.States();
  const std::vector<int>& draw_list = pose_.DrawList();
  // Counting down with the test before the decrement keeps the unsigned index valid and copes with
  // an empty list.
  for (size_t i = draw_list.size(); i-- > 0;) {
    SPartState& state = states[static_cast<size_t>(draw_list[i])];
    if (state.part->type == kPartTypeNormal) DrawPart(preprocess, filter, state, kDepthPass);
  }

  // The stencil already holds the outcome of the depth and alpha tests, so both are off here. With
  // depth on, the figure would be tested against its own depth from the first pass.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  preprocess.ApplyRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // List order lets later parts blend over earlier ones.
  for (int index : draw_list) {
    SPartState& state = states[static_cast<size_t>(index)];
    if (state.part->type == kPartTypeNormal) DrawPart(preprocess, filter, state, kColorPass);
  }
}

void CArticulated::DrawPart(CRenderPreprocess& preprocess, BlendModeFilter filter, SPartState& state, int pass) {
  const SsCellMap* cell_map = state.cellMap;
  if (!cell_map || !PassesFilter(filter, state.blendMode)) return;
  IDirect3DDevice9Ex& device = *preprocess.Device();
  preprocess.SelectBlendMode(pass == kDepthPass ? kDepthPassBlend : state.blendMode);
  preprocess.SelectAddressMode(cell_map->wrapMode);
  const bool below_linear = preprocess.SelectFilters(cell_map->overrideTexSettings, cell_map->filterMode);
  // Snapping is stored in the part's vertices during the depth pass, so the colour pass covers the
  // same pixels as the stencil. An x of 10.3 becomes 9.5 and 10.6 becomes 10.5; snapping again
  // changes nothing.
  if (below_linear && pass == kDepthPass) {
    const int count = state.hasCentre ? kCornerCount + 1 : kCornerCount;
    for (int i = 0; i < count; ++i) {
      SVertex& vertex = state.vertices[static_cast<size_t>(i)];
      vertex.x = SnapToPixel(vertex.x);
      vertex.y = SnapToPixel(vertex.y);
    }
  }
  // A cell map without a texture unbinds the previous one, so the part does not show another
  // part's image. A failed call is logged and drawing goes on.
  const D3DTexture* texture = cell_map->texture.get();
  if (const HRESULT hr = device.SetTexture(0, texture ? texture->Texture2D() : nullptr); FAILED(hr))
    LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<uint32_t>(hr)));

  const std::optional<AlphaPassStates> saved =
      preprocess.AlphaReference() != 0 ? ReadAlphaPassStates(device) : std::nullopt;
  if (!saved) {
    DrawGeometry(device, state);
    return;
  }
  // Texels that pass the test against this reference write depth in the first draw.
  device.SetRenderState(D3DRS_ALPHAREF, static_cast<uint32_t>(preprocess.AlphaReference()));
  DrawGeometry(device, state);
  // The second draw takes the remaining texels without writing depth, so in the depth pass faint
  // edges still mark the stencil but do not hide what lies behind them. GREATER is 5, so its
  // opposite is 9 - 5 = 4, LESSEQUAL.
  device.SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device.SetRenderState(D3DRS_ALPHAFUNC, OppositeComparison(saved->alphaFunc));
  DrawGeometry(device, state);
  // The next part reads these states again. If depth writing stayed off, ReadAlphaPassStates would
  // come back empty and that part would write no depth.
  device.SetRenderState(D3DRS_ALPHAFUNC, saved->alphaFunc);
  device.SetRenderState(D3DRS_ALPHAREF, saved->alphaRef);
  device.SetRenderState(D3DRS_ZWRITEENABLE, saved->zWrite);
}

}  // namespace articulated
