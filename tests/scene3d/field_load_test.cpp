// The scene node's field: loading replaces the old models and map, narrow displays widen the
// view, the field renderer's stage hook belongs to the node while it lives, the models are
// published by name, the radar's inverted set-up follows the draw groups, and the node's passes
// run at the field's stages.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "scene3d/field_stage_hook.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "scene/core/core.h"
#include "scene/node/draw.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::core::has_3d_t;
using Implement = has_3d_t::implement_t;

// Follows a scene node's field from loading to drawing and release. load_field drops the previous
// models, sets up a new map and render state, runs the given loader on them and registers the node
// in the global FieldRenderState, through which the stage hook later finds it. Loading builds
// loaders from prepared models, and reference counts and hook pointers then show who still holds
// what. Because that render state is global, the fixtures reset it after every test. Cases that
// depend on the display's shape or on texture stages run on a headless device.
int noop_hook(CModel*, int, int32_t, int32_t, uint32_t, void*, void*) { return 0; }

// A model standing in for a loaded part: an object of that name, or none.
std::shared_ptr<CModel> NamedModel(const char* name) {
  std::shared_ptr<CModel> model = MakeModel();
  if (name != nullptr) {
    // release() gives up the smart pointer's hold without dropping the reference, which the model
    // then keeps.
    model->object = model_test::NewObject().release();
    model->object->SetName(name);
  }
  return model;
}

std::function<bool(has_3d_t::loader_args_t&)> Loading(std::vector<std::shared_ptr<CModel>> models,
                                                      bool result = true) {
  // The models are captured by value, so the loader can be run after the arguments of Loading are
  // gone.
  return [models, result](has_3d_t::loader_args_t& args) {
    // As a loader keeps a loaded part: one more reference of its own.
    for (const auto& model : models) args.models->push_back(ShareModel(model.get()));
    return result;
  };
}

// Runs without a device; only the scene fakes and the global render state are in play.
class Has3dFieldTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetFieldRenderState(); }
  scene_test::ScopedFakes fakes_;
};

TEST_F(Has3dFieldTest, ASecondLoadReleasesTheOldModelsAndTheirHooksBeforeItsLoaderRuns) {
  auto node = velkor::core::make_implement();
  std::shared_ptr<CModel> first = NamedModel(nullptr);
  std::shared_ptr<CModel> second = NamedModel(nullptr);
  ASSERT_TRUE(node->load_field(Loading({first, second})));
  // One reference is the test's own, the other the node's.
  EXPECT_EQ(first->refCount, 2);
  for (CModel* model : {first.get(), second.get()}) {
    // The hooks point into the node, so a model let go with them still set could call into a node
    // that no longer exists.
    model->passCallback = &Implement::invert_model_hook;
    model->passUserData = node.get();
  }
  const CFieldMap* old_map = node->field_map.get();

  bool saw_empty = false;
  ASSERT_TRUE(node->load_field([&](has_3d_t::loader_args_t& args) {
    // This is looked at inside the loader because only there does it prove the order: by now the
    // old models must be back to one reference and free of hooks.
    saw_empty = args.models->empty() && first->refCount == 1 && second->refCount == 1 &&
                first->passCallback == nullptr && second->passUserData == nullptr;
    EXPECT_NE(args.map, old_map);
    // The node already owns the new map and state while the loader fills them, so the loader may
    // go through either way.
    EXPECT_EQ(args.map, node->field_map.get());
    EXPECT_EQ(args.state, node->render_state.data);
    return true;
  }));
  EXPECT_TRUE(saw_empty);
  EXPECT_TRUE(node->models.empty());
}

TEST_F(Has3dFieldTest, AFailedOrMissingLoaderStillInstallsTheNewFieldAndItsStageHook) {
  auto node = velkor::core::make_implement();
  std::shared_ptr<CModel> kept = NamedModel(nullptr);
  // The loader's false is passed on, yet what it delivered stays: of three entries the two empty
  // ones are dropped.
  EXPECT_FALSE(node->load_field(Loading({nullptr, kept, nullptr}, false)));
  ASSERT_NE(node->field_map, nullptr);
  ASSERT_EQ(node->models.size(), 1u) << "empty entries are dropped";
  EXPECT_EQ(node->models[0].get(), kept.get());
  EXPECT_EQ(FieldRenderState().hook, &velkor::core::field_stage_hook);
  EXPECT_EQ(FieldRenderState().hook_context, node.get());

  // Calling an empty std::function would throw; load_field has to notice it and return false,
  // still replacing the old models.
  EXPECT_FALSE(node->load_field(nullptr));
  EXPECT_NE(node->field_map, nullptr);
  EXPECT_TRUE(node->models.empty());
}

