// The name registry of model objects: several objects may share a name, the earliest
// registered answers, and renaming or destroying one takes it out.
#include <gtest/gtest.h>

#include "tests/model/object/model_object_fixture.h"

namespace {

using model_test::NewObject;

TEST(D3DObjectNames, EarliestOfOneNameAnswersUntilItIsDestroyed) {
  auto first = NewObject();
  auto second = NewObject();
  // Two loads of mesh\a\Box.x and mesh\b\box.x: both named after their file part.
  ASSERT_EQ(first->SetName("Box.x"), S_OK);
  ASSERT_EQ(second->SetName("box.x"), S_OK);
  EXPECT_EQ(first->key, "box.x");
  EXPECT_EQ(D3DObject::Find("BOX.X"), first.get());
  first.reset();
  EXPECT_EQ(D3DObject::Find("box.x"), second.get());
  second.reset();
  EXPECT_EQ(D3DObject::Find("box.x"), nullptr);
}

TEST(D3DObjectNames, RenamingMovesTheEntryBehindOthersOfTheNewName) {
  auto a = NewObject();
  auto b = NewObject();
  a->SetName("tree.x");
  b->SetName("rock.x");
  a->SetName("rock.x");
  EXPECT_EQ(D3DObject::Find("tree.x"), nullptr);
  EXPECT_EQ(D3DObject::Find("rock.x"), b.get());
  b->SetName(nullptr);
  EXPECT_EQ(b->key, "");
  EXPECT_FALSE(b->name.has_value());
  EXPECT_EQ(D3DObject::Find("rock.x"), a.get());
}

TEST(D3DObjectNames, NullOrEmptyNamesFindNothing) {
  auto unnamed = NewObject();
  EXPECT_EQ(unnamed->SetName(nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(D3DObject::Find(nullptr), nullptr);
  EXPECT_EQ(D3DObject::Find(""), nullptr);
}

TEST(D3DObjectNames, DestroyCallbackRunsFirstWithItsUserData) {
  int calls = 0;
  auto object = NewObject();
  object->SetName("cb.x");
  object->destroyUserData = &calls;
  object->destroyCallback = [](D3DObject* dying, void* data) {
    ++*static_cast<int*>(data);
    EXPECT_EQ(D3DObject::Find("cb.x"), dying);  // still registered when told
  };
  object.reset();
  EXPECT_EQ(calls, 1);
}

}  // namespace
