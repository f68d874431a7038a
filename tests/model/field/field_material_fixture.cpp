/*
 * Loads parts through SetupFieldSubset and keeps each model until ReleaseModels gives them all up.
 * SetUp needs the device and the unpacked sample archive before a part can load. The render
 * settings are linked to fixture members, so a test can change them between loads. The subset
 * lookups walk the frame tree of a loaded model.
 */
#include "tests/model/field/field_material_fixture.h"

#include <utility>

#include "model/field/field_subset_setup.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"
#include "tests/support/run_program.h"
#include "vlib/files/file_layer.h"

namespace field_test {

void FieldMaterialTest::SetUp() {
  FieldRenderTest::SetUp();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  velkor::field::render_settings_links_t links;
  // The links read the members when called, not now, so later changes count.
  links.bump_enable = [this] { return settings_.bump; };
  links.shader_enable = [this] { return settings_.shader; };
  links.pixel_shader2 = [this] { return pixelShader2_; };
  links.vertex_shader2 = [this] { return vertexShader2_; };
  velkor::field::set_render_settings_links(std::move(links));
}

void FieldMaterialTest::TearDown() {
  // The models go before the base fixture's teardown.
  ReleaseModels();
  FieldRenderTest::TearDown();
}

void FieldMaterialTest::ReleaseModels() {
  for (CModel* model : models_) model->Release();
  models_.clear();
  ShutdownModelObjects();
}

CModel* FieldMaterialTest::LoadPart(const std::string& part, SFieldLoadContext& context) {
  // The set-up callback is shared state, so it is swapped in for this load and put back whether or
  // not the load succeeds.
  SubsetSetupCallback previous = std::exchange(ModelLayerState().fieldMaterialSetup, &SetupFieldSubset);
  auto* model = new CModel;
  const HRESULT loaded = model->Load(PartPath(part).c_str(), 0, &context, nullptr, false, D3DXMESH_MANAGED);
  ModelLayerState().fieldMaterialSetup = previous;
  // Listed before the check, so a model that failed to load is released too.
  models_.push_back(model);
  EXPECT_EQ(loaded, S_OK) << part;
  return model;
}

namespace {

D3DMesh* FirstContainer(D3DXFRAME* frame) {
  // Siblings are taken by the loop and children by recursion, so a frame's own container comes
  // before those below it.
  for (; frame != nullptr; frame = frame->pFrameSibling) {
    if (frame->pMeshContainer != nullptr) return static_cast<D3DMesh*>(frame->pMeshContainer);
    if (D3DMesh* below = FirstContainer(frame->pFrameFirstChild)) return below;
  }
  return nullptr;
}

}  // namespace

D3DMesh* FieldMaterialTest::Container(CModel* model) {
  if (model == nullptr || model->object == nullptr) return nullptr;
  return FirstContainer(model->object->rootFrame);
}

SModelSubset* FieldMaterialTest::FirstSubset(CModel* model) {
  D3DMesh* container = Container(model);
  return container != nullptr ? SubsetsOf(container) : nullptr;
}

}  // namespace field_test
