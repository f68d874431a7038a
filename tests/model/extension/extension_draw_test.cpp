// The draw-time helpers of extended subsets: the passes and states of a subset's draw, the
// scroll matrix and the overwritten normals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/graphics/drawing/graphic_device.h"
#include "model/extension/scroll_matrix.h"
#include "model/extension/subset_draw.h"
#include "model/extension/subset_normals.h"
#include "tests/support/headless_device.h"

namespace extension_draw_test {

// The states in force at one draw of a subset.
struct DrawState {
  uint32_t attribute;
  uint32_t cull;
  uint32_t z_enable;
  uint32_t z_write;
  uint32_t source_blend;
  uint32_t destination_blend;
  // Memberwise equality lets a whole vector of draws be compared at once, which checks the number
  // and order of the passes as well as their states.
  bool operator==(const DrawState&) const = default;
};

// GoogleTest finds this operator through the namespace of DrawState and uses it to print
// mismatching draws readably.
std::ostream& operator<<(std::ostream& out, const DrawState& s) {
  return out << "{attr " << s.attribute << " cull " << s.cull << " z " << s.z_enable << " zw " << s.z_write
             << " blend " << s.source_blend << "/" << s.destination_blend << "}";
}

// A mesh that only records the device's states at each DrawSubset.
class RecordingMesh final : public ID3DXMesh {
 public:
  ~RecordingMesh() override = default;
  // The states are read back from the current device during the call, since DrawSubsetWithExtend
  // may change them again before it returns. A device must therefore exist before any draw.
  HRESULT DrawSubset(uint32_t attribId) override {
    IDirect3DDevice9Ex* device = velkor::graphic::current_device();
    DrawState state{attribId, 0, 0, 0, 0, 0};
    device->GetRenderState(D3DRS_CULLMODE, &state.cull);
    device->GetRenderState(D3DRS_ZENABLE, &state.z_enable);
    device->GetRenderState(D3DRS_ZWRITEENABLE, &state.z_write);
    device->GetRenderState(D3DRS_SRCBLEND, &state.source_blend);
    device->GetRenderState(D3DRS_DESTBLEND, &state.destination_blend);
    draws.push_back(state);
    return D3D_OK;
  }
  // The remaining methods only satisfy the interface: counts are 0 and operations report
  // E_NOTIMPL, so the code under test can rely on nothing but DrawSubset.
  uint32_t GetNumFaces() override { return 0; }
  uint32_t GetNumVertices() override { return 0; }
  uint32_t GetFVF() override { return 0; }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9*) override { return E_NOTIMPL; }
  uint32_t GetNumBytesPerVertex() override { return 0; }
  uint32_t GetOptions() override { return 0; }
  HRESULT GetDevice(IDirect3DDevice9Ex**) override { return E_NOTIMPL; }
  HRESULT CloneMeshFVF(uint32_t, uint32_t, IDirect3DDevice9Ex*, ID3DXMesh**) override { return E_NOTIMPL; }
  HRESULT CloneMesh(uint32_t, const D3DVERTEXELEMENT9*, IDirect3DDevice9Ex*, ID3DXMesh**) override {
    return E_NOTIMPL;
  }
  HRESULT LockVertexBuffer(uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT UnlockVertexBuffer() override { return E_NOTIMPL; }
  HRESULT LockIndexBuffer(uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT UnlockIndexBuffer() override { return E_NOTIMPL; }
  HRESULT LockAttributeBuffer(uint32_t, uint32_t**) override { return E_NOTIMPL; }
  HRESULT UnlockAttributeBuffer() override { return E_NOTIMPL; }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE*, uint32_t) override { return E_NOTIMPL; }
  HRESULT OptimizeInplace(uint32_t, const uint32_t*, uint32_t*, uint32_t*, ID3DXBuffer**) override {
    return E_NOTIMPL;
  }
  HRESULT GenerateAdjacency(float, uint32_t*) override { return E_NOTIMPL; }

  std::vector<DrawState> draws;
};

constexpr uint32_t kCw = D3DCULL_CW;
constexpr uint32_t kCcw = D3DCULL_CCW;
// A source factor of zero with a destination factor of one leaves the colour target unchanged, so
// a pass drawn with this pair affects depth only.
constexpr uint32_t kZero = D3DBLEND_ZERO;
constexpr uint32_t kOne = D3DBLEND_ONE;
constexpr uint32_t kSrcAlpha = D3DBLEND_SRCALPHA;
constexpr uint32_t kInvSrcAlpha = D3DBLEND_INVSRCALPHA;

class ExtensionDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    SetStates(D3DCULL_NONE, 1, 1, kSrcAlpha, kInvSrcAlpha);
  }
  void SetStates(uint32_t cull, uint32_t z_enable, uint32_t z_write, uint32_t source, uint32_t destination) {
    device_->SetRenderState(D3DRS_CULLMODE, cull);
    device_->SetRenderState(D3DRS_ZENABLE, z_enable);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, z_write);
    device_->SetRenderState(D3DRS_SRCBLEND, source);
    device_->SetRenderState(D3DRS_DESTBLEND, destination);
  }
  static DrawState State(uint32_t cull, uint32_t z_enable, uint32_t z_write, uint32_t source = kSrcAlpha,
                         uint32_t destination = kInvSrcAlpha) {
    // 7 has to match the attribute id that the test passes to DrawSubsetWithExtend.
    return DrawState{7, cull, z_enable, z_write, source, destination};
  }
};

