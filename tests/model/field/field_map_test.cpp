// Field maps: the list in construction order, the state reset by the first map and released by
// the last, the search by model path, loading with the extension left as it came, the features
// and water plane merged by the first map of a path, and the per-frame drawing of every visible
// model.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/xfile_extend.h"
#include "model/field/draw_models.h"
#include "model/field/field_load_context.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shadow.h"
#include "model/field/shadow_receiver_bounds.h"
#include "model/extension/material_extend.h"
#include "model/instance/model_subset.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace field_test {
namespace {

namespace feature = field_feature;

// A map is given back with Release, so the smart pointer needs this deleter in place of delete.
struct ReleaseMap {
  void operator()(CFieldMap* map) const { map->Release(); }
};
using MapPtr = std::unique_ptr<CFieldMap, ReleaseMap>;

MapPtr NewMap() { return MapPtr(CFieldMap::Create()); }

// What the material set-up reports for one load: the option bits, and a water subset with its
// summed top, summed point and upward normal.
struct WaterReport {
  uint32_t flags;
  // The load divides x and z of both sums by `count` but takes y as it stands: with two subsets
  // (4, 3, 8) becomes (2, 3, 4). The normal is made a unit vector, so it may have another length
  // here.
  D3DXVECTOR3 top, point, normal;
  uint32_t count;
};

class FieldMapTest : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(64, 64));
    ResetFieldRenderState();
  }
  void TearDown() override {
    // The maps go before the base fixture takes down its own set-up, since the last one still has
    // shared textures to release.
    maps_.clear();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    ModelInstanceTest::TearDown();
  }

  // The set-up reports `report` once per load (on the load's first subset).
  static void Report(const WaterReport& report) {
    // The callback outlives this call, so it holds its own copy of the report.
    SetSetup([report](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void* context) {
      auto* load = static_cast<SFieldLoadContext*>(context);
      // A non-zero count or flags shows that the report is already in. The load adds kLoadOptional
      // itself, and can do so only after the set-up, or this test would fail on the first subset.
      if (load->water_count == 0 && load->flags == 0) {
        load->flags = report.flags;
        load->water_sum_a = report.top;
        load->water_sum_b = report.point;
        load->water_normal = report.normal;
        load->water_count = report.count;
      }
      return S_OK;
    });
  }

  // The fixture owns the map until TearDown. The returned pointer stays good when the vector
  // grows, since growth moves the owners and not the maps.
  CFieldMap* Map() {
    maps_.push_back(NewMap());
    return maps_.back().get();
  }

  std::vector<MapPtr> maps_;
};

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST_F(FieldMapTest, MapsAreListedInConstructionOrderAndTheFirstResetsTheState) {
  FieldRenderState().features = 0x1234;
  FieldRenderState().focus_point = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  MapPtr first = NewMap();
  EXPECT_EQ(FieldRenderState().features, 0u);
  // The literal is FLT_MAX, which the reset puts in the focus point.
  EXPECT_EQ(FieldRenderState().focus_point.x, 3.4028235e38f);

  // This mark has to outlast the next two maps: a reset there would wipe what earlier maps had
  // merged.
  FieldRenderState().features = 0x20;
  MapPtr second = NewMap();
  MapPtr third = NewMap();
  EXPECT_EQ(FieldRenderState().features, 0x20u);
  EXPECT_EQ(FieldMapList(), (std::list<CFieldMap*>{first.get(), second.get(), third.get()}));
  second.reset();
  EXPECT_EQ(FieldMapList(), (std::list<CFieldMap*>{first.get(), third.get()}));
}

