// Drawing placed models in passes: culling by the sphere, the pass callback's phases, the order
// of sub-layers and models, depth-sorted drawing and the culling swap of mirrored models.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/field/draw_models.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace instance_test {
namespace {

struct Drawn {
  CModel* model;
  uint32_t material;
  int32_t sublayer;
  void* passContext;
  uint32_t cullMode;
  bool operator==(const Drawn&) const = default;
};

// What the records' draw callbacks and the models' pass callbacks saw.
struct PassLog {
  static inline std::vector<Drawn> drawn;
  static inline std::vector<int> phases;
  static inline int phaseOneAnswer = 0;

  static int PassCallback(CModel*, int phase, int32_t, int32_t, uint32_t, void*, void*) {
    phases.push_back(phase);
    return phase == 1 ? phaseOneAnswer : 0;
  }
};

uint32_t CurrentCullMode() {
  uint32_t mode = 0;
  g_D3DApplication->device->GetRenderState(D3DRS_CULLMODE, &mode);
  return mode;
}

class ModelPassTest : public ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    PassLog::drawn.clear();
    PassLog::phases.clear();
    PassLog::phaseOneAnswer = 0;
  }

  // Group 2; the material's index is its sub-layer; only the materials in `passMaterials` take
  // part in pass 1; a draw callback that logs and draws itself, unless `defaultDraw`.
  static void GroupTwo(uint32_t passMaterials, bool defaultDraw = false) {
    SetSetup([passMaterials, defaultDraw](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
      subset->group = 2;
      subset->sublayer = static_cast<int32_t>(subset->index);
      subset->passMask = (passMaterials >> subset->index) & 1;
      subset->draw = [defaultDraw](CModel* model, D3DXFRAME*, D3DMesh*, SModelSubset* record, void* context) {
        PassLog::drawn.push_back({model, record->index, record->sublayer, context, CurrentCullMode()});
        return defaultDraw ? 0 : 1;
      };
      return S_OK;
    });
  }

  // The fog end (0: no fog) and the view's look height that culling reads.
  void SetFogAndLook(float fogEnd, float lookY) {
    device_->SetRenderState(D3DRS_FOGENABLE, fogEnd != 0);
    uint32_t fogBits;
    std::memcpy(&fogBits, &fogEnd, sizeof fogBits);
    device_->SetRenderState(D3DRS_FOGEND, fogBits);
    g_D3DApplication->lookDir = D3DXVECTOR3(0, lookY, 0);
  }

  std::shared_ptr<CModel> At(const char* path, float x, float y, float z) {
    auto model = Loaded(path, true);
    D3DXMATRIX placed;
    D3DXMatrixTranslation(&placed, x, y, z);
    model->SetTransform(placed);
    model->passCallback = &PassLog::PassCallback;
    return model;
  }
};

TEST_F(ModelPassTest, AModelOutsideTheViewDrawsNothingAndCallsNoCallback) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  // Radius sqrt(3); near -10, far 10; 4 pixels a unit; the screen test allows the radius
  // times (|look y| / 2 + 1) beyond each side.
  const struct {
    float x, y, z;
    float fogEnd;  // 0: no fog
    float lookY;
    bool visible;
  } cases[] = {
      {0, 0, 0, 0, 0, true},        {0, 0, 11.5f, 0, 0, true},   {0, 0, 12, 0, 0, false},
      {0, 0, -12, 0, 0, false},     {0, 0, 6, 5, 0, true},       {0, 0, 6, 4, 0, false},
      {5.5f, 0, 0, 0, 0, true},     {6, 0, 0, 0, 0, false},      {6, 0, 0, 0, 2, true},
      {0, 5.5f, 0, 0, 0, true},     {0, -6, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " fog " << c.fogEnd << " look " << c.lookY);
    const auto model = At("mesh\\plain.x", c.x, c.y, c.z);
    SetFogAndLook(c.fogEnd, c.lookY);
    EXPECT_EQ(model->IsVisible(), c.visible);
    PassLog::drawn.clear();
    PassLog::phases.clear();
    EXPECT_EQ(model->DrawPass(2, 0, 1, nullptr), S_OK);
    EXPECT_EQ(PassLog::drawn.size(), c.visible ? 1u : 0u);
    EXPECT_EQ(PassLog::phases, (c.visible ? std::vector<int>{1, 0} : std::vector<int>{}));
  }
}