TEST_F(ExtensionDrawTest, PassesFollowCullBlendAndDepthOptions) {
  struct Case {
    const char* what;
    int32_t cull;
    int32_t z_enable;
    int32_t z_write;
    // Without a cull option, kBlendAlpha and kBlendAlpha0 draw two passes, one per cull direction;
    // an explicit cull reduces kBlendAlpha3 to one. kBlendCopyA draws a depth-only pass before the
    // normal one, and kZWriteOnly leaves out that second pass.
    int32_t blend;
    // For the two-pass cull modes, inverted swaps the order, and mirrored on top of it swaps it
    // back. For a single cull direction, mirrored flips it while inverted alone does not.
    bool inverted;
    bool mirrored;
    std::vector<DrawState> draws;
    // The alpha cases without a cull option leave the cull mode of their last pass on the device;
    // the other cases end with the mode they started from.
    uint32_t cull_after;
  };
  const int32_t unset = kExtendNotSet;
  const Case cases[] = {
      {"plain", unset, unset, unset, kBlendCopy, false, false, {State(D3DCULL_NONE, 1, 1)}, D3DCULL_NONE},
      {"cw_ccw", kCullCwThenCcw, unset, unset, kBlendCopy, false, false, {State(kCw, 1, 1), State(kCcw, 1, 1)},
       D3DCULL_NONE},
      {"ccw_cw", kCullCcwThenCw, unset, unset, kBlendCopy, false, false, {State(kCcw, 1, 1), State(kCw, 1, 1)},
       D3DCULL_NONE},
      {"cw_ccw inverted", kCullCwThenCcw, unset, unset, kBlendCopy, true, false,
       {State(kCcw, 1, 1), State(kCw, 1, 1)}, D3DCULL_NONE},
      {"cw_ccw inverted and mirrored", kCullCwThenCcw, unset, unset, kBlendCopy, true, true,
       {State(kCw, 1, 1), State(kCcw, 1, 1)}, D3DCULL_NONE},
      {"cw mirrored", D3DCULL_CW, unset, unset, kBlendCopy, false, true, {State(kCcw, 1, 1)}, D3DCULL_NONE},
      {"ccw inverted only", D3DCULL_CCW, unset, unset, kBlendCopy, true, false, {State(kCcw, 1, 1)},
       D3DCULL_NONE},
      {"alpha", unset, unset, unset, kBlendAlpha, false, false, {State(kCw, 1, 1), State(kCcw, 1, 1)}, kCcw},
      {"alpha0 mirrored", unset, unset, unset, kBlendAlpha0, false, true, {State(kCcw, 1, 1), State(kCw, 1, 1)},
       kCw},
      {"alpha with a cull of its own", D3DCULL_NONE, unset, unset, kBlendAlpha3, false, false,
       {State(D3DCULL_NONE, 1, 1)}, D3DCULL_NONE},
      {"add0 draws once", unset, unset, unset, kBlendAdd0, false, false, {State(D3DCULL_NONE, 1, 1)},
       D3DCULL_NONE},
      {"copya", unset, unset, unset, kBlendCopyA, false, false,
       {State(D3DCULL_NONE, 1, 1, kZero, kOne), State(D3DCULL_NONE, 1, 1)}, D3DCULL_NONE},
      {"copya with zwrite only", unset, unset, kZWriteOnly, kBlendCopyA, false, false,
       {State(D3DCULL_NONE, 1, 1, kZero, kOne)}, D3DCULL_NONE},
      {"zwrite only", unset, 2, kZWriteOnly, kBlendCopy, false, false, {State(D3DCULL_NONE, 2, 1, kZero, kOne)},
       D3DCULL_NONE},
      {"zenable and zwrite off", unset, 0, 0, kBlendCopy, false, false, {State(D3DCULL_NONE, 0, 0)},
       D3DCULL_NONE},
  };
  for (const Case& c : cases) {
    // Needed for every case, because an alpha case can leave a changed cull mode behind for the
    // next one.
    SetStates(D3DCULL_NONE, 1, 1, kSrcAlpha, kInvSrcAlpha);
    SCommonMaterialExtend extend;
    extend.cull = c.cull;
    extend.z_enable = c.z_enable;
    extend.z_write = c.z_write;
    // A new mesh for each case starts with an empty list of draws.
    RecordingMesh mesh;
    DrawSubsetWithExtend(&mesh, 7, c.blend, extend, c.inverted, c.mirrored);
    EXPECT_EQ(mesh.draws, c.draws) << c.what;
    EXPECT_EQ(Render(D3DRS_CULLMODE), c.cull_after) << c.what;
    // Unlike the cull mode, the depth and blend states have to be back at their starting values
    // after every case.
    EXPECT_EQ(Render(D3DRS_ZENABLE), 1u) << c.what;
    EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 1u) << c.what;
    EXPECT_EQ(Render(D3DRS_SRCBLEND), kSrcAlpha) << c.what;
    EXPECT_EQ(Render(D3DRS_DESTBLEND), kInvSrcAlpha) << c.what;
  }
}