TEST_F(FieldMapTest, TheLastMapReleasesTheSharedTexturesAndTheNextStartsAfresh) {
  MapPtr first = NewMap();
  MapPtr second = NewMap();
  SFieldRenderState& state = FieldRenderState();
  // The table holds the addresses of the state's members, so it serves both to fill the slots and
  // later to see them cleared.
  D3DTexture* const* slots[] = {&state.background_texture, &state.reflect_target, &state.under_target,
                                &state.sky_texture, &state.scene_target, &state.glare_target};
  std::vector<D3DTexture*> held;
  for (D3DTexture* const* slot : slots) {
    D3DTexture* texture = nullptr;
    ASSERT_EQ(CreateTexture(8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture), S_OK);
    texture->AddRef();  // the test's own hold
    held.push_back(texture);
    *const_cast<D3DTexture**>(slot) = texture;
  }
  state.features = feature::kReflect;

  first.reset();
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(*slots[i], held[i]);
    // One reference is the state's and one the test's. The second map is still alive, so neither
    // is given up.
    EXPECT_EQ(held[i]->refCount, 2);
  }
  second.reset();
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(*slots[i], nullptr);
    // The count falls from 2 to 1: the state gave up one reference, and the test's own keeps the
    // texture alive to be read.
    EXPECT_EQ(held[i]->refCount, 1);
    held[i]->Release();
  }
  MapPtr next = NewMap();
  EXPECT_EQ(state.features, 0u);
}

