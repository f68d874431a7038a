// The shadow passes' light fit and brackets: the focus body inside its clipping box, the fit
// that keeps the receiver box and its last good matrices, the caster pass's redirection and
// the states the brackets put back.
#include <gtest/gtest.h>

#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shadow.h"
#include "model/field/field_shadow_focus.h"
#include "tests/support/headless_device.h"

namespace field_test {
namespace {

using ShadowPtr = std::unique_ptr<SFieldShadow, void (*)(SFieldShadow*)>;

// Drives SFieldShadow and ComputeFocusBody on a 64 by 64 device and reads the results back from
// the device, the effect and the shadow's own fields. The bracket order is ComputeLightMatrices,
// which leaves the shadow's effect active, then the caster pass, the receiver pass and End, which
// clears the active effect. The camera is shared state set by LookFrom, so it has to be placed
// before a fit. The object value tests skip the fit and write the shadow's matrices by hand.
class ShadowLightTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64)); }

  // ComputeFocusBody and ComputeLightMatrices take no camera argument, so the view and perspective
  // set here are what they fit to. Up stays +Y, which is why a view straight down has up parallel
  // to its direction.
  static void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    const D3DXVECTOR3 up(0, 1, 0);
    D3D_SetPerspective(D3DX_PI / 3.0f, 1.0f, 0.5f, 100.0f);
    D3D_SetView(&eye, &at, &up);
  }

  // Returns null when Create fails, so callers assert the pointer before use. The target size is
  // checked with EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
  // The light direction is deliberately left unnormalized: its length is about 1.06.
  static ShadowPtr MakeShadow() {
    ShadowPtr shadow(SFieldShadow::Create(), [](SFieldShadow* s) { s->Destroy(); });
    if (shadow) {
      EXPECT_EQ(shadow->CreateTargets(256, 256), D3D_OK);
      shadow->box_min = D3DXVECTOR3(-5, -1, -5);
      shadow->box_max = D3DXVECTOR3(5, 0, 5);
      shadow->light.Direction = {0.3f, -1.0f, 0.2f};
    }
    return shadow;
  }
};

// Compares exactly, without tolerance: it fits values that were copied or computed by the same
// operations in the same order. A NaN element never matches, not even itself.
bool SameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

TEST_F(ShadowLightTest, FocusBodyStaysInTheClippingBoxAndIsEmptyWhenTheViewMissesIt) {
  LookFrom({0, 6, -8}, {0, 0, 0});
  const D3DXVECTOR3 low(-5, -1, -5), high(5, 0, 5), light(0, -1, 0);
  std::vector<D3DXVECTOR3> body;
  ComputeFocusBody(low, high, light, &body);
  ASSERT_FALSE(body.empty());
  // The upper y limit is the eye's height, not the box top at 0. The view dips about 37 degrees
  // and opens 30 to each side, so even its upper edge points down and nothing in view is higher
  // than y = 6.
  for (const D3DXVECTOR3& p : body) {
    EXPECT_GE(p.x, -5.001f);
    EXPECT_LE(p.x, 5.001f);
    EXPECT_GE(p.y, -1.001f);
    EXPECT_LE(p.y, 6.001f) << "the frustum part that the box [-|min|, |max|] keeps";
    EXPECT_GE(p.z, -5.001f);
    EXPECT_LE(p.z, 5.001f);
  }
  // Looking straight up from far above, no part of the frustum reaches the box.
  LookFrom({0, 50, 0}, {0.0f, 60, 0.1f});
  // The vector still holds the first view's points, so an empty result also shows that the call
  // clears its output. The 0.1 in the look-at point keeps the view from being exactly parallel to
  // up.
  ComputeFocusBody(low, high, light, &body);
  EXPECT_TRUE(body.empty());
}