TEST(ExtensionScrollTest, ScrollMatrixTakesTheFractionsTowardZero) {
  D3DXMATRIX m;
  MakeScrollMatrix(&m, D3DXVECTOR2(0.75f, -0.5f), 3.0f, false, false);
  // 0.75 * 3 = 2.25 leaves 0.25, and -0.5 * 3 = -1.5 leaves -0.5. Rounding down instead of toward
  // zero would turn the second into +0.5.
  EXPECT_EQ(m._31, 0.25f);
  EXPECT_EQ(m._32, -0.5f);
  EXPECT_EQ(m._11, 1.0f);
  EXPECT_EQ(m._22, 1.0f);
  EXPECT_EQ(m._12, 0.0f);
  EXPECT_EQ(m._44, 1.0f);

  // A hundredth of a full turn, 3.6 degrees, is the rotation expected for the call below.
  const float angle = 2.0f * D3DX_PI / 100.0f;
  struct Case {
    bool animated;
    float sx;
    float sy;
  };
  // Both cases pass the same scroll and time; only the animated flag differs, and it decides which
  // scale is expected.
  for (const Case& c : {Case{true, 0.98f, 0.98f}, Case{false, 0.6f, 0.5f}}) {
    MakeScrollMatrix(&m, D3DXVECTOR2(0.1f, 2.0f), 2.0f, true, c.animated);
    D3DXMATRIX scaling, rotation, expected;
    D3DXMatrixScaling(&scaling, c.sx, c.sy, 0.0f);
    D3DXMatrixRotationZ(&rotation, angle);
    // Scaling comes first, so _12 is sx * sin(angle); the other order would give sy * sin(angle).
    // Only the case with 0.6 and 0.5 can tell the two apart, as the other scales equally on both
    // axes.
    D3DXMatrixMultiply(&expected, &scaling, &rotation);
    EXPECT_EQ(m._11, expected._11) << c.animated;
    EXPECT_EQ(m._12, expected._12) << c.animated;
    EXPECT_EQ(m._21, expected._21) << c.animated;
    EXPECT_EQ(m._22, expected._22) << c.animated;
    // The zero z scale passed to D3DXMatrixScaling survives the rotation about z.
    EXPECT_EQ(m._33, 0.0f) << c.animated;
    // Checks against the plain formula as well, so the test does not rest on the D3DX helpers
    // alone; the tolerance allows for float rounding.
    EXPECT_NEAR(m._11, c.sx * std::cos(angle), 1e-6f);
    EXPECT_EQ(m._31, 0.1f * 2.0f) << c.animated;
    // 2.0 * 2.0 = 4 is a whole number, so no fraction remains, while 0.1 * 2.0 is below 1 and is
    // kept as it is.
    EXPECT_EQ(m._32, 0.0f) << c.animated;
  }
}

TEST(ExtensionNormalsTest, OverwritesListedNormalsAndRefusesWhatDoesNotFit) {
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 4, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL, nullptr, mesh.put()), D3D_OK);
  const uint32_t listed[] = {1, 3};
  const D3DXVECTOR3 normal(0.0f, -1.0f, 0.5f);
  EXPECT_EQ(OverwriteSubsetNormals(mesh.get(), listed, normal), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  const auto* vertices = static_cast<const float*>(data);
  for (uint32_t i = 0; i < 4; ++i) {
    // Each vertex is six floats, position then normal, so the normal of vertex 3 starts at float
    // 21. Its x is not checked, because 0 is expected whether or not the normal was written.
    const float* n = vertices + i * 6 + 3;
    const bool written = i == 1 || i == 3;
    EXPECT_EQ(n[1], written ? -1.0f : 0.0f) << i;
    EXPECT_EQ(n[2], written ? 0.5f : 0.0f) << i;
  }
  mesh->UnlockVertexBuffer();

  // Index 0 is valid and 4 is the first past the four vertices, so a single bad entry is enough to
  // refuse the list.
  const uint32_t past_the_end[] = {0, 4};
  EXPECT_EQ(OverwriteSubsetNormals(mesh.get(), past_the_end, normal), E_INVALIDARG);

  ComPtr<ID3DXMesh> no_normals;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, nullptr, no_normals.put()), D3D_OK);
  // The list also names vertex 3, which this three-vertex mesh lacks. Getting E_FAIL and not
  // E_INVALIDARG shows that missing normals take precedence over a bad index.
  EXPECT_EQ(OverwriteSubsetNormals(no_normals.get(), listed, normal), E_FAIL);
}

}  // namespace extension_draw_test
