// Placed models: sharing or duplicating the object of a file name, the clock and its speed, the
// subset records made on an object's first use, their walks and the sub-layer ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace instance_test {
namespace {

// Every file of the fixture puts a cube on its root frame, so this is the root's container. The
// model must have an object; a failed load leaves none.
D3DMesh* FirstMesh(const CModel& model) { return static_cast<D3DMesh*>(model.object->rootFrame->pMeshContainer); }

// Serves only as a recognisable value that tells an object seen through a second model from a
// fresh one.
void NoEvent(D3DObject*, const char*, void*, void*) {}

TEST_F(ModelInstanceTest, AnObjectIsSharedOnlyWhileItHasNoAnimationAndNoDuplicateIsForced) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const struct {
    const char* first;
    const char* second;
    bool force;
    bool shared;
  } cases[] = {
      {"mesh\\plain.x", "mesh\\plain.x", false, true},
      // The file name alone decides, so the second file is never read.
      {"mesh\\plain.x", "mesh\\gone\\PLAIN.X", false, true},
      {"mesh\\plain.x", "mesh\\plain.x", true, false},
      {"mesh\\anim.x", "mesh\\anim.x", false, false},
  };
  // Both models die at the end of a round, so the next case finds no object left over to share.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.second) + (c.force ? " forced" : ""));
    const auto first = Loaded(c.first);
    ASSERT_NE(first->object, nullptr);
    first->object->eventCallback = &NoEvent;
    const auto second = Loaded(c.second, c.force);
    ASSERT_NE(second->object, nullptr);
    EXPECT_EQ(first->object == second->object, c.shared);
    EXPECT_EQ(first->object->refCount, c.shared ? 2 : 1);
    if (!c.shared) {
      EXPECT_EQ(second->object->eventCallback, nullptr);
      EXPECT_NE(second->object->modelInfo, nullptr) << "a duplicate is prepared on its own";
    }
  }
}

// An animated file is not shared, so the second model has its own controller, which starts with
// tracks 0 and 1 both off.
TEST_F(ModelInstanceTest, TheSecondModelOfAnAnimatedFileShowsNoAnimationUntilOneIsSet) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto first = Loaded("mesh\\anim.x");
  const auto second = Loaded("mesh\\anim.x");
  ASSERT_NE(second->object->controller, nullptr);
  D3DXTRACK_DESC desc{};
  for (uint32_t track = 0; track < 2; ++track) {
    ASSERT_EQ(second->object->controller->GetTrackDesc(track, &desc), S_OK);
    EXPECT_FALSE(desc.Enable) << track;
  }
  EXPECT_EQ(second->SetAnimation(0, 0.0), S_OK);
  ASSERT_EQ(second->object->controller->GetTrackDesc(second->object->currentTrack, &desc), S_OK);
  EXPECT_TRUE(desc.Enable);
}

TEST_F(ModelInstanceTest, AFailedLoadLeavesTheModelWithoutAnObject) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = MakeModel();
  // Keeps what the expected failure prints out of the test's output.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FAILED(model->Load("mesh\\none.x", 0, nullptr, nullptr, false, 0)));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(model->object, nullptr);
  EXPECT_EQ(model->Draw(nullptr, 0.1), E_FAIL);
}

// Records what the per-frame callbacks are given.
struct FrameTimes {
  static inline std::vector<double> seen;
};

void GiveEveryFilledSubsetAFrameCallback(uint32_t passMask) {
  // Has to be installed before the load, since records are set up when their object is first
  // prepared. The mask is captured by value, as the behaviour outlives this function.
  ModelInstanceTest::SetSetup([passMask](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->passMask = passMask;
    subset->perFrame = [](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void*, double frameTime) {
      FrameTimes::seen.push_back(frameTime);
      return S_OK;
    };
    return S_OK;
  });
}