// The culling answers a model keeps must follow its placement and the view: one model taken
// through the cases above, forwards and back, answers each as a new model would.
TEST_F(ModelPassTest, OneModelMovedAndViewedAnewIsCulledAnew) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  const struct {
    float x, z;
    float fogEnd;  // 0: no fog
    float lookY;
    bool visible;
  } cases[] = {
      {0, 0, 0, 0, true},  {0, 12, 0, 0, false}, {0, 6, 5, 0, true}, {0, 6, 4, 0, false},
      {6, 0, 0, 0, false}, {6, 0, 0, 2, true},   {0, 0, 0, 0, true}, {5.5f, 0, 0, 0, true},
  };
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  const int count = static_cast<int>(std::size(cases));
  for (int step = 0; step < 2 * count; ++step) {
    const auto& c = cases[step < count ? step : 2 * count - 1 - step];
    SCOPED_TRACE(testing::Message() << "step " << step);
    D3DXMATRIX placed;
    D3DXMatrixTranslation(&placed, c.x, 0, c.z);
    // Owners also write the placement directly.
    if (step % 2 == 0) model->SetTransform(placed);
    else model->world = placed;
    SetFogAndLook(c.fogEnd, c.lookY);
    EXPECT_EQ(model->IsVisible(), c.visible);
  }

  g_D3DApplication->lookDir = D3DXVECTOR3(0, 0, 0);
  device_->SetRenderState(D3DRS_FOGENABLE, 0);
  model->SetTransform(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  ASSERT_TRUE(model->IsVisible());
  D3DXMATRIX view;
  device_->GetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX aside;
  D3DXMatrixTranslation(&aside, -6, 0, 0);
  const D3DXMATRIX moved = view * aside;
  device_->SetTransform(D3DTS_VIEW, &moved);
  EXPECT_FALSE(model->IsVisible());
  PassLog::drawn.clear();
  EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
  EXPECT_TRUE(PassLog::drawn.empty());
  device_->SetTransform(D3DTS_VIEW, &view);
  EXPECT_TRUE(model->IsVisible());
  EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
  EXPECT_EQ(PassLog::drawn.size(), 1u);
  // Near the right edge, a narrower back buffer leaves the model out.
  D3DXMATRIX right;
  D3DXMatrixTranslation(&right, 5.5f, 0, 0);
  model->SetTransform(right);
  EXPECT_TRUE(model->IsVisible());
  const uint32_t width = g_D3DApplication->present.BackBufferWidth;
  g_D3DApplication->present.BackBufferWidth = width - 2;
  EXPECT_FALSE(model->IsVisible());
  g_D3DApplication->present.BackBufferWidth = width;
  EXPECT_TRUE(model->IsVisible());
}

