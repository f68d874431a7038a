// The stage's parts loaded as placed models: one model per part at its cell, placements of one
// file sharing its object, and a part that fails to load left out.
#include "model/stage/stage_model_list.h"

#include <gtest/gtest.h>

#include "model/field_setting.h"
#include "model/object/d3d_object.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "tests/model/stage/stage_grid_fixture.h"

namespace stage_model_list_test {

class StageModelListTest : public instance_test::ModelInstanceTest {};

TEST_F(StageModelListTest, EveryPartIsAModelAtItsCellSharingItsFilesObject) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const std::string plain = program_.read("mesh/plain.x");
  program_.write("mesh/map/STG/TST_env.txt", "@specular\n");
  program_.write("mesh/map/STG/TST_05a.x", plain);
  SFieldSetting setting;
  CStageModelList list;
  SStageWork work{&setting, &list};
  EXPECT_TRUE(LoadStageModels(work, stage_test::GridOf({"####", "#11#", "####"}), {1, 2, 3, 4}, 0, "STG", "TST", 0));
  ASSERT_EQ(list.models.size(), 2u);
  EXPECT_EQ(list.models[0]->object, list.models[1]->object);
  EXPECT_EQ(list.models[0]->refCount, 1);
  EXPECT_EQ(list.models[0]->local._41, -5.0f);
  EXPECT_EQ(list.models[0]->local._42, -0.05f);
  EXPECT_EQ(list.models[0]->local._43, -2.5f);
  EXPECT_EQ(list.models[1]->local._41, 0.0f);

  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(list.LoadPart("mesh\\map\\STG\\TST_none.x", nullptr, world));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(list.models.size(), 2u);
}

}  // namespace stage_model_list_test