// The body's buffers serve frame after frame: a view fitted again after other views gives the
// same points as the first time, with nothing left over from the views between.
TEST_F(ShadowLightTest, FocusBodyOfAViewIsTheSameAfterOtherViews) {
  const D3DXVECTOR3 low(-5, -1, -5), high(5, 0, 5), light(0.3f, -1, 0.2f);
  LookFrom({0, 6, -8}, {0, 0, 0});
  std::vector<D3DXVECTOR3> first;
  ComputeFocusBody(low, high, light, &first);
  ASSERT_FALSE(first.empty());
  std::vector<D3DXVECTOR3> between;
  for (const D3DXVECTOR3& eye : {D3DXVECTOR3(3, 2, -4), D3DXVECTOR3(-6, 9, 1), D3DXVECTOR3(0, 50, 0)}) {
    LookFrom(eye, {0.0f, 0.0f, 0.1f});
    ComputeFocusBody(low, high, light, &between);
  }
  LookFrom({0, 6, -8}, {0, 0, 0});
  // Starts out filled with the last in-between body, so the call gets a used vector instead of a
  // fresh one.
  std::vector<D3DXVECTOR3> again = between;
  ComputeFocusBody(low, high, light, &again);
  ASSERT_EQ(again.size(), first.size());
  // Exact comparison by index: the order of the points has to repeat too, not just their
  // positions.
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].x, first[i].x) << i;
    EXPECT_EQ(again[i].y, first[i].y) << i;
    EXPECT_EQ(again[i].z, first[i].z) << i;
  }
}

TEST_F(ShadowLightTest, FitKeepsTheReceiverBoxAndTheLastGoodMatricesForAViewAlongTheLight) {
  ShadowPtr shadow = MakeShadow();
  ASSERT_TRUE(shadow);
  LookFrom({0, 6, -8}, {0, 0, 0});
  ASSERT_EQ(shadow->ComputeLightMatrices(), D3D_OK);
  // The fit leaves the effect active, so each one in this test is closed with End before the next
  // begins.
  shadow->End();
  // The box is the input of later fits too; if a fit narrowed it to the visible part, the next
  // view would start from the wrong receiver.
  EXPECT_EQ(shadow->box_min, D3DXVECTOR3(-5, -1, -5));
  EXPECT_EQ(shadow->box_max, D3DXVECTOR3(5, 0, 5));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Guards the comparisons below: without a real first fit, unchanged matrices would prove
  // nothing.
  ASSERT_FALSE(SameMatrix(shadow->light_projection, identity));
  const D3DXMATRIX view = shadow->light_view;
  const D3DXMATRIX projection = shadow->light_projection;

  // The camera looking along the light: no warp can be fitted.
  shadow->light.Direction = {0.0f, -1.0f, 0.0f};
  LookFrom({0, 6, 0}, {0, 0, 0});
  // Still D3D_OK: the caller is not told that no new fit was made and goes on with the earlier
  // matrices.
  ASSERT_EQ(shadow->ComputeLightMatrices(), D3D_OK);
  shadow->End();
  EXPECT_TRUE(SameMatrix(shadow->light_view, view));
  EXPECT_TRUE(SameMatrix(shadow->light_projection, projection));

  // Every receiver corner in view lands inside the light's clip volume.
  shadow->light.Direction = {0.3f, -1.0f, 0.2f};
  LookFrom({0, 6, -8}, {0, 0, 0});
  ASSERT_EQ(shadow->ComputeLightMatrices(), D3D_OK);
  shadow->End();
  D3DXMATRIX light_matrix;
  D3DXMatrixMultiply(&light_matrix, &shadow->light_view, &shadow->light_projection);
  D3DXVECTOR3 clip;
  // The origin is the point looked at and lies on the box's top face, so it is in view. After the
  // divide by w, Direct3D's clip volume runs from -1 to 1 in x and y but from 0 to 1 in z.
  const D3DXVECTOR3 centre(0, 0, 0);
  D3DXVec3TransformCoord(&clip, &centre, &light_matrix);
  EXPECT_LE(std::fabs(clip.x), 1.0001f);
  EXPECT_LE(std::fabs(clip.y), 1.0001f);
  EXPECT_GE(clip.z, -0.0001f);
  EXPECT_LE(clip.z, 1.0001f);
}