// A model's kept culling answer holds only while every part of its placement does: its world and
// local matrices, and the centre and radius of its object's sphere, each written in place.
TEST_F(ModelPassTest, AKeptCullingAnswerEndsWithAnyPartOfThePlacement) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  using Change = void (*)(CModel&);
  const struct {
    const char* part;
    float x;  // where the model stands, in view before the change
    float centreX;  // the sphere's centre before the change
    Change change;
  } cases[] = {
      {"world", 0, 0, [](CModel& m) { D3DXMatrixTranslation(&m.world, 6, 0, 0); }},
      {"world's depth", 0, 0, [](CModel& m) { m.world._43 = 12.0f; }},
      {"local", 0, 0, [](CModel& m) { D3DXMatrixTranslation(&m.local, 0, -6, 0); }},
      {"local's first row", 0, 1, [](CModel& m) { m.local._11 = 6.0f; }},
      {"sphere centre", 0, 0, [](CModel& m) { m.object->modelInfo->sphereCentre.x = 6.0f; }},
      // At 5.5 only the radius's margin keeps the cube on the 16 pixels.
      {"sphere radius", 5.5f, 0, [](CModel& m) { m.object->modelInfo->sphereRadius = 1.5f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const auto model = At("mesh\\plain.x", c.x, 0, 0);
    model->object->modelInfo->sphereCentre.x = c.centreX;
    const D3DXMATRIX world = model->world;
    const D3DXMATRIX local = model->local;
    const SModelInfo info = *model->object->modelInfo;
    ASSERT_TRUE(model->IsVisible());
    c.change(*model);
    EXPECT_FALSE(model->IsVisible());
    PassLog::drawn.clear();
    EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
    EXPECT_TRUE(PassLog::drawn.empty());

    model->world = world;
    model->local = local;
    *model->object->modelInfo = info;
    EXPECT_TRUE(model->IsVisible());
    EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
    EXPECT_EQ(PassLog::drawn.size(), 1u);
  }
}

// A model keeps its answers for the last few views only: culled against more views than that in
// turn, round after round, outside a walk and in one, it answers each as a new model would.
TEST_F(ModelPassTest, AModelCulledAgainstMoreViewsThanItKeepsAnswersEachAsAtFirst) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  model->passCallback = nullptr;
  D3DXMATRIX view;
  device_->GetTransform(D3DTS_VIEW, &view);
  // The view moved aside by x: the cube stays on the 16 pixels while it is within about 5.7.
  const struct {
    float x;
    bool visible;
  } views[] = {{0, true}, {6, false}, {5.5f, true}, {-6, false}, {-5.5f, true}, {8, false}, {1, true}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& v : views) {
      SCOPED_TRACE(testing::Message() << "round " << round << " aside " << v.x);
      D3DXMATRIX aside;
      D3DXMatrixTranslation(&aside, -v.x, 0, 0);
      const D3DXMATRIX moved = view * aside;
      device_->SetTransform(D3DTS_VIEW, &moved);
      EXPECT_EQ(model->IsVisible(), v.visible);
      PassLog::drawn.clear();
      EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
      EXPECT_EQ(PassLog::drawn.size(), v.visible ? 1u : 0u);
    }
  }
  device_->SetTransform(D3DTS_VIEW, &view);
}

// A pass draws the containers of a frame tree in the order of the container walk: a frame's own,
// then its siblings', then the children's below them, the last sibling's first; down a line of
// only children as below frames with siblings.
TEST_F(ModelPassTest, APassDrawsAFrameTreeInTheOrderOfTheContainerWalk) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  static std::vector<std::string> frames;
  frames.clear();
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 2;
    subset->passMask = subset->index == 0 ? 1 : 0;
    subset->draw = [](CModel*, D3DXFRAME* frame, D3DMesh*, SModelSubset*, void*) {
      frames.emplace_back(frame->Name);
      return 1;
    };
    return S_OK;
  });
  const auto model = At("mesh\\tree.x", 0, 0, 0);
  std::vector<std::string> walked;
  ForEachMeshContainer(&walked, model->object->rootFrame,
                       [](void* context, D3DXFRAME* frame, D3DMesh*, void*) {
                         static_cast<std::vector<std::string>*>(context)->emplace_back(frame->Name);
                         return 1;
                       },
                       nullptr);
  EXPECT_EQ(walked, (std::vector<std::string>{"root", "body", "arm", "leg", "foot"}));
  EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
  EXPECT_EQ(frames, walked);
}