TEST_F(ModelInstanceTest, SpeedScalesTheClockAndTheCallbacksFrameTimeButNotTheAnimationStep) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GiveEveryFilledSubsetAFrameCallback(1);
  const auto model = Loaded("mesh\\anim.x");
  model->speed = 2.0;
  const double before = model->object->controller->GetTime();
  FrameTimes::seen.clear();
  ASSERT_EQ(model->Draw(nullptr, 0.25), S_OK);
  // A step of 0.25 at speed 2 puts the clock at 0.5 and hands 0.5 to both callbacks, while the
  // controller moves by the plain 0.25.
  EXPECT_DOUBLE_EQ(model->clock, 0.5);
  EXPECT_NEAR(model->object->controller->GetTime() - before, 0.25, 1e-9);
  // Two filled subsets; the third material is on no face.
  EXPECT_EQ(FrameTimes::seen, (std::vector<double>{0.5, 0.5}));
}

TEST_F(ModelInstanceTest, SubsetsOutsideEveryPassGetNoFrameCallback) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  GiveEveryFilledSubsetAFrameCallback(0);
  const auto model = Loaded("mesh\\plain.x");
  FrameTimes::seen.clear();
  ASSERT_EQ(model->Draw(nullptr, 0.25), S_OK);
  EXPECT_TRUE(FrameTimes::seen.empty());
}

TEST_F(ModelInstanceTest, AModelOnTheGlobalClockNeverStepsBackwards) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\anim.x");
  model->flags |= CModel::kFlagGlobalClock;
  ModelLayerState().globalClock = 3.0;
  // The 99.0 must have no effect: a model with this flag takes its time from the global clock.
  ASSERT_EQ(model->Draw(nullptr, 99.0), S_OK);
  EXPECT_DOUBLE_EQ(model->clock, 3.0);
  const double afterFirst = model->object->controller->GetTime();
  // The clock was set back: the model follows it, but its animation does not move.
  ModelLayerState().globalClock = 1.0;
  ASSERT_EQ(model->Draw(nullptr, 99.0), S_OK);
  EXPECT_DOUBLE_EQ(model->clock, 1.0);
  EXPECT_DOUBLE_EQ(model->object->controller->GetTime(), afterFirst);
  ModelLayerState().globalClock = 1.5;
  ASSERT_EQ(model->Draw(nullptr, 99.0), S_OK);
  // The step is measured from the last clock value seen, 1.5 - 1.0 = 0.5, and not from the highest
  // one, 3.0, which would keep the animation still.
  EXPECT_NEAR(model->object->controller->GetTime() - afterFirst, 0.5, 1e-9);
}

TEST_F(ModelInstanceTest, EachMaterialListsTheVerticesOfItsFacesAndAnEmptyOneIsNeverSetUp) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  std::vector<uint32_t> setUp;
  SetSetup([&setUp](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void* context) {
    EXPECT_EQ(context, reinterpret_cast<void*>(0x1234));
    setUp.push_back(subset->index);
    return S_OK;
  });
  const auto model = Loaded("mesh\\plain.x", false, reinterpret_cast<void*>(0x1234));
  // Material 2 has no face, so the set-up is asked for records 0 and 1 only, though all three have
  // a record.
  EXPECT_EQ(setUp, (std::vector<uint32_t>{0, 1}));
  D3DMesh* mesh = FirstMesh(*model);
  ASSERT_EQ(SubsetCountOf(mesh), 3u);
  const SModelSubset* records = SubsetsOf(mesh);
  std::vector<uint16_t> firstSides(12), lastSides(12);
  // The cube's 24 vertices split evenly: the faces of material 0 use 0 to 11, those of material 1
  // use 12 to 23.
  for (uint16_t i = 0; i < 12; ++i) {
    firstSides[i] = i;
    lastSides[i] = static_cast<uint16_t>(i + 12);
  }
  EXPECT_EQ(records[0].vertices, firstSides);
  EXPECT_EQ(records[1].vertices, lastSides);
  EXPECT_TRUE(records[2].vertices.empty());
  EXPECT_EQ(records[2].index, 2u);
  EXPECT_EQ(mesh->secondTextures.size(), 3u);
  EXPECT_EQ(mesh->subsetUseCount, 1u);

  const SModelInfo& info = *model->object->modelInfo;
  EXPECT_EQ(info.boxMin, D3DXVECTOR3(-1, -1, -1));
  EXPECT_EQ(info.boxMax, D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(info.sphereCentre, D3DXVECTOR3(0, 0, 0));
  // Half the diagonal of the 2 by 2 by 2 box: sqrt(4 + 4 + 4) / 2, about 1.73.
  EXPECT_FLOAT_EQ(info.sphereRadius, std::sqrt(12.0f) * 0.5f);
  // The set-up changed no record, so all sit in group 1 at sub-layer 0; -1 marks a group without
  // records.
  for (int32_t group = 0; group < kModelDrawGroups; ++group)
    EXPECT_EQ(info.groupSublayerMax[group], group == 1 ? 0 : -1) << group;
}