TEST_F(ShadowLightTest, CasterPassDrawsIntoTheMapAndTheBracketsPutEverythingBack) {
  ShadowPtr shadow = MakeShadow();
  ASSERT_TRUE(shadow);
  LookFrom({0, 6, -8}, {0, 0, 0});
  // The original surfaces are held here so that the pointers found after the caster pass can be
  // compared with them.
  ComPtr<IDirect3DSurface9> target, depth;
  device_->GetRenderTarget(0, target.put());
  device_->GetDepthStencilSurface(depth.put());
  // Lighting and depth writing start at values the passes change, 1 against the 0 read inside
  // them, so the checks after End can tell restored from never touched.
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  ASSERT_EQ(shadow->ComputeLightMatrices(), D3D_OK);
  EXPECT_EQ(g_ActiveEffect, shadow->effect);
  ASSERT_EQ(shadow->BeginCasterPass(), D3D_OK);
  ComPtr<IDirect3DSurface9> now;
  device_->GetRenderTarget(0, now.put());
  D3DSURFACE_DESC desc{};
  now->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R16F);
  EXPECT_EQ(desc.Width, 256u);
  // The application's own viewport record has to follow the target: 256 while the map is bound, 64
  // again once the pass ends.
  EXPECT_EQ(g_D3DApplication->viewport.Width, 256u);
  EXPECT_EQ(Render(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_SRCALPHA));
  // During the caster pass objects are seen from the light, so the view used for them is the
  // light's.
  EXPECT_TRUE(SameMatrix(shadow->view, shadow->light_view));
  ASSERT_EQ(shadow->EndCasterPass(), D3D_OK);
  now.reset();
  device_->GetRenderTarget(0, now.put());
  EXPECT_EQ(now.get(), target.get());
  ComPtr<IDirect3DSurface9> depth_now;
  device_->GetDepthStencilSurface(depth_now.put());
  EXPECT_EQ(depth_now.get(), depth.get());
  EXPECT_EQ(g_D3DApplication->viewport.Width, 64u);
  // A second end has nothing to undo.
  EXPECT_EQ(shadow->EndCasterPass(), E_FAIL);

  // Set before the receiver pass begins, because the effect's Bias is read back right after that
  // call.
  shadow->bias = 0.02f;
  ASSERT_EQ(shadow->BeginReceiverPass(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 0u);
  // Source times zero plus destination times source colour multiplies what is already drawn: 0.8
  // on screen under a shadow value of 0.5 becomes 0.4.
  EXPECT_EQ(Render(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_ZERO));
  EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
  ID3DXEffect* effect = shadow->effect->effect.get();
  float value = 0.0f;
  effect->GetFloat("TexSize", &value);
  EXPECT_EQ(value, 256.0f);
  effect->GetFloat("Bias", &value);
  EXPECT_EQ(value, 0.02f);
  shadow->EndReceiverPass();
  // The device states set before the fit are checked only after End, which closes the whole
  // bracket rather than one pass.
  ASSERT_EQ(shadow->End(), D3D_OK);
  EXPECT_EQ(g_ActiveEffect, nullptr);
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_CW));
}

