// Round shadow batches: counting, the once-per-render stamp, the fog fade, the bounded append and
// a real frame where a shadow darkens the floor by reverse subtraction.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "scene3d/render_state.h"
#include "scene3d/render_view.h"
#include "scene3d/shadow.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "vlib/files/resource_names.h"

namespace {

using velkor::core::ROUND_SHADOW::shadow_t;
using velkor::graphic::shadow_vertex_t;

// Render states take 32-bit integers, so a fog distance is passed as the bit pattern of its float:
// 100.0f becomes 0x42C80000, not 100.
uint32_t bits(float value) {
  uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

shadow_vertex_t vertex(float x, float y, float z, uint32_t colour, float u = 0.0f, float v = 0.0f) {
  shadow_vertex_t out{};
  out.x = x;
  out.y = y;
  out.z = z;
  out.diffuse = colour;
  out.u = u;
  out.v = v;
  return out;
}

// A ground quad of half size `h` around (x, z) as two triangles.
void add_quad(shadow_t& batch, float x, float z, float h, uint32_t colour) {
  // Corners run left to right, the far edge (z + h) first. The triangles 0-1-2 and 2-1-3 share the
  // diagonal 1-2 and wind the same way.
  const shadow_vertex_t quad[4] = {vertex(x - h, 0, z + h, colour, 0, 0), vertex(x + h, 0, z + h, colour, 1, 0),
                                   vertex(x - h, 0, z - h, colour, 0, 1), vertex(x + h, 0, z - h, colour, 1, 1)};
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  // A failed ASSERT in a void helper returns only from the helper; the calling test goes on.
  ASSERT_TRUE(batch.append(quad, 4, indices, 6));
}

// The stamp tells one render from the next. A batch that already drew with this stamp does not
// draw again, so a test that wants a second real draw has to pass a new number.
velkor::render::context_t context_for(int stamp, bool fog = false) {
  return velkor::render::context_t{&velkor::render::current_view.capture, 0, stamp, fog, false};
}

// Counts the calls that the pass makes, so the handling of the registration list can be tested
// without a device or any vertices.
class CountingShadow : public velkor::core::SHADOW::shadow_t {
 public:
  void draw(velkor::render::context_t&) override { ++draws; }
  int draws = 0;
};

TEST(ShadowTest, EmptyBatchesAndRepeatedRegistrationsOnlyCount) {
  auto batch = std::make_shared<shadow_t>(nullptr);
  // The count starts at -1, so the first draw brings it to 0. An empty batch is counted but does
  // not take the stamp, which therefore stays at -1.
  EXPECT_EQ(batch->count, -1);
  auto context = context_for(1);
  batch->draw(context);
  EXPECT_EQ(batch->count, 0);
  EXPECT_EQ(batch->last_stamp, -1);

  // Without a device nothing is drawn, but the stamp is taken and the batch emptied.
  add_quad(*batch, 0, 0, 1, 0xFFFFFFFF);
  // The same batch registered three times is drawn three times by the pass, which takes the count
  // from 0 to 3. Only the first of these calls finds vertices.
  std::vector<std::weak_ptr<velkor::core::SHADOW::shadow_t>> shadows{batch, batch, batch};
  velkor::core::SHADOW::shadow_pass(shadows, context);
  EXPECT_EQ(batch->count, 3);
  EXPECT_EQ(batch->last_stamp, 1);
  EXPECT_TRUE(batch->vertices.empty());
  // Filled again within the same render: the stamp stops the second draw and empties it.
  add_quad(*batch, 0, 0, 1, 0xFFFFFFFF);
  // The context still carries stamp 1, equal to last_stamp. The draw is counted, but the refilled
  // geometry is dropped so that it cannot leak into the next render.
  batch->draw(context);
  EXPECT_TRUE(batch->indices.empty());
  EXPECT_EQ(batch->count, 4);
}

TEST(ShadowTest, TextureComesFromTheInterfaceImageBattleShadow) {
  auto texture = std::dynamic_pointer_cast<velkor::graphic::file_texture_t>(velkor::core::ROUND_SHADOW::make_texture());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->file_name(), std::string(GetResourcePathA(17, "battle\\shadow")));
  // The comparison above would also hold if both sides were wrong in the same way; this one
  // requires the name itself to be in the path.
  EXPECT_NE(texture->file_name().find("battle\\shadow"), std::string::npos);
}

TEST(ShadowTest, ExpiredRegistrationIsReplacedByTheLastWhichStillDraws) {
  auto first = std::make_shared<CountingShadow>();
  auto last = std::make_shared<CountingShadow>();
  std::vector<std::weak_ptr<velkor::core::SHADOW::shadow_t>> shadows;
  shadows.push_back(first);
  {
    // The only owner ends with this block, which leaves an expired weak pointer between two live
    // ones.
    auto gone = std::make_shared<CountingShadow>();
    shadows.push_back(gone);
  }
  shadows.push_back(last);
  auto context = context_for(1);
  velkor::core::SHADOW::shadow_pass(shadows, context);
  EXPECT_EQ(first->draws, 1);
  EXPECT_EQ(last->draws, 1);
  // The last entry moves into the expired slot and the list shrinks from 3 to 2. The pass has to
  // look at that slot again after the move, or `last` would be skipped in this render.
  ASSERT_EQ(shadows.size(), 2u);
  EXPECT_EQ(shadows[1].lock(), last);
}

TEST(ShadowTest, AppendRefusesVerticesPastTheIndexRangeAndForeignIndices) {
  shadow_t batch(nullptr);
  // These vertices use the indices 0 to 65534, which leaves exactly one 16-bit index free.
  std::vector<shadow_vertex_t> many(65535, vertex(0, 0, 0, 0));
  const uint16_t none[1] = {0};
  EXPECT_TRUE(batch.append(many.data(), many.size(), none, 0));
  const shadow_vertex_t two[2] = {vertex(0, 0, 0, 0), vertex(1, 0, 0, 0)};
  const uint16_t pair[3] = {0, 1, 1};
  // Two more vertices would need index 65536. The append is refused as a whole: the flag is set
  // and not even the one vertex that would fit is added.
  EXPECT_FALSE(batch.append(two, 2, pair, 3));
  EXPECT_TRUE(batch.overflowed);
  EXPECT_EQ(batch.vertices.size(), 65535u);
  // One vertex still fits. Its local index 0 is moved up by the 65535 vertices before it and is
  // stored as 65535.
  EXPECT_TRUE(batch.append(two, 1, none, 1));
  EXPECT_EQ(batch.indices.back(), 65535);

  shadow_t other(nullptr);
  // Index 2 names a third vertex while only two are handed over. The refusal leaves no vertices
  // behind.
  const uint16_t outside[3] = {0, 1, 2};
  EXPECT_FALSE(other.append(two, 2, outside, 3));
  EXPECT_TRUE(other.vertices.empty());
}

class ShadowDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  // The camera 100 units from the origin looking steeply down, +x to the right.
  void look_down() {
    velkor::render_state_t state;
    state.data->current.camera = velkor::graphic::raw_camera_t{0, 0, 0, 0, 1.4f, 100.0f};
    state.data->current.perspective = _FLDPERS{1.5f, 1.0f, 1.0f, 1000.0f};
    state.apply();
  }
};