// A pass walks only the models holding something of its group, and must still find the models
// whose records a per-frame callback (a fading subset) moved into the group since the last pass,
// among them another model sharing the records, whose own frame did not run.
TEST_F(ModelPassTest, ARecordMovedIntoAGroupByItsFrameIsDrawnInThatGroupsPasses) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  static int32_t frameGroup;
  frameGroup = 2;
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 2;
    subset->passMask = subset->index == 0 ? 1 : 0;
    subset->perFrame = [](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* record, void*, double) -> HRESULT {
      record->group = frameGroup;
      return S_OK;
    };
    subset->draw = [](CModel* model, D3DXFRAME*, D3DMesh*, SModelSubset* record, void* context) {
      PassLog::drawn.push_back({model, record->index, record->sublayer, context, CurrentCullMode()});
      return 1;
    };
    return S_OK;
  });
  const auto fading = At("mesh\\plain.x", 0, 0, 0);
  fading->passCallback = nullptr;
  // Unanimated, so the object and its records are shared.
  const auto sharing = Loaded("mesh\\plain.x");
  ASSERT_EQ(sharing->object, fading->object);
  D3DXMATRIX aside;
  D3DXMatrixTranslation(&aside, 1, 0, 0);
  sharing->SetTransform(aside);
  const auto drawnModels = [] {
    std::vector<CModel*> models;
    for (const Drawn& d : PassLog::drawn) models.push_back(d.model);
    PassLog::drawn.clear();
    return models;
  };
  const struct {
    int32_t group;
    bool sorted;
  } passes[] = {{9, false}, {9, true}, {2, false}, {2, true}};
  for (const auto& pass : passes) {
    SCOPED_TRACE(testing::Message() << "group " << pass.group << (pass.sorted ? " sorted" : ""));
    auto draw = [&] {
      return pass.sorted ? DrawModelsSorted(true, pass.group, 0, 1, nullptr)
                         : DrawModelsPass(pass.group, 0, 1, nullptr);
    };
    frameGroup = 2;
    ASSERT_EQ(fading->Draw(nullptr, 0.0), S_OK);
    EXPECT_EQ(draw(), 0);
    const std::vector<CModel*> both{fading.get(), sharing.get()};
    EXPECT_EQ(drawnModels(), pass.group == 2 ? both : std::vector<CModel*>{});
    frameGroup = 9;
    ASSERT_EQ(fading->Draw(nullptr, 0.0), S_OK);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(drawnModels(), pass.group == 9 ? both : std::vector<CModel*>{});
  }
}

// DrawModels recomputes the sub-layer ranges only after records changed, which a per-frame
// callback may do between any two frames.
TEST_F(ModelPassTest, TheRangesFollowARecordsFrameAcrossFramesOfTheFieldModels) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  static int32_t frameSublayer;
  frameSublayer = 0;
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 6;
    subset->passMask = 1;
    subset->perFrame = [](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* record, void*, double) -> HRESULT {
      record->sublayer = frameSublayer;
      return S_OK;
    };
    return S_OK;
  });
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  for (const int32_t sublayer : {0, 4, 4, 2, 0}) {
    frameSublayer = sublayer;
    EXPECT_EQ(DrawModels(nullptr, 0.0), 0);
    EXPECT_EQ(GetGroupSublayerMax(6), sublayer);
  }
  // Holding the last model's object no more.
  model->flags &= static_cast<uint8_t>(~CModel::kFlagVisible);
  EXPECT_TRUE(FAILED(model->Load("mesh\\missing.x", 0, nullptr, nullptr, false, 0)));
  EXPECT_EQ(DrawModels(nullptr, 0.0), 0);
  EXPECT_EQ(GetGroupSublayerMax(6), -1);
}

