// An effect's X model by name: the object folder first, then the enemy folder; a key shares a
// model registered under it and names the one loaded. A named model its last user lets go stays
// loaded for the next effect, bounded, and is let go with its device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "effect/resources/effect_model.h"
#include "effect/resources/effect_resources.h"
#include "model/object/d3d_object.h"
#include "model/object/kept_models.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/device/device_generation.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace {

class EffectModelLoadTest : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ClearKeptModels();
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

TEST_F(EffectModelLoadTest, ANamedModelItsLastUserLetsGoIsFoundAgainWithoutReadingTheFile) {
  D3DObject* first = nullptr;
  ASSERT_TRUE(LoadEffectModel(&first, "orb", "effect orb"));
  D3DObject* other = nullptr;
  ASSERT_TRUE(LoadEffectModel(&other, "orb", "effect orb"));
  ReleaseEffectModel(&other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(KeptModelCount(), 0u) << "another user still holds it";
  EXPECT_EQ(first->refCount, 1);

  D3DObject* const model = first;
  ReleaseEffectModel(&first);
  EXPECT_EQ(first, nullptr);
  ASSERT_EQ(KeptModelCount(), 1u);
  std::filesystem::remove(program_.path() / "mesh/obj/orb.x");
  D3DObject* again = nullptr;
  ASSERT_TRUE(LoadEffectModel(&again, "orb", "effect orb"));
  EXPECT_EQ(again, model);
  EXPECT_EQ(again->refCount, 2) << "the kept reference and the new user's";
  ReleaseEffectModel(&again);
  EXPECT_EQ(KeptModelCount(), 1u) << "kept once, not twice";

  // Without a name nothing could find it again: it goes at once.
  D3DObject* unnamed = nullptr;
  ASSERT_TRUE(LoadEffectModel(&unnamed, "beast", nullptr));
  unnamed->SetName(nullptr);
  ReleaseEffectModel(&unnamed);
  EXPECT_EQ(KeptModelCount(), 1u);
}

TEST_F(EffectModelLoadTest, KeptModelsAreLetGoOnANewDeviceGenerationAndAtShutdown) {
  D3DObject* orb = nullptr;
  ASSERT_TRUE(LoadEffectModel(&orb, "orb", "effect orb"));
  ReleaseEffectModel(&orb);
  ASSERT_EQ(KeptModelCount(), 1u);

  platform::gfx::AdvanceDeviceGeneration();
  D3DObject* reloaded = nullptr;
  ASSERT_TRUE(LoadEffectModel(&reloaded, "orb", "effect orb"));
  EXPECT_EQ(KeptModelCount(), 0u);
  EXPECT_EQ(reloaded->refCount, 1) << "read again, not the old device's";
  EXPECT_EQ(D3DObject::Find("effect orb"), reloaded);

  ReleaseEffectModel(&reloaded);
  ASSERT_EQ(KeptModelCount(), 1u);
  // The shutdown releases every model still listed; the kept one must end exactly once.
  ShutdownModelObjects();
  EXPECT_EQ(KeptModelCount(), 0u);
  EXPECT_EQ(D3DObject::Find("effect orb"), nullptr);
}

TEST_F(EffectModelLoadTest, TheOldestKeptModelGoesFirstOnceTheSetIsFull) {
  for (size_t i = 0; i <= kKeptModelLimit; ++i) {
    const std::string key = "effect orb " + std::to_string(i);
    D3DObject* model = nullptr;
    ASSERT_TRUE(LoadEffectModel(&model, "orb", key.c_str()));
    ReleaseEffectModel(&model);
  }
  EXPECT_EQ(KeptModelCount(), kKeptModelLimit);
  EXPECT_EQ(D3DObject::Find("effect orb 0"), nullptr);
  EXPECT_NE(D3DObject::Find("effect orb 1"), nullptr);
  EXPECT_NE(D3DObject::Find(("effect orb " + std::to_string(kKeptModelLimit)).c_str()), nullptr);
}

}  // namespace