TEST_F(Has3dFieldTest, TheStageHookIsClearedWhenItsNodeGoes) {
  auto node = velkor::core::make_implement();
  node->load_field(nullptr);
  std::shared_ptr<CModel> model = NamedModel(nullptr);
  // Shares the model so that it outlives the node, as one held elsewhere would.
  node->models.push_back(ShareModel(model.get()));
  // Any hook that is not null will do; the point is to see it cleared.
  model->passCallback = &noop_hook;
  node.reset();
  EXPECT_EQ(FieldRenderState().hook, nullptr);
  EXPECT_EQ(FieldRenderState().hook_context, nullptr);
  EXPECT_EQ(model->passCallback, nullptr) << "a model outliving the node keeps no hook into it";
  EXPECT_EQ(model->refCount, 1);
}

TEST_F(Has3dFieldTest, ANodeGoingLeavesAnotherOwnersStageHookAlone) {
  auto node = velkor::core::make_implement();
  // Only the address matters, as a context that is not this node.
  int other = 0;
  // The function is the one the node itself would install, so only the context can tell the node
  // that the hook is not its own.
  FieldRenderState().hook = &velkor::core::field_stage_hook;
  FieldRenderState().hook_context = &other;
  node.reset();
  EXPECT_EQ(FieldRenderState().hook_context, &other);
}

TEST_F(Has3dFieldTest, PublishedModelsAreFoundByNameAndTheFirstModelOfANameWins) {
  auto node = velkor::core::make_implement();
  std::shared_ptr<CModel> first = NamedModel("tree.x");
  std::shared_ptr<CModel> second = NamedModel("tree.x");
  std::shared_ptr<CModel> other = NamedModel("rock.x");
  std::shared_ptr<CModel> bare = NamedModel(nullptr);
  node->load_field(Loading({first, second, other, bare}));

  std::vector<std::shared_ptr<void>> keep;
  // The result is handed over as a shared_ptr<void> in keep, which therefore decides how long the
  // published map lives.
  node->publish_models(keep);
  ASSERT_EQ(keep.size(), 1u);
  // Part of the map's type: each published object holds a reference that is dropped when its entry
  // goes.
  struct Release {
    void operator()(D3DObject* object) const { object->Release(); }
  };
  using Published = std::unordered_map<std::string, std::unique_ptr<D3DObject, Release>>;
  // A cast from void* is not checked, so Published has to match the node's map type exactly,
  // deleter included.
  const auto& published = *static_cast<Published*>(keep[0].get());
  // Four models give two entries: the second "tree.x" loses to the first, and the model without an
  // object has no name to go by.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published.at("tree.x").get(), first->object);
  EXPECT_EQ(published.at("rock.x").get(), other->object);
  // The published object has its model's reference and the map's; the duplicate below gained none.
  EXPECT_EQ(first->object->refCount, 2);
  EXPECT_EQ(second->object->refCount, 1);
  EXPECT_LE(published.max_load_factor(), 1.0f);
}

// A node's passes at the field's stages, with a render node and the back layer recorded.
class StageRecorder : public velkor::render::node_t {
 public:
  // The vector is only borrowed and must outlive the recorder's last render.
  explicit StageRecorder(std::vector<int>* passes) : passes(passes) {}
  void render(velkor::render::context_t& context) override { passes->push_back(context.pass); }
  std::vector<int>* passes;
};

TEST_F(Has3dFieldTest, TheFieldStagesDrawTheNodesPassesAndTheBackLayerAtTheOpaqueStage) {
  struct Case {
    int opaque_stage;
    int stage;
    uint32_t pass_flags;
    std::vector<int> passes;  // -1 stands for the back layer
  };
  // Pass 1 and the back layer come at whichever stage equals opaque_stage, so 5 draws nothing when
  // that is 1. Stage 15 runs two passes, 6 and then 7. Stages 8 and 32 have no pass, and each of
  // the three flag values used here suppresses the drawing.
  const Case cases[] = {
      {1, 1, 0, {1, -1}},         {1, 5, 0, {}},      {5, 1, 0, {}},     {5, 5, 0, {1, -1}},
      {1, 6, 0, {2}},             {1, 9, 0, {4}},     {1, 13, 0, {5}},   {1, 14, 0, {3}},
      {1, 15, 0, {6, 7}},         {1, 8, 0, {}},      {1, 32, 0, {}},    {1, 1, 0x20, {}},
      {1, 15, 0x04000000, {}},    {1, 1, 0x10000000, {}},
  };
  for (const Case& c : cases) {
    auto node = velkor::core::make_implement();
    // Passes and the back layer go into one list, so their order relative to each other is checked
    // too.
    std::vector<int> seen;
    auto recorder = std::make_shared<StageRecorder>(&seen);
    node->renders.insert(recorder);
    node->layer_draw = [&seen](has_3d_t::LAYER layer) {
      if (layer == has_3d_t::LAYER_BACK) seen.push_back(-1);
    };
    node->opaque_stage = c.opaque_stage;
    node->load_field(nullptr);
    // The call names no node, so load_field has to have registered this one first. The answer is 1
    // even when nothing was drawn.
    EXPECT_EQ(velkor::core::field_stage_hook(c.stage, c.pass_flags, nullptr), 1);
    EXPECT_EQ(seen, c.passes) << "opaque stage " << c.opaque_stage << ", stage " << c.stage << ", flags "
                              << c.pass_flags;
  }
}