// Models sharing an unanimated object each place its frames in their frame; DrawModels must leave
// the frames as the last of them placed them, advance every model's clock, and let a per-frame
// callback see its own model's placement, for a plain object, one with per-frame callbacks and a
// skinned one.
TEST_F(ModelPassTest, DrawModelsLeavesASharedObjectPlacedByItsLastModel) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  static std::vector<float> seen;
  const struct {
    const char* path;
    bool perFrame;
  } cases[] = {{"mesh\\plain.x", false}, {"mesh\\plain.x", true}, {"mesh\\skin.x", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << (c.perFrame ? " with per-frame callbacks" : ""));
    seen.clear();
    const bool perFrame = c.perFrame;
    SetSetup([perFrame](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
      subset->group = 2;
      subset->passMask = 1;
      if (perFrame && subset->index == 0) {
        subset->perFrame = [](CModel*, D3DXFRAME* frame, D3DMesh*, SModelSubset*, void*, double) -> HRESULT {
          seen.push_back(static_cast<D3DFrame*>(frame)->combined._41);
          return S_OK;
        };
      }
      return S_OK;
    });
    std::vector<std::shared_ptr<CModel>> models;
    for (const float x : {1.0f, 2.0f, 3.0f}) {
      models.push_back(Loaded(c.path));
      D3DXMATRIX placed;
      D3DXMatrixTranslation(&placed, x, 0, 0);
      models.back()->SetTransform(placed);
    }
    // A hidden model of the same object after them is not drawn, so places nothing.
    models.push_back(Loaded(c.path));
    models.back()->flags &= static_cast<uint8_t>(~CModel::kFlagVisible);
    D3DObject* object = models[0]->object;
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(models[3]->object, object);

    for (int frame = 1; frame <= 2; ++frame) {
      EXPECT_EQ(DrawModels(nullptr, 0.25), 0);
      const D3DXMATRIX left = object->rootFrame->combined;
      const D3DXMATRIX leftWorld = object->worldMatrix;
      models[2]->PlaceFrames();
      EXPECT_EQ(std::memcmp(&left, &object->rootFrame->combined, sizeof left), 0);
      EXPECT_EQ(std::memcmp(&leftWorld, &object->worldMatrix, sizeof leftWorld), 0);
      EXPECT_EQ(left._41, 3.0f);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(models[i]->clock, 0.25 * frame);
      EXPECT_EQ(models[3]->clock, 0.0);
    }
    EXPECT_EQ(seen, (c.perFrame ? std::vector<float>{1, 2, 3, 1, 2, 3} : std::vector<float>{}));
  }
}

// A pass callback sees every pass of its model, as the model's owner may draw there, even of a
// group the model holds nothing of.
TEST_F(ModelPassTest, APassOfAGroupAModelLacksStillReachesItsPassCallback) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x3);
  const auto watched = At("mesh\\plain.x", 0, 0, 0);
  const auto plain = At("mesh\\plain.x", 1, 0, 0);
  plain->passCallback = nullptr;
  EXPECT_EQ(DrawModelsPass(5, 0, 1, nullptr), 0);
  EXPECT_TRUE(PassLog::drawn.empty());
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1, 0}));
  PassLog::phases.clear();
  EXPECT_EQ(DrawModelsPass(2, 1, 1, nullptr), 0);
  EXPECT_EQ(PassLog::drawn.size(), 2u);
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1, 0}));
}

// What a pass callback or a draw callback of one model changes in the middle of a walk: the
// view moved aside, or fog that ends before the models.
struct MidWalk {
  static inline CModel* changer = nullptr;
  static inline bool byDraw = false;
  static inline bool fog = false;

  static void Change(CModel* model) {
    if (model != changer) return;
    IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
    if (fog) {
      const float end = 4.0f;
      uint32_t bits;
      std::memcpy(&bits, &end, sizeof bits);
      device->SetRenderState(D3DRS_FOGENABLE, 1);
      device->SetRenderState(D3DRS_FOGEND, bits);
      return;
    }
    D3DXMATRIX view, aside;
    device->GetTransform(D3DTS_VIEW, &view);
    D3DXMatrixTranslation(&aside, -8, 0, 0);
    const D3DXMATRIX moved = view * aside;
    device->SetTransform(D3DTS_VIEW, &moved);
  }
  static int PassCallback(CModel* model, int phase, int32_t, int32_t, uint32_t, void*, void*) {
    if (phase == 1 && !byDraw) Change(model);
    return 0;
  }
  static int Draw(CModel* model, D3DXFRAME*, D3DMesh*, SModelSubset* record, void* context) {
    PassLog::drawn.push_back({model, record->index, record->sublayer, context, CurrentCullMode()});
    if (byDraw) Change(model);
    return 1;
  }
};

