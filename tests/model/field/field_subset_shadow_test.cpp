// The shadow passes drawn by the field material drawing itself rather than the frame fixture's
// stand-in: each caster goes into the shadow map and each receiver over the frame with its own
// world in the light's and the camera's view.
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_application.h"
#include "model/field/draw_field.h"
#include "model/field/draw_models.h"
#include "model/field/field_render_state.h"
#include "model/field/field_subset_draw.h"
#include "model/field_setting.h"
#include "model/instance/model_subset.h"
#include "model/object/d3d_mesh.h"
#include "tests/model/field/field_frame_fixture.h"

namespace field_test {
namespace {

int RedPart(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int GreenPart(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int BluePart(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

class FieldSubsetShadow : public FieldFrameTest {
 protected:
  // Every subset of the model drawn by the field material drawing.
  static void DrawnByTheFieldMaterial(CModel* model) {
    auto* container = static_cast<D3DMesh*>(model->object->rootFrame->pMeshContainer);
    ASSERT_NE(container, nullptr);
    SModelSubset* subsets = SubsetsOf(container);
    for (uint32_t i = 0; i < SubsetCountOf(container); ++i) subsets[i].draw = &DrawFieldSubset;
  }
};

// A white receiving ground and a red casting block over it, lit from straight above, both moved
// away from the origin by their worlds: only a caster and receiver drawn in their own places
// put the block's shadow on the ground below it.
TEST_F(FieldSubsetShadow, ACasterDarkensTheReceiverBelowItWhereverTheirWorldsPutThem) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(128, D3DFMT_D16, {2, 8, -6}, {2, 0, 2}));
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.0f, -1.0f, 0.0f};
  device_->SetLight(0, &light);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 2.0f, 0.0f, 2.0f);
  CModel* ground = Place("ground", Box{{-6, -0.5f, -6}, {6, 0, 6}, kWhite, 1, 0x1 | 0x2000});
  CModel* block = Place("block", Box{{-1, 2, -1}, {1, 2.5f, 1}, kRed, 1, 0x1 | 0x1000});
  ground->SetTransform(moved);
  block->SetTransform(moved);
  MakeFieldMap(ground);
  ASSERT_NO_FATAL_FAILURE(DrawnByTheFieldMaterial(ground));
  ASSERT_NO_FATAL_FAILURE(DrawnByTheFieldMaterial(block));
  FieldRenderState().features |= field_feature::kShadows;
  SFieldSetting setting;
  setting.bg_color = 0xFF000040;
  setting.shadow_map_value1 = 0.7f;
  setting.shadow_map_value2 = 0.001f;
  DrawModels(nullptr, 0.0);
  DrawField(nullptr, &setting, nullptr, nullptr);
  ASSERT_NE(FieldRenderState().shadow, nullptr);

  int sx = 0, sy = 0;
  Project({2, 0, 2}, &sx, &sy);
  int bx = 0, by = 0;
  Project({1.0f, 2.0f, 1.0f}, &bx, &by);
  ASSERT_GT(sy, by) << "the shadowed ground must show below the block";
  const uint32_t shaded = Pixel(sx, sy);
  EXPECT_NEAR(RedPart(shaded), 77, 6) << std::hex << shaded;
  EXPECT_EQ(RedPart(shaded), GreenPart(shaded));
  EXPECT_EQ(RedPart(shaded), BluePart(shaded));
  int fx = 0, fy = 0;
  Project({6, 0, -1}, &fx, &fy);
  EXPECT_EQ(Pixel(fx, fy), kWhite);
  int tx = 0, ty = 0;
  Project({2, 2.5f, 2}, &tx, &ty);
  EXPECT_EQ(Pixel(tx, ty), kRed);
}

}  // namespace
}  // namespace field_test