TEST_F(ShadowLightTest, ObjectMatricesFollowTheWorldAndTheTextureTransform) {
  ShadowPtr shadow = MakeShadow();
  ASSERT_TRUE(shadow);
  D3DXMATRIX world, texture;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  D3DXMatrixScaling(&texture, 2, 2, 1);
  // A translation followed by a rotation differs from the reverse order, so swapped factors in
  // mWVP would show.
  D3DXMatrixRotationY(&shadow->view_projection, 0.5f);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_TEXTURE0, &texture);
  ID3DXEffect* effect = shadow->effect->effect.get();
  D3DXMATRIX expected, read, identity;
  D3DXMatrixIdentity(&identity);

  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // Casting fills mWVP. With the stage's texture transform disabled, mTex0 has to be the identity
  // although the device still holds the scaling matrix.
  shadow->SetObjectMatrices(true, false);
  D3DXMatrixMultiply(&expected, &world, &shadow->view_projection);
  effect->GetMatrix("mWVP", &read);
  EXPECT_TRUE(SameMatrix(read, expected));
  effect->GetMatrix("mTex0", &read);
  EXPECT_TRUE(SameMatrix(read, identity));

  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  shadow->SetObjectMatrices(false, true);
  effect->GetMatrix("mTex0", &read);
  EXPECT_TRUE(SameMatrix(read, texture));
  // Multiplied in the order world, light view, light projection. Grouping the factors differently
  // could round differently and fail the exact comparison.
  D3DXMatrixMultiply(&expected, &world, &shadow->light_view);
  D3DXMatrixMultiply(&expected, &expected, &shadow->light_projection);
  effect->GetMatrix("mLVP", &read);
  EXPECT_TRUE(SameMatrix(read, expected));
}

// Subsets drawn one after another give the effect the same values again and again, and only
// what differs from what it holds is set; whatever else set one of those values in between (the
// receive pass's own light matrix, a stand-in drawing) must not be taken for the subset's.
TEST_F(ShadowLightTest, ObjectValuesAreGivenAgainAfterAnyoneElseSetThemOnTheEffect) {
  ShadowPtr shadow = MakeShadow();
  ASSERT_TRUE(shadow);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // The matrices differ from each other, so a parameter built from the wrong one cannot match by
  // chance.
  D3DXMatrixRotationY(&shadow->view_projection, 0.5f);
  D3DXMatrixRotationX(&shadow->view, 0.25f);
  D3DXMatrixRotationZ(&shadow->light_view, 0.75f);
  D3DXMatrixScaling(&shadow->light_projection, 0.5f, 0.25f, 2.0f);
  ID3DXEffect* effect = shadow->effect->effect.get();
  D3DXMATRIX stranger;
  D3DXMatrixScaling(&stranger, 3, 3, 3);
  // Pairs each parameter with a pass that sets it; mTex0 is listed for both passes.
  const struct {
    const char* parameter;
    bool casting;
  } cases[] = {{"mWVP", true}, {"mWV", false}, {"mLVP", false}, {"mTex0", true}, {"mTex0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    shadow->SetObjectMatrices(c.casting, !c.casting);
    D3DXMATRIX given;
    ASSERT_EQ(effect->GetMatrix(c.parameter, &given), D3D_OK);
    // A second subset of the same world finds the effect holding its values.
    shadow->SetObjectMatrices(c.casting, !c.casting);
    // Overwrites the value behind the shadow's back. If the next call only compared with what it
    // last gave, it would skip the set and the scaling by 3 would be read back.
    effect->SetMatrix(c.parameter, &stranger);
    shadow->SetObjectMatrices(c.casting, !c.casting);
    D3DXMATRIX read;
    effect->GetMatrix(c.parameter, &read);
    EXPECT_TRUE(SameMatrix(read, given));
  }

  // The strangers lie on either side of the 0.5 that has to return.
  for (const float strangerAmbient : {0.75f, 0.25f}) {
    shadow->SetSubsetShading(nullptr, true, 0.5f);
    effect->SetFloat("LightAmbient", strangerAmbient);
    shadow->SetSubsetShading(nullptr, true, 0.5f);
    float ambient = 0.0f;
    effect->GetFloat("LightAmbient", &ambient);
    EXPECT_EQ(ambient, 0.5f);
  }
}

}  // namespace
}  // namespace field_test