TEST_F(ModelInstanceTest, ASetUpErrorStopsThePreparationButTheObjectStaysReleasable) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  int calls = 0;
  SetSetup([&calls](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void*) {
    ++calls;
    return E_INVALIDARG;
  });
  const auto model = MakeModel();
  // Unlike a missing file, a refused set-up leaves the object on the model. Load passes the error
  // on, and the second record is not asked for.
  EXPECT_EQ(model->Load("mesh\\plain.x", 0, nullptr, nullptr, false, 0), E_INVALIDARG);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(model->object, nullptr);
  EXPECT_NE(model->object->modelInfo, nullptr);
  // The callback that frees the records is in place despite the error, so destroying the object
  // can still release them.
  EXPECT_EQ(model->object->destroyCallback, &CModel::ReleaseSubsets);
}

// Visits in the walk's order, answering from a script keyed by what is visited.
struct ScriptedVisit {
  static inline std::vector<std::string> seen;
  static inline int frameAnswer = 1;
  static inline int containerAnswer = 1;
  static inline int recordAnswer = 1;

  // The arguments tell the level: no mesh means a frame, a mesh without a subset its container,
  // and both a single record.
  static int Visit(CModel*, D3DXFRAME* frame, D3DMesh* mesh, SModelSubset* subset, void*) {
    if (!mesh) {
      seen.push_back(frame->Name);
      return frameAnswer;
    }
    if (!subset) {
      seen.push_back("container");
      return containerAnswer;
    }
    seen.push_back("record " + std::to_string(subset->index));
    return recordAnswer;
  }
};

TEST_F(ModelInstanceTest, TheSubsetWalkSkipsWhatANegativeAnswerCoversAndStopsAtZero) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  // A positive answer goes on. A negative one for a frame drops its container but not its child,
  // so "bone" still follows "root"; for a container it drops the records. Zero ends the walk and
  // becomes its result, while skipping still gives 1.
  const struct {
    int frame, container, record;
    int result;
    std::vector<std::string> seen;
  } cases[] = {
      {1, 1, 1, 1, {"root", "container", "record 0", "record 1", "bone"}},
      {-1, 1, 1, 1, {"root", "bone"}},
      {1, -1, 1, 1, {"root", "container", "bone"}},
      {1, 1, 0, 0, {"root", "container", "record 0"}},
      {0, 1, 1, 0, {"root"}},
  };
  // The walk takes its visitor from this shared state and not as an argument, so it is set before
  // each walk and cleared after the last, as the state outlives the test.
  SModelVisit& visit = ModelLayerState().visit;
  for (const auto& c : cases) {
    ScriptedVisit::seen.clear();
    ScriptedVisit::frameAnswer = c.frame;
    ScriptedVisit::containerAnswer = c.container;
    ScriptedVisit::recordAnswer = c.record;
    visit.visitor = &ScriptedVisit::Visit;
    visit.context = nullptr;
    EXPECT_EQ(model->ForEachSubset(model->object->rootFrame), c.result);
    EXPECT_EQ(ScriptedVisit::seen, c.seen);
  }
  visit.visitor = nullptr;
}

TEST_F(ModelInstanceTest, SubLayerRangesFollowTheRecordsUnlessHeldBack) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 3;
    subset->sublayer = static_cast<int32_t>(subset->index) + 4;
    return S_OK;
  });
  auto model = Loaded("mesh\\plain.x");
  // The empty third material keeps its group 1 and sub-layer 0.
  EXPECT_EQ(GetGroupSublayerMax(3), 5);
  EXPECT_EQ(GetGroupSublayerMax(1), 0);
  EXPECT_EQ(GetGroupSublayerMax(32), -1);

  // Records 0 and 1 began at sub-layers 4 and 5. Writing one does not touch the ranges by itself;
  // UpdateModelSublayerRanges takes them anew, and leaves them alone while they are held back.
  SubsetsOf(FirstMesh(*model))[0].sublayer = 9;
  ModelLayerState().suppressSublayerRanges = true;
  UpdateModelSublayerRanges();
  EXPECT_EQ(GetGroupSublayerMax(3), 5);
  ModelLayerState().suppressSublayerRanges = false;
  UpdateModelSublayerRanges();
  EXPECT_EQ(GetGroupSublayerMax(3), 9);
  EXPECT_EQ(model->object->modelInfo->groupSublayerMax[3], 9);

  model.reset();
  EXPECT_EQ(GetGroupSublayerMax(3), -1);
}