// The display's shape, through a device of that back buffer.
class Has3dFieldDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  // The field state is reset while the device still exists.
  void TearDown() override {
    ResetFieldRenderState();
    HeadlessDeviceTest::TearDown();
  }
  scene_test::ScopedFakes fakes_;
};

// The field of view a field loaded with 0.3 gets on the display in force.
float LoadedFieldOfView() {
  auto node = velkor::core::make_implement();
  node->load_field([](has_3d_t::loader_args_t& args) {
    args.state->base.perspective.fov = 0.3f;
    args.state->base.camera.distance = 55.0f;
    return true;
  });
  const velkor::render_state_t::data_t& data = *node->render_state.data;
  // Base, current and target must agree after loading, or the view would start away from where it
  // is meant to rest.
  EXPECT_EQ(data.current.perspective.fov, data.base.perspective.fov);
  EXPECT_EQ(data.target_perspective->fov, data.current.perspective.fov);
  EXPECT_EQ(data.target_camera->distance, 55.0f);
  return data.current.perspective.fov;
}

TEST_F(Has3dFieldTest, TheDesignScreensShapeKeepsTheLoadedFieldOfView) { EXPECT_EQ(LoadedFieldOfView(), 0.3f); }

TEST_F(Has3dFieldDeviceTest, AFourByThreeDisplayWidensTheLoadedFieldOfViewByAThird) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(640, 480));
  // 640 by 480 is 4:3; 16:9 divided by 4:3 is 4/3, and 0.3 * 4/3 = 0.4.
  EXPECT_FLOAT_EQ(LoadedFieldOfView(), 0.4f);
}

TEST_F(Has3dFieldDeviceTest, ADisplayWiderThanSixteenByNineKeepsTheLoadedFieldOfView) {
  // 960 by 400 is 2.4, above 16:9 at about 1.78, so nothing is widened or narrowed.
  ASSERT_NO_FATAL_FAILURE(CreateDevice(960, 400));
  EXPECT_EQ(LoadedFieldOfView(), 0.3f);
}

TEST_F(Has3dFieldDeviceTest, TheInvertedSetUpCoversTheOpaqueAndBlendedGroupsOnly) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  auto node = velkor::core::make_implement();
  const uint32_t plain = Stage(0, D3DTSS_COLOROP);
  // Without the radar's set-up nothing changes.
  Implement::invert_model_hook(nullptr, 1, 1, 0, 9, nullptr, node.get());
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), plain);

  // The test shares the optional with the node, so it can see whether the hook has filled or
  // emptied it.
  auto invert = std::make_shared<std::optional<velkor::graphic::stage_state_guard_t>>();
  node->invert = invert;
  struct Case {
    int draw;
    int32_t group;
    bool applied;
  };
  // The cases run on from one another, so they also test the changes: on for groups 1 and 3, off
  // at 4 and 7, on again at 8 and 11, off at 12. Draw 0 leaves it off, and the repeated 9 shows
  // that a set-up already in place is kept.
  const Case cases[] = {{1, 1, true},  {1, 3, true},  {1, 4, false}, {1, 7, false}, {1, 8, true},
                        {1, 11, true}, {1, 12, false}, {0, 2, false}, {1, 9, true},  {1, 9, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Implement::invert_model_hook(nullptr, c.draw, c.group, 0, 9, nullptr, node.get()), 0);
    EXPECT_EQ(invert->has_value(), c.applied) << "draw " << c.draw << " group " << c.group;
    // The optional alone could be filled without effect, so the device's own stage state is
    // compared as well.
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP) == D3DTOP_SUBTRACT, c.applied) << "draw " << c.draw << " group " << c.group;
  }
  // Emptying the optional destroys the guard, which puts back the stage state from before.
  invert->reset();
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), plain);
}

}  // namespace
