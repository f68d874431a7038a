#pragma once
// Placed models over model files that a stand-in hierarchy loader builds from the file's one
// word: "plain" (a cube in three materials, the third on no face), "animated" (the same with an
// animation controller), "skinned" (a cube in two materials moved by the bone frame "bone"
// through a skin that counts its applications) and "tree" (five frames, each with a plain cube:
// "root", its child "body", whose children are "arm" and "leg", and "leg"'s child "foot"). A
// headless device, a program folder holding those files and a material set-up the test steers;
// every object left is destroyed after.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/mesh_hierarchy_loader.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace instance_test {

inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlue = 0xFF0000FF;
inline constexpr uint32_t kBackground = 0xFF000040;

// Skins applied by every skin the loader made, on any thread.
std::atomic<int>& SkinApplications();

// The material set-up of loads, while a test sets one.
using SetupBehaviour = std::function<HRESULT(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void*)>;

class ModelInstanceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device of that size with an orthographic camera 4 units wide looking along +z from the
  // origin, lit white by ambient light, depth on.
  void OpenDevice(int width, int height);
  std::shared_ptr<CModel> Loaded(const char* path, bool forceDuplicate = false, void* context = nullptr);

 public:
  // Until the test ends.
  static void SetSetup(SetupBehaviour behaviour) { setup = std::move(behaviour); }

 protected:
  static inline SetupBehaviour setup;

  test_support::TempFolder program_;
  MeshHierarchyLoader previousLoader_ = nullptr;
  SubsetSetupCallback previousSetup_ = nullptr;
};

}  // namespace instance_test
