#pragma once
// Generated meshes on a headless device, with their buffers read and written directly, and the
// effect list and hooks emptied around every test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "effect/model/buffer_lock.h"
#include "effect/model/billboard_camera.h"
#include "effect/model/model_mesh.h"
#include "effect/model/shatter_shard.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/headless_device.h"

namespace effect_test {

class MeshDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ResetMeshHooks();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
  }
  void TearDown() override {
    ResetMeshHooks();
    HeadlessDeviceTest::TearDown();
  }

  // Seen from above: x across the screen, z up the screen, height towards the eye; the ground
  // lies at depth 0.5.
  static void LookStraightDown() {
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    view._22 = 0.0f;
    view._23 = 0.1f;
    view._32 = 1.0f;
    view._33 = 0.0f;
    view._43 = 0.5f;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3D_SetTransform(D3DTS_VIEW, &view);
    D3D_SetTransform(D3DTS_PROJECTION, &identity);
  }

  static void ResetMeshHooks() {
    ResetEffectEngine();
    efEffect::set_shatter_shard_maker({});
    efEffect::set_billboard_camera_direction_source({});
  }

  static std::vector<efEffect::SModelVertex> Vertices(const efEffect::C3DModel& model) {
    const auto& vertices = model.buffers->vertices;
    efEffect::buffer_lock_t<IDirect3DVertexBuffer9> lock(vertices.buffer);
    EXPECT_TRUE(lock.locked());
    if (!lock.locked()) return {};
    const auto* first = lock.as<efEffect::SModelVertex>();
    return {first, first + vertices.count};
  }

  static std::vector<uint16_t> Indices(const efEffect::C3DModel& model) {
    const auto& indices = model.buffers->indices;
    efEffect::buffer_lock_t<IDirect3DIndexBuffer9> lock(indices.buffer);
    EXPECT_TRUE(lock.locked());
    if (!lock.locked()) return {};
    const auto* first = lock.as<uint16_t>();
    return {first, first + indices.count};
  }

  static void WriteVertices(efEffect::C3DModel& model, const std::vector<efEffect::SModelVertex>& vertices) {
    ASSERT_EQ(model.buffers->vertices.count, vertices.size());
    efEffect::buffer_lock_t<IDirect3DVertexBuffer9> lock(model.buffers->vertices.buffer);
    ASSERT_TRUE(lock.locked());
    std::copy(vertices.begin(), vertices.end(), lock.as<efEffect::SModelVertex>());
  }

  // The colour of every vertex, row after row.
  static std::vector<uint32_t> Colours(const efEffect::C3DModel& model) {
    std::vector<uint32_t> colours;
    for (const efEffect::SModelVertex& v : Vertices(model)) colours.push_back(v.colour);
    return colours;
  }
};

}  // namespace effect_test