TEST_F(ShadowDeviceTest, FogFadesAlphaBetweenStartAndEndAndNeverStrengthens) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
  // With the eye at the origin looking along +z, the depth of a vertex is its z, so the fog
  // distances below can be compared with the points directly.
  D3D_SetView(&eye, &at, &up);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, bits(100.0f));
  device_->SetRenderState(D3DRS_FOGEND, bits(200.0f));
  device_->SetRenderState(D3DRS_FOGENABLE, 1);
  shadow_t batch(nullptr);
  // The linear fog factor is (200 - z) / 100, held between 0 and 1: z 150 gives 0.5 and alpha
  // 0x40, z 50 keeps 0x80, z 250 gives 0, and z 190 gives 0.1. Only alpha changes, not the colour.
  const shadow_vertex_t points[4] = {vertex(0, 0, 150, 0x80112233), vertex(0, 0, 50, 0x80112233),
                                     vertex(0, 0, 250, 0x80112233), vertex(0, 0, 190, 0x10112233)};
  const uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
  ASSERT_TRUE(batch.append(points, 4, indices, 6));
  auto context = context_for(1, true);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  batch.draw(context);
  device_->EndScene();
  ASSERT_EQ(batch.faded.size(), 4u);
  EXPECT_EQ(batch.faded[0].diffuse, 0x40112233u);
  EXPECT_EQ(batch.faded[1].diffuse, 0x80112233u);
  EXPECT_EQ(batch.faded[2].diffuse, 0x00112233u);
  EXPECT_EQ(batch.faded[3].diffuse, 0x02112233u);  // 16 * 10 / 100 + 0.5 = 2.1
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);

  // Fog that is not linear, or a start not below the end, leaves the vertices as they are.
  batch.faded.clear();
  // The draw emptied the batch, so the same points have to be added again.
  ASSERT_TRUE(batch.append(points, 4, indices, 6));
  device_->SetRenderState(D3DRS_FOGSTART, bits(300.0f));
  // A new stamp is needed here: with stamp 1 the draw would be skipped, and `faded` would be empty
  // for the wrong reason.
  auto next = context_for(2, true);
  batch.draw(next);
  EXPECT_TRUE(batch.faded.empty());
}