TEST_F(FieldMapTest, FindByModelPathIgnoresCaseAndMapsWithoutAModel) {
  // The map without a model is first in the list, so a search has to step over it to reach the
  // others.
  CFieldMap* empty = Map();
  CFieldMap* plain = Map();
  CFieldMap* anim = Map();
  ASSERT_NE(plain->Load("mesh\\plain.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  ASSERT_NE(anim->Load("mesh\\anim.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  EXPECT_EQ(FindFieldMapByModelPath("MESH\\Anim.X"), anim);
  EXPECT_EQ(FindFieldMapByModelPath("mesh\\plain.x"), plain);
  EXPECT_EQ(FindFieldMapByModelPath("mesh\\other\\plain.x"), nullptr);
  EXPECT_EQ(FindFieldMapByModelPath(nullptr), nullptr);
  EXPECT_EQ(empty->model, nullptr);
}

// Case is ignored only in single-byte letters: the trail byte of a double-byte character (0x83
// 0x41 and 0x83 0x61 are two characters) is compared as it is.
TEST_F(FieldMapTest, FindByModelPathKeepsTheTrailBytesOfDoubleByteCharacters) {
  CFieldMap* map = Map();
  ASSERT_NE(map->Load("mesh\\plain.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  struct Case {
    const char* source;
    const char* wanted;
    bool found;
  };
  // Letters around a double-byte pair fold, the pair itself does not: 0x83 0x41 never matches 0x83
  // 0x61. A trail byte of 0x5c has the value of a backslash and still matches as part of its pair.
  // The last two rows end in a lone lead byte, which must be compared without reading past the end
  // of the string. Some literals are split because a following a or A would be read as part of the
  // hex escape.
  const Case cases[] = {
      {"mesh\\\x83\x41" "a.x", "MESH\\\x83\x41" "A.X", true},
      {"mesh\\\x83\x41.x", "mesh\\\x83\x61.x", false},
      {"mesh\\\x83\x61.x", "mesh\\\x83\x41.x", false},
      {"mesh\\\x83\x5c.x", "MESH\\\x83\x5c.X", true},
      {"mesh\\a\x83", "MESH\\A\x83", true},
      {"mesh\\a", "mesh\\a\x83", false},
  };
  for (const Case& c : cases) {
    // Writing the path into the loaded object lets one mesh stand for names that have no file.
    map->model->object->sourcePath = c.source;
    EXPECT_EQ(FindFieldMapByModelPath(c.wanted), c.found ? map : nullptr) << c.wanted;
  }
}

TEST_F(FieldMapTest, TheFirstLoadOfAPathMergesItsFeaturesAndWater) {
  Report({feature::kWater | feature::kReflect, {4.0f, 3.0f, 8.0f}, {4.0f, 1.0f, 8.0f}, {0.0f, 2.0f, 0.0f}, 2});
  CFieldMap* map = Map();
  CModel* model = map->Load("mesh\\anim.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(map->model, model);
  SFieldRenderState& state = FieldRenderState();
  EXPECT_EQ(state.features, feature::kWater | feature::kReflect | feature::kLoadOptional);
  ExpectVector(state.water_top, 2.0f, 3.0f, 4.0f);
  ExpectVector(state.water_point, 2.0f, 1.0f, 4.0f);
  ExpectVector(state.water_normal, 0.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(state.water_plane.b, 1.0f);
  // With the normal (0, 1, 0) through the point (2, 1, 4), the plane equation y + d = 0 gives d =
  // -1.
  EXPECT_FLOAT_EQ(state.water_plane.d, -1.0f);

  // Another map of the same path (a duplicate of the animated object, set up again): nothing
  // more is merged; nor when this map loads its own path again.
  Report({feature::kBump, {40.0f, 30.0f, 80.0f}, {40.0f, 10.0f, 80.0f}, {1.0f, 0.0f, 0.0f}, 1});
  CFieldMap* again = Map();
  // The path differs from the first only in case, so it counts as already merged.
  ASSERT_NE(again->Load("MESH\\ANIM.X", nullptr, nullptr, nullptr, true, D3DXMESH_SYSTEMMEM), nullptr);
  ASSERT_NE(map->Load("mesh\\anim.x", nullptr, nullptr, nullptr, true, D3DXMESH_SYSTEMMEM), nullptr);
  EXPECT_EQ(state.features, feature::kWater | feature::kReflect | feature::kLoadOptional);
  ExpectVector(state.water_point, 2.0f, 1.0f, 4.0f);
  ExpectVector(state.water_normal, 0.0f, 1.0f, 0.0f);
}

TEST_F(FieldMapTest, ASecondWaterPullsThePlaneHalfwayAndKeepsAUnitNormal) {
  Report({0, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1});
  ASSERT_NE(Map()->Load("mesh\\plain.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  // The path must differ from the first, as only the first map of a path merges. This water
  // averages to (4, 6, 2) and (4, 4, 2); halfway from the first water's (0, 2, 0) and (0, 0, 0)
  // lie (2, 4, 1) and (2, 2, 1).
  Report({0, {8.0f, 6.0f, 4.0f}, {8.0f, 4.0f, 4.0f}, {0.0f, 3.0f, 3.0f}, 2});
  ASSERT_NE(Map()->Load("mesh\\anim.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);

  const SFieldRenderState& state = FieldRenderState();
  ExpectVector(state.water_top, 2.0f, 4.0f, 1.0f);
  ExpectVector(state.water_point, 2.0f, 2.0f, 1.0f);
  // The mean of (0, 1, 0) and (0, 0.7071, 0.7071), made a unit vector again.
  const float half = std::sqrt(0.5f);
  // The mean is (0, 0.8536, 0.3536) with length 0.9239, so the expected normal is (0, 0.9239,
  // 0.3827).
  const float length = std::sqrt(0.25f * (1.0f + half) * (1.0f + half) + 0.25f * half * half);
  ExpectVector(state.water_normal, 0.0f, 0.5f * (1.0f + half) / length, 0.5f * half / length);
  EXPECT_NEAR(D3DXVec3Length(&state.water_normal), 1.0f, 1e-6f);
  // The plane has to be rebuilt from the merged point and normal: on the first water's plane, y =
  // 0, this point would give 2.
  EXPECT_NEAR(D3DXPlaneDotCoord(&state.water_plane, &state.water_point), 0.0f, 1e-6f);
  EXPECT_EQ(state.features, feature::kLoadOptional);
}

TEST_F(FieldMapTest, AFieldWithoutWaterChangesOnlyTheFeatures) {
  FieldRenderState().water_point = D3DXVECTOR3(5.0f, 6.0f, 7.0f);
  Report({feature::kTrans, {}, {}, {}, 0});
  MapPtr map = NewMap();
  // Creating the first map has reset the state, so the point is set again to be followed through
  // the load.
  FieldRenderState().water_point = D3DXVECTOR3(5.0f, 6.0f, 7.0f);
  ASSERT_NE(map->Load("mesh\\plain.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  EXPECT_EQ(FieldRenderState().features, feature::kTrans | feature::kLoadOptional);
  ExpectVector(FieldRenderState().water_point, 5.0f, 6.0f, 7.0f);
  ExpectVector(FieldRenderState().water_normal, 0.0f, 0.0f, 0.0f);
}

TEST_F(FieldMapTest, AFailedLoadLeavesTheMapEmptyAndTheStateAlone) {
  CFieldMap* map = Map();
  // A good load comes first, so that the failure has a model to drop and features to leave alone.
  ASSERT_NE(map->Load("mesh\\plain.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  const uint32_t features = FieldRenderState().features;
  // Anything merged by the failed load would show as the bump bit or a non-zero normal.
  Report({feature::kBump, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 1});
  testing::internal::CaptureStderr();
  EXPECT_EQ(map->Load("mesh\\missing.x", nullptr, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(map->model, nullptr);
  EXPECT_EQ(FieldRenderState().features, features);
  ExpectVector(FieldRenderState().water_normal, 0.0f, 0.0f, 0.0f);
}

TEST_F(FieldMapTest, TheExtensionLeavesTheLoadAsItCameWhateverTheSetUpDid) {
  CXFileExtend extend;
  extend.entries.resize(2);
  extend.entries[0].kind = kExtendMaterialBlock;
  SetSetup([&extend](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void* context) {
    auto* load = static_cast<SFieldLoadContext*>(context);
    EXPECT_EQ(load->extend, &extend);
    // The set-up works on the caller's own object, so the load has to put the entries back before
    // it returns.
    load->extend->entries.clear();
    return S_OK;
  });
  for (const char* path : {"mesh\\plain.x", "mesh\\missing.x"}) {
    testing::internal::CaptureStderr();
    Map()->Load(path, &extend, nullptr, nullptr, false, D3DXMESH_SYSTEMMEM);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(extend.entries.size(), 2u) << path;
    EXPECT_EQ(extend.entries[0].kind, kExtendMaterialBlock);
  }
}

TEST_F(FieldMapTest, DrawModelsAdvancesTheClockAndDrawsOnlyVisibleModelsWithTheMap) {
  std::vector<void*> contexts;
  SetSetup([&contexts](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->passMask = 1;
    subset->perFrame = [&contexts](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* record, void* context, double) {
      // Recording the first subset alone gives one context for a mesh, however many subsets it
      // has.
      if (record->index == 0) contexts.push_back(context);
      return S_OK;
    };
    return S_OK;
  });
  std::shared_ptr<CModel> shown = Loaded("mesh\\plain.x");
  std::shared_ptr<CModel> hidden = Loaded("mesh\\anim.x");
  hidden->flags &= static_cast<uint8_t>(~CModel::kFlagVisible);

  // No map exists yet, so the callbacks get a null context, while the clock still moves.
  EXPECT_EQ(DrawModels(nullptr, 0.25), 0);
  EXPECT_EQ(contexts, std::vector<void*>{nullptr});
  EXPECT_DOUBLE_EQ(ModelLayerState().globalClock, 0.25);

  CFieldMap* first = Map();
  Map();
  contexts.clear();
  DrawModels(nullptr, 0.5);
  // Once maps are listed, a null argument stands for the first of them.
  EXPECT_EQ(contexts, std::vector<void*>{first});
  EXPECT_DOUBLE_EQ(ModelLayerState().globalClock, 0.75);
  // The shown model has run 0.25 + 0.5; the hidden one was neither drawn nor moved on in time.
  EXPECT_DOUBLE_EQ(shown->clock, 0.75);
  EXPECT_DOUBLE_EQ(hidden->clock, 0.0);
}

TEST_F(FieldMapTest, TheShadowReceiverBoxHoldsOnlyReceivingSubsetsOfTheOpaqueAndMaskGroups) {
  struct Case {
    int32_t group;
    uint32_t mask;
    bool owned;
    bool widened;
  };
  // The first two rows differ only in the group and both widen the box. The third changes the
  // group to 5, the fourth drops the receiver bit, and the last has no owned record; none of these
  // may widen it.
  const Case cases[] = {{1, kMaterialReceiver, true, true},   {7, kMaterialReceiver, true, true},
                        {5, kMaterialReceiver, true, false},  {1, 0, true, false},
                        {2, kMaterialReceiver, false, false}};
  for (const Case& c : cases) {
    SetSetup([c](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
      if (subset->index != 0) return S_OK;
      subset->group = c.group;
      subset->passMask = c.mask;
      if (c.owned) {
        subset->owned = std::make_unique<SFieldMaterialExtend>();
      }
      return S_OK;
    });
    CFieldMap* map = Map();
    ASSERT_NE(map->Load("mesh\\anim.x", nullptr, nullptr, nullptr, true, D3DXMESH_SYSTEMMEM), nullptr);
    std::unique_ptr<SFieldShadow, void (*)(SFieldShadow*)> shadow(new SFieldShadow,
                                                                   [](SFieldShadow* s) { s->Destroy(); });
    ComputeShadowReceiverBox(*shadow, map);
    if (c.widened) {
      ExpectVector(shadow->box_min, -1.0f, -1.0f, -1.0f);
      ExpectVector(shadow->box_max, 1.0f, 1.0f, 1.0f);
    } else {
      // An empty box is inside out, its minimum at FLT_MAX and its maximum at -FLT_MAX, so the
      // first point taken in would set both ends.
      EXPECT_EQ(shadow->box_min.x, FLT_MAX) << c.group << " " << c.mask << " " << c.owned;
      EXPECT_EQ(shadow->box_max.y, -FLT_MAX);
    }
  }
}

TEST_F(FieldMapTest, ASkinnedReceiverWidensTheBoxByItsBindPoseNotItsAnimatedVertices) {
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 1;
    subset->passMask = kMaterialReceiver;
    subset->owned = std::make_unique<SFieldMaterialExtend>();
    return S_OK;
  });
  CFieldMap* map = Map();
  CModel* model = map->Load("mesh\\skin.x", nullptr, nullptr, nullptr, true, D3DXMESH_SYSTEMMEM);
  ASSERT_NE(model, nullptr);
  D3DXFRAME* bone = D3DXFrameFind(model->object->rootFrame, "bone");
  ASSERT_NE(bone, nullptr);
  D3DXMatrixTranslation(&bone->TransformationMatrix, 5.0f, 0.0f, 0.0f);
  // The draw applies the moved bone to the working vertices, although no time passes.
  ASSERT_EQ(model->Draw(nullptr, 0.0), S_OK);

  // The skin has moved the working vertices along x.
  const auto* mesh = static_cast<D3DMesh*>(model->object->rootFrame->pMeshContainer);
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->IsSkinned());
  void* data = nullptr;
  ASSERT_EQ(mesh->MeshData.pMesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  // The position opens the vertex, so the first float is x. The bind pose spans -1 to 1, and a
  // full shift of 5 gives at least 4, clear of the limit of 3 below.
  const float moved_x = *static_cast<const float*>(data);
  mesh->MeshData.pMesh->UnlockVertexBuffer();
  ASSERT_GT(moved_x, 3.0f);

  std::unique_ptr<SFieldShadow, void (*)(SFieldShadow*)> shadow(new SFieldShadow,
                                                                 [](SFieldShadow* s) { s->Destroy(); });
  ComputeShadowReceiverBox(*shadow, map);
  // A box made from the working vertices would reach past x = 3.
  ExpectVector(shadow->box_min, -1.0f, -1.0f, -1.0f);
  ExpectVector(shadow->box_max, 1.0f, 1.0f, 1.0f);
}

}  // namespace
}  // namespace field_test