// A walk reads the view once for the models it culls, yet what a callback changes mid-walk (an
// owner drawing its own things in the pass) decides the culling of the models after it.
TEST_F(ModelPassTest, AViewOrFogChangedByACallbackMidWalkCullsTheModelsAfterIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 2;
    subset->passMask = subset->index == 0 ? 1 : 0;
    subset->draw = &MidWalk::Draw;
    return S_OK;
  });
  const struct {
    bool change;
    bool byDraw;
    bool fog;
  } cases[] = {{false, false, false}, {true, false, false}, {true, true, false}, {true, false, true},
               {true, true, true}};
  D3DXMATRIX view;
  device_->GetTransform(D3DTS_VIEW, &view);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.change ? "changed" : "kept") << (c.byDraw ? " by the draw" : "")
                                    << (c.fog ? " fog" : " view"));
    device_->SetTransform(D3DTS_VIEW, &view);
    SetFogAndLook(0, 0);
    // Behind the fog's end at z 6, in view without it.
    const float z = c.fog ? 6.0f : 0.0f;
    const auto first = At("mesh\\plain.x", -1, 0, z);
    const auto second = At("mesh\\plain.x", 0, 0, z);
    const auto third = At("mesh\\plain.x", 1, 0, z);
    for (CModel* model : {first.get(), second.get(), third.get()}) model->passCallback = &MidWalk::PassCallback;
    MidWalk::changer = c.change ? first.get() : nullptr;
    MidWalk::byDraw = c.byDraw;
    MidWalk::fog = c.fog;
    PassLog::drawn.clear();
    EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
    std::vector<CModel*> drawn;
    for (const Drawn& d : PassLog::drawn) drawn.push_back(d.model);
    const std::vector<CModel*> all{first.get(), second.get(), third.get()};
    EXPECT_EQ(drawn, c.change ? std::vector<CModel*>(1, first.get()) : all);
  }
  MidWalk::changer = nullptr;
  device_->SetTransform(D3DTS_VIEW, &view);
  SetFogAndLook(0, 0);
}

// Whatever culling reads may change in a callback mid-walk, through the device (each of its
// setters counts its own change) or in the application's copies: the models after it are culled
// against the change, in a walk and outside one, and a walk that changes nothing draws them all.
TEST_F(ModelPassTest, EachPartOfTheViewChangedMidWalkCullsTheModelsAfterIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  IDirect3DDevice9Ex* device = device_;
  D3DApplication& app = *g_D3DApplication;
  D3DXMATRIX projection;
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  const uint32_t width = app.present.BackBufferWidth;
  const auto fogEnd = [device](float end) {
    uint32_t bits;
    std::memcpy(&bits, &end, sizeof bits);
    device->SetRenderState(D3DRS_FOGEND, bits);
  };
  const auto restore = [&] {
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetViewport(&viewport);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    fogEnd(0);
    app.zNear = -10.0f;
    app.zFar = 10.0f;
    app.lookDir = D3DXVECTOR3(0, 0, 0);
    app.present.BackBufferWidth = width;
  };
  using Step = std::function<void()>;
  // Radius sqrt(3), 4 pixels a unit on a full viewport.
  const struct {
    const char* part;
    float x, z;
    Step before;  // with it, the models are in view
    Step change;  // after it, out of view
  } cases[] = {
      {"projection", 3, 0, [] {},
       [&] {
         D3DXMATRIX zoom;
         D3DXMatrixScaling(&zoom, 4, 4, 1);
         const D3DXMATRIX zoomed = projection * zoom;
         device->SetTransform(D3DTS_PROJECTION, &zoomed);
       }},
      {"viewport", 6.5f, 0, [&] {
         const D3DVIEWPORT9 left{0, 0, 8, 16, 0.0f, 1.0f};
         device->SetViewport(&left);
       },
       [&] { device->SetViewport(&viewport); }},
      {"fog enable", 0, 6, [&] { fogEnd(4); }, [&] { device->SetRenderState(D3DRS_FOGENABLE, 1); }},
      {"fog end", 0, 6,
       [&] {
         device->SetRenderState(D3DRS_FOGENABLE, 1);
         fogEnd(100);
       },
       [&] { fogEnd(4); }},
      {"far plane", 0, 6, [] {}, [&] { app.zFar = 3.0f; }},
      {"near plane", 0, -6, [] {}, [&] { app.zNear = -3.0f; }},
      {"look height", 7, 0, [&] { app.lookDir = D3DXVECTOR3(0, 2, 0); }, [&] { app.lookDir = D3DXVECTOR3(0, 0, 0); }},
      {"back buffer width", 6.5f, 0, [&] { app.present.BackBufferWidth = 32; }, [&] { app.present.BackBufferWidth = 16; }},
  };
  for (const auto& c : cases) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.part << (change ? " changed" : " kept"));
      restore();
      c.before();
      // The first model's draw takes the step, as an owner drawing its own things would.
      Step step = change ? c.change : Step([] {});
      CModel* changer = nullptr;
      SetSetup([&step, &changer](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
        subset->group = 2;
        subset->passMask = subset->index == 0 ? 1 : 0;
        subset->draw = [&step, &changer](CModel* model, D3DXFRAME*, D3DMesh*, SModelSubset* record, void* context) {
          PassLog::drawn.push_back({model, record->index, record->sublayer, context, CurrentCullMode()});
          if (model == changer) step();
          return 1;
        };
        return S_OK;
      });
      const auto first = At("mesh\\plain.x", c.x, 0, c.z);
      const auto second = At("mesh\\plain.x", c.x, 0, c.z);
      const auto third = At("mesh\\plain.x", c.x, 0, c.z);
      for (CModel* model : {first.get(), second.get(), third.get()}) model->passCallback = nullptr;
      changer = first.get();
      ASSERT_TRUE(first->IsVisible());
      PassLog::drawn.clear();
      EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
      std::vector<CModel*> drawn;
      for (const Drawn& d : PassLog::drawn) drawn.push_back(d.model);
      const std::vector<CModel*> all{first.get(), second.get(), third.get()};
      EXPECT_EQ(drawn, change ? std::vector<CModel*>(1, first.get()) : all);
      EXPECT_EQ(second->IsVisible(), !change);

      // Outside a walk, a model asked again after the change.
      restore();
      c.before();
      EXPECT_TRUE(third->IsVisible());
      step();
      EXPECT_EQ(third->IsVisible(), !change);
    }
  }
  restore();
}