TEST_F(ShadowDeviceTest, ShadowQuadDarkensTheFloorOnceAndRestoresEveryState) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  look_down();
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The checks after the draw expect the values set here to be back.
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // Without a shadow image the vertex colour alone decides what is taken away.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  // The second argument of stage 0 defaults to the current colour, which at the first stage is the
  // vertex diffuse.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0), D3D_OK);

  auto batch = std::make_shared<shadow_t>(nullptr);
  // Centre -50 and half size 50 cover x from -100 to 0, so column 4 of 32 lies in the shadow and
  // column 28 outside it.
  add_quad(*batch, -50, 0, 50, 0x40FFFFFF);  // the left half of the picture
  std::vector<std::weak_ptr<velkor::core::SHADOW::shadow_t>> shadows{batch, batch};
  auto context = context_for(7);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  velkor::core::SHADOW::shadow_pass(shadows, context);
  device_->EndScene();

  // 0x80 - 0xFF * 0x40 / 0xFF = 0x40, taken once although registered twice.
  const uint32_t shaded = test_support::BackBufferPixel(device_, 4, 16);
  EXPECT_NEAR(static_cast<int>(shaded & 0xFF), 0x40, 2) << std::hex << shaded;
  EXPECT_EQ(test_support::BackBufferPixel(device_, 28, 16), 0xFF808080u);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_ZFUNC), static_cast<uint32_t>(D3DCMP_ALWAYS));
  EXPECT_EQ(Render(D3DRS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 0u);
  // A reverse subtraction left on the device would make later blended draws darken the picture
  // instead of adding to it.
  EXPECT_EQ(Render(D3DRS_BLENDOP), static_cast<uint32_t>(D3DBLENDOP_ADD));
  EXPECT_EQ(Render(D3DRS_SEPARATEALPHABLENDENABLE), 0u);
  EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
  uint32_t fvf = 0;
  device_->GetFVF(&fvf);
  // Only the format 0x142 is ruled out as the one left on the device; no particular earlier format
  // is demanded.
  EXPECT_NE(fvf, 0x142u);
}

}  // namespace
