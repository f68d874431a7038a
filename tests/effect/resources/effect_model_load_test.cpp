// An effect's X model by name: the object folder first, then the enemy folder; a key shares a
// model registered under it and names the one loaded.
#include <gtest/gtest.h>

#include "effect/resources/effect_model.h"
#include "effect/resources/effect_resources.h"
#include "model/object/d3d_object.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace {

class EffectModelLoadTest : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    // The stand-in loader builds its cube from the word after the header.
    program_.write("mesh/obj/orb.x", "xof 0303txt 0032\n// plain");
    program_.write("mesh/enemy/beast.x", "xof 0303txt 0032\n// plain");
  }
};

TEST_F(EffectModelLoadTest, ObjectFolderFirstThenEnemyFolderAndAKeySharesTheModel) {
  SEffectResources resources;
  D3DObject* orb = nullptr;
  ASSERT_TRUE(LoadEffectModel(&orb, "orb", "effect orb"));
  resources.models.push_back(orb);
  ASSERT_NE(orb->sourcePath, std::nullopt);
  EXPECT_NE(orb->sourcePath->find("obj"), std::string::npos);
  EXPECT_EQ(D3DObject::Find("effect orb"), orb);

  D3DObject* shared = nullptr;
  ASSERT_TRUE(LoadEffectModel(&shared, "no file is read", "effect orb"));
  resources.models.push_back(shared);
  EXPECT_EQ(shared, orb);
  EXPECT_EQ(orb->refCount, 2);

  D3DObject* beast = nullptr;
  ASSERT_TRUE(LoadEffectModel(&beast, "beast", nullptr));
  resources.models.push_back(beast);
  EXPECT_NE(beast->sourcePath->find("enemy"), std::string::npos);

  D3DObject* missing = nullptr;
  EXPECT_FALSE(LoadEffectModel(&missing, "absent", nullptr));
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(LoadEffectModel(&missing, "..\\..\\beast", nullptr));

  orb->AddRef();
  DestroyEffectResources(resources);
  EXPECT_TRUE(resources.models.empty());
  EXPECT_EQ(orb->refCount, 1) << "every reference the list held is dropped";
  orb->Release();
}

}  // namespace