TEST_F(ModelPassTest, ANonzeroFirstPhaseSkipsTheSubsetsAndTheSecondPhase) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x3);
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  PassLog::phaseOneAnswer = 1;
  EXPECT_EQ(model->DrawPass(2, kEverySublayer, 1, nullptr), S_OK);
  EXPECT_TRUE(PassLog::drawn.empty());
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1}));
  PassLog::phaseOneAnswer = 0;
  PassLog::phases.clear();
  EXPECT_EQ(model->DrawPass(2, kEverySublayer, 1, nullptr), S_OK);
  EXPECT_EQ(PassLog::drawn.size(), 2u);
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1, 0}));
}

TEST_F(ModelPassTest, EverySubLayerDrawsSubLayersOuterAndModelsInner) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x3);
  const auto a = At("mesh\\plain.x", 0, 0, 0);
  const auto b = At("mesh\\plain.x", 1, 0, 0);
  const auto left = At("mesh\\plain.x", -1, 0, 0);
  left->flags &= static_cast<uint8_t>(~CModel::kFlagPassDrawn);
  void* context = reinterpret_cast<void*>(0x77);
  EXPECT_EQ(DrawModelsPass(2, kEverySublayer, 1, context), 0);
  const uint32_t cull = CurrentCullMode();
  EXPECT_EQ(PassLog::drawn, (std::vector<Drawn>{{a.get(), 0, 0, context, cull},
                                                {b.get(), 0, 0, context, cull},
                                                {a.get(), 1, 1, context, cull},
                                                {b.get(), 1, 1, context, cull}}));
  PassLog::drawn.clear();
  EXPECT_EQ(DrawModelsPass(2, 1, 1, context), 0);
  EXPECT_EQ(PassLog::drawn.size(), 2u);
  // No model uses group 5.
  PassLog::drawn.clear();
  PassLog::phases.clear();
  EXPECT_EQ(GetGroupSublayerMax(5), -1);
  EXPECT_EQ(DrawModelsPass(5, kEverySublayer, 1, context), 0);
  EXPECT_TRUE(PassLog::drawn.empty());
  EXPECT_TRUE(PassLog::phases.empty());
}

