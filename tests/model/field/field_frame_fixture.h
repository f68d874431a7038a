#pragma once
// Field frames drawn headless over boxes built in code: each model file names a box (its
// corners, colour, draw group and pass mask), every subset gets a stand-in of the field material
// drawing (colour from the material under white ambient light; casters and receivers in the
// shadow passes; water showing "REFLECT" at its screen position), and the camera is set as the
// scene's field object sets it.
#include <memory>
#include <string>

#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "model/object/mesh_hierarchy_loader.h"
#include "tests/model/field/field_render_fixture.h"

namespace field_test {

inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kBlue = 0xFF0000FF;
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0xFF000000;

// Pass-mask bit of the stand-in's water subsets.
inline constexpr uint32_t kWaterMask = 0x10;

struct Box {
  float min[3];
  float max[3];
  uint32_t colour = kWhite;
  int32_t group = 1;
  uint32_t mask = 0x1;
};

class FieldFrameTest : public FieldRenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device of that size and depth format with the camera at `eye` looking at `at` (60 degree
  // field of view), lighting on with white ambient light.
  void OpenDevice(int size, D3DFORMAT depth, const D3DXVECTOR3& eye, const D3DXVECTOR3& at);
  // A placed model of the box, its subsets set up by the stand-in.
  CModel* Place(const std::string& name, const Box& box);

  // Makes `model` the model of a field map (the map the frame draws and the shadows' receiver
  // box comes from).
  void MakeFieldMap(CModel* model);

  uint32_t Pixel(int x, int y);
  // Where a world point lands on the back buffer.
  void Project(const D3DXVECTOR3& point, int* x, int* y);

  std::vector<std::shared_ptr<CModel>> models_;
  CFieldMap* map_ = nullptr;
  MeshHierarchyLoader previous_loader_ = nullptr;
};

}  // namespace field_test