TEST_F(ModelInstanceTest, ABatchOfLoadsAndReleasesTakesTheRangesOnceWhenItsOutermostGuardEnds) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = 3;
    subset->sublayer = static_cast<int32_t>(subset->index) + 4;
    return S_OK;
  });
  std::shared_ptr<CModel> loaded;
  {
    // While a guard lives the global ranges stay as they were, -1 here; only the end of the outer
    // one brings them up to date.
    const SublayerRangesBatch outer;
    {
      const SublayerRangesBatch inner;
      loaded = Loaded("mesh\\plain.x");
    }
    EXPECT_EQ(GetGroupSublayerMax(3), -1) << "an inner guard's end takes nothing";
    // The object's own ranges come from its preparation at once.
    EXPECT_EQ(loaded->object->modelInfo->groupSublayerMax[3], 5);
  }
  EXPECT_EQ(GetGroupSublayerMax(3), 5);
  EXPECT_FALSE(ModelLayerState().suppressSublayerRanges);
  {
    const SublayerRangesBatch released;
    loaded.reset();
    EXPECT_EQ(GetGroupSublayerMax(3), 5);
  }
  EXPECT_EQ(GetGroupSublayerMax(3), -1);
}

std::vector<int32_t> GroupMaxima(int32_t first, int32_t last) {
  std::vector<int32_t> maxima;
  for (int32_t group = first; group <= last; ++group) maxima.push_back(GetGroupSublayerMax(group));
  return maxima;
}