TEST_F(ModelPassTest, SortedDrawingGoesByViewDepthAndKeepsTheListOrderOfEqualDepths) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  const auto first = At("mesh\\plain.x", 0, 0, 3);
  const auto near = At("mesh\\plain.x", 0, 0, 1);
  const auto second = At("mesh\\plain.x", 0, 0, 3);
  const auto far = At("mesh\\plain.x", 0, 0, 5);
  EXPECT_EQ(DrawModelsSorted(true, 2, 0, 1, nullptr), 0);
  std::vector<CModel*> order;
  for (const Drawn& d : PassLog::drawn) order.push_back(d.model);
  EXPECT_EQ(order, (std::vector<CModel*>{far.get(), first.get(), second.get(), near.get()}));
  // Phase 1 and 0 around every item.
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));

  PassLog::drawn.clear();
  EXPECT_EQ(DrawModelsSorted(false, 2, kEverySublayer, 1, reinterpret_cast<void*>(0x55)), 0);
  order.clear();
  for (const Drawn& d : PassLog::drawn) order.push_back(d.model);
  EXPECT_EQ(order, (std::vector<CModel*>{near.get(), second.get(), first.get(), far.get()}));
  ASSERT_FALSE(PassLog::drawn.empty());
  const auto* list = static_cast<const SModelPassList*>(PassLog::drawn[0].passContext);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->callerValue, reinterpret_cast<void*>(0x55));
}

TEST_F(ModelPassTest, ASkippedItemGetsNoSecondPhase) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  PassLog::phaseOneAnswer = 1;
  EXPECT_EQ(DrawModelsSorted(true, 2, 0, 1, nullptr), 0);
  EXPECT_TRUE(PassLog::drawn.empty());
  EXPECT_EQ(PassLog::phases, (std::vector<int>{1}));
}

TEST_F(ModelPassTest, AMirroredModelSwapsClockwiseAndCounterClockwiseCullingOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1);
  const struct {
    uint32_t before;
    bool mirrored;
    uint32_t during;
  } cases[] = {
      {D3DCULL_CW, true, D3DCULL_CCW},
      {D3DCULL_CCW, true, D3DCULL_CW},
      {D3DCULL_NONE, true, D3DCULL_NONE},
      {D3DCULL_CW, false, D3DCULL_CW},
  };
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << (c.mirrored ? " mirrored" : ""));
    model->flags = static_cast<uint8_t>(c.mirrored ? model->flags | CModel::kFlagMirrored
                                                   : model->flags & ~CModel::kFlagMirrored);
    device_->SetRenderState(D3DRS_CULLMODE, c.before);
    PassLog::drawn.clear();
    EXPECT_EQ(model->DrawPass(2, 0, 1, nullptr), S_OK);
    EXPECT_EQ(DrawModelsSorted(true, 2, 0, 1, nullptr), 0);
    ASSERT_EQ(PassLog::drawn.size(), 2u);
    EXPECT_EQ(PassLog::drawn[0].cullMode, c.during);
    // The sorted drawing swaps only while it collects, not while it draws.
    EXPECT_EQ(PassLog::drawn[1].cullMode, c.before);
    EXPECT_EQ(CurrentCullMode(), c.before);
  }
}

TEST_F(ModelPassTest, ASubsetItsCallbackLeavesIsDrawnWithItsMaterial) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GroupTwo(0x1, true);
  const auto model = At("mesh\\plain.x", 0, 0, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(DrawModelsPass(2, 0, 1, nullptr), 0);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(PassLog::drawn.size(), 1u);
  // The -z side faces the camera; the cube spans the middle half of the screen.
  EXPECT_EQ(test_support::BackBufferPixel(device_, 8, 8), kRed);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 1, 1), kBackground);
}

}  // namespace
}  // namespace instance_test