TEST_F(ModelInstanceTest, ModelsFreedInAndOutOfABatchLeaveTheListInOrderAndTheRangesOfTheModelsLeft) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  // Forty files of their own, each prepared once: file k puts its two records in group 3 + k % 4
  // at sub-layers 2k and 2k + 1.
  constexpr int kFiles = 40;
  constexpr int32_t kFirstGroup = 3, kLastGroup = 6;
  for (int k = 0; k < kFiles; ++k)
    std::filesystem::copy_file(program_.path() / "mesh" / "plain.x",
                               program_.path() / "mesh" / ("part" + std::to_string(k) + ".x"));
  // Filled by the set-up as it runs, so the expected ranges come from the values handed out and
  // not from the ranges under test.
  std::map<const D3DObject*, std::pair<int32_t, int32_t>> group_and_top;
  int file = 0;
  // The loading loop drives file, which is captured by reference and so declared outside it. The
  // two placements loaded after the loop share a prepared object, so the set-up does not run with
  // file at 40.
  SetSetup([&](CModel* model, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->group = kFirstGroup + file % 4;
    subset->sublayer = file * 2 + static_cast<int32_t>(subset->index);
    // An entry already there is kept, so a file's second record only raises its top. File 5 goes
    // to group 4 at 10 and 11, and its top ends at 11.
    auto& [group, top] = group_and_top.try_emplace(model->object, subset->group, subset->sublayer).first->second;
    top = std::max(top, subset->sublayer);
    return S_OK;
  });
  const std::vector<CModel*> before = ModelList();
  std::vector<std::shared_ptr<CModel>> models;
  for (file = 0; file < kFiles; ++file)
    models.push_back(Loaded(("mesh\\part" + std::to_string(file) + ".x").c_str()));
  // Two more placements of the last file share its object, as a stage's parts do.
  models.push_back(Loaded(("mesh\\part" + std::to_string(kFiles - 1) + ".x").c_str()));
  models.push_back(Loaded(("mesh\\part" + std::to_string(kFiles - 1) + ".x").c_str()));

  // A freed model is a null pointer in models, so those left keep their order of creation, which
  // the list must have too.
  const auto listed_after = [&] {
    std::vector<CModel*> expected = before;
    for (const auto& model : models)
      if (model) expected.push_back(model.get());
    return expected;
  };
  // What the models left give, from what their set-up was told.
  const auto expected_maxima = [&] {
    std::vector<int32_t> maxima(kLastGroup - kFirstGroup + 1, -1);
    for (const auto& model : models) {
      if (!model || !model->object || !group_and_top.contains(model->object)) continue;
      const auto [group, top] = group_and_top.at(model->object);
      maxima[group - kFirstGroup] = std::max(maxima[group - kFirstGroup], top);
    }
    return maxima;
  };
  // With all files loaded the last four decide: 36 to 39 give 73, 75, 77 and 79 for groups 3 to 6.
  ASSERT_EQ(GroupMaxima(kFirstGroup, kLastGroup), expected_maxima());

  // In a batch: every third model from the front, the last file's first placement, and a model
  // made while freed ones still wait to leave the list, as a stage's release and the next load
  // meet.
  {
    const SublayerRangesBatch batch;
    // Frees files 0, 3 and so on up to 39. File 39's object lives on through its two extra
    // placements.
    for (size_t i = 0; i < kFiles; i += 3) models[i].reset();
    models[kFiles - 1].reset();
    models.push_back(MakeModel());
    models[1].reset();
    EXPECT_EQ(GroupMaxima(kFirstGroup, kLastGroup)[(kFiles - 1) % 4], 2 * (kFiles - 1) + 1)
        << "held back until the batch ends";
  }
  EXPECT_EQ(ModelList(), listed_after());
  // File 36 is gone, so group 3 falls to file 32 with 65, while group 6 keeps the 79 of file 39.
  EXPECT_EQ(GroupMaxima(kFirstGroup, kLastGroup), expected_maxima());
  {
    const SublayerRangesBatch batch;
    // The last references to file 39's object go in this batch, and group 6 falls to file 35 with
    // 71.
    models[kFiles].reset();
    models[kFiles + 1].reset();
  }
  EXPECT_EQ(GroupMaxima(kFirstGroup, kLastGroup), expected_maxima()) << "the last file's object is gone";

  // One at a time outside a batch, from the back and then from the front.
  for (size_t i = models.size(); i-- > models.size() / 2;) {
    // Goes from entry 42 down to 21 of the 43; resetting one that is already empty changes
    // nothing.
    models[i].reset();
    ASSERT_EQ(GroupMaxima(kFirstGroup, kLastGroup), expected_maxima()) << "after freeing model " << i;
  }
  for (size_t i = 0; i < models.size(); ++i) {
    models[i].reset();
    ASSERT_EQ(GroupMaxima(kFirstGroup, kLastGroup), expected_maxima()) << "after freeing model " << i;
    ASSERT_EQ(ModelList(), listed_after());
  }
  EXPECT_EQ(ModelList(), before);
  EXPECT_EQ(GroupMaxima(kFirstGroup, kLastGroup), std::vector<int32_t>(kLastGroup - kFirstGroup + 1, -1));
}

struct CountedExtend : _SMaterialExtend {
  ~CountedExtend() override { ++deleted; }
  static inline int deleted = 0;
};

TEST_F(ModelInstanceTest, SubsetRecordsAndTheirOptionsLiveAsLongAsTheObject) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->owned = std::make_unique<CountedExtend>();
    return S_OK;
  });
  CountedExtend::deleted = 0;
  auto first = Loaded("mesh\\plain.x");
  auto second = Loaded("mesh\\plain.x");
  D3DObject* object = first->object;
  first.reset();
  EXPECT_NE(SubsetsOf(FirstMesh(*second)), nullptr);
  object->AddRef();
  second.reset();
  // Still alive through the extra reference: its records go only with it.
  EXPECT_NE(object->modelInfo, nullptr);
  EXPECT_EQ(CountedExtend::deleted, 0);
  // The last reference: the object dies here and the pointer must not be used again. The two
  // filled materials each owned one option, so two are deleted; the empty third was never given
  // one.
  object->Release();
  EXPECT_EQ(CountedExtend::deleted, 2);
  // The lookup goes by file name without the folder. A destroyed object has to leave it, or a
  // later load could share freed memory.
  EXPECT_EQ(D3DObject::Find("plain.x"), nullptr);
}

}  // namespace
}  // namespace instance_test
