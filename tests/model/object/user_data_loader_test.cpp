// The engine's own blocks in a model file: material names of a mesh, the base transform and
// the key tables of animation sets, each read only as far as its bytes go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/object/model_file_guids.h"
#include "model/object/user_data_loader.h"
#include "tests/model/object/fake_file_data.h"
#include "tests/model/object/model_object_fixture.h"
#include "vlib/log.h"

namespace {

using model_test::AddContainer;
using model_test::FakeFileData;
using model_test::MakeCubeMesh;
using model_test::Material;
using model_test::NewFrame;
using model_test::NewObject;
using testing::HasSubstr;

// Takes the four bytes as they lie in memory. The explicit length keeps zero bytes, which would
// otherwise end the string.
std::string Dword(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
  return bytes;
}
// The extra byte is the terminating NUL, which the loader needs to see where a name ends.
std::string Text(const char* text) { return std::string(text, std::strlen(text) + 1); }

// Runs one block through a hook and releases it.
template <typename Hook>
HRESULT Feed(GUID type, std::string bytes, Hook hook, int* unlocked = nullptr) {
  auto* data = new FakeFileData(type, std::move(bytes));
  const HRESULT result = hook(data);
  // The counters are read before the Release below, which may delete the block. A result of 0
  // means that each lock was matched by an unlock.
  if (unlocked) *unlocked = data->locks - data->unlocks;
  data->Release();
  return result;
}

// The object is declared before the hooks and the loader because both are built from its pointer.
// Members are destroyed in reverse order, so the object also outlives them.
class MaterialNameBlock : public testing::Test {
 protected:
  void SetUp() override {
    object->rootFrame = NewFrame("root");
    const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ);
    // The two texture strings give the materials their starting names: "a#first.dds" yields
    // "first" and "#second.dds" yields "second". Tests that expect no change compare against
    // these.
    mesh = AddContainer(hooks, object->rootFrame, "body", cube.get(),
                        {Material(0xFFFFFFFF, "a#first.dds"), Material(0xFFFFFFFF, "#second.dds")});
  }
  HRESULT Names(std::string bytes) {
    return Feed(kGuidMeshMaterialName, std::move(bytes),
                [&](ID3DXFileData* data) { return loader.LoadMeshChildData(mesh, data); });
  }
  std::vector<std::string> CurrentNames() const {
    std::vector<std::string> names;
    // A material without a name shows up as "(null)", so it can't be mistaken for one with an
    // empty name.
    for (const auto& name : mesh->materialNames) names.push_back(name.value_or("(null)"));
    return names;
  }

  model_test::ObjectPtr object = NewObject();
  AllocateHierarchy hooks{object.get()};
  D3DObjLoadUserData loader{object.get()};
  D3DMesh* mesh = nullptr;
};

TEST_F(MaterialNameBlock, MoreNamesThanMaterialsFillOnlyTheMaterials) {
  // The count of 3 agrees with the bytes but not with the two materials, so "extra" has no place
  // to go and must not add an entry.
  EXPECT_EQ(Names(Dword(3) + Text("skin") + Text("cloth") + Text("extra")), S_OK);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"skin", "cloth"}));
}

TEST_F(MaterialNameBlock, AShortBlockIsSkippedWithALogLineAndChangesNothing) {
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  int lockedLeft = 0;
  // The block is shorter than the four bytes of a count. The hook still answers S_OK so that one
  // bad block doesn't stop the file from loading, and the log line is the only sign of it. The
  // lock count shows that the early way out unlocks as well.
  EXPECT_EQ(Feed(kGuidMeshMaterialName, "\x02\x00\x00",
                 [&](ID3DXFileData* data) { return loader.LoadMeshChildData(mesh, data); }, &lockedLeft),
            S_OK);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("D3DObjLoadUserData::LoadMeshChildData: E_FAIL"));
  EXPECT_EQ(lockedLeft, 0);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(MaterialNameBlock, ACountBeyondTheBytesStopsAtTheLastWholeName) {
  // The second name runs off the end of the block without its NUL.
  EXPECT_EQ(Names(Dword(1000) + Text("skin") + "clo"), S_OK);
  // Names taken before the bytes run out are kept, so "skin" replaces "first". The unfinished
  // "clo" is dropped whole and "second" stays.
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"skin", "second"}));
}

TEST_F(MaterialNameBlock, OtherChildBlocksAreLeftAlone) {
  // These bytes would be a valid name block, a count of 1 and the name "x", so only the block's
  // type keeps the loader from using them.
  EXPECT_EQ(Feed(kGuidObjectTransform, Dword(1) + Text("x"),
                 [&](ID3DXFileData* data) { return loader.LoadMeshChildData(mesh, data); }),
            S_OK);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"first", "second"}));
}

TEST(TopLevelBlocks, TransformBlockSetsTheBaseMatrixInDegrees) {
  auto object = NewObject();
  D3DObjLoadUserData loader(object.get());
  // Doubled, a quarter turn about y, then moved 5 along z.
  EXPECT_EQ(Feed(kGuidObjectTransform, Floats({2, 2, 2, 0, 90, 0, 0, 0, 5}),
                 [&](ID3DXFileData* data) { return loader.LoadTopLevelData(data); }),
            S_OK);
  // Traced through the matrix: (1, 0, 0) doubles to (2, 0, 0), the left-handed quarter turn takes
  // it to (0, 0, -2), and the move by 5 gives (0, 0, 3). Another order of the steps would end
  // elsewhere.
  D3DXVECTOR3 point(1, 0, 0);
  D3DXVec3TransformCoord(&point, &point, &object->baseMatrix);
  EXPECT_NEAR(point.x, 0.0f, 1e-5f);
  EXPECT_NEAR(point.y, 0.0f, 1e-5f);
  EXPECT_NEAR(point.z, 3.0f, 1e-5f);
}

TEST(TopLevelBlocks, ShortTransformBlockIsIgnoredWithALogLine) {
  auto object = NewObject();
  object->SetName("bad.x");
  D3DObjLoadUserData loader(object.get());
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  // Three floats are 12 bytes, while a whole block has nine floats, 36 bytes. The scale isn't
  // applied on its own, so the base matrix stays the identity.
  EXPECT_EQ(Feed(kGuidObjectTransform, Floats({2, 2, 2}), [&](ID3DXFileData* data) { return loader.LoadTopLevelData(data); }),
            S_OK);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("transform block of 12 bytes"));
  EXPECT_TRUE(object->baseMatrix == D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

// With `logged` null the log isn't checked at all, so such a case says nothing about whether lines
// were written.
struct KeyTableCase {
  const char* what;
  std::string bytes;
  bool registered;
  const char* logged;
};

TEST(TopLevelBlocks, KeyTablesAreTakenOnlyWhenTheirEntriesFitTheBlock) {
  // After the name come the mode and the count, then 12 bytes per entry. A count of 2 needs 24
  // bytes, so with only 12 left there is room for 1. 0x40000000 entries times 12 is 3 * 2^32,
  // which wraps to 0 in 32 bits: a size check done by multiplying would let it pass, so the room
  // has to be compared in entries.
  const KeyTableCase cases[] = {
      {"two entries", Text("Walk") + Dword(1) + Dword(2) + Dword(10) + Dword(3) + Dword(4) + Dword(20) + Dword(5) +
                          Dword(6),
       true, nullptr},
      {"no entries", Text("Walk") + Dword(1) + Dword(0), true, nullptr},
      {"count beyond the bytes", Text("Walk") + Dword(1) + Dword(2) + Dword(10) + Dword(3) + Dword(4), false,
       "key table \"Walk\" of 2 entries has room for 1"},
      {"a count whose bytes overflow", Text("Walk") + Dword(1) + Dword(0x40000000), false, "has room for 0"},
      {"no header", Text("Walk") + Dword(1), false, "without its header"},
      {"name without its end", std::string("Walk"), false, "without its header"},
  };
  for (const KeyTableCase& c : cases) {
    auto object = NewObject();
    D3DObjLoadUserData loader(object.get());
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Feed(kGuidObjectKeyTable, c.bytes, [&](ID3DXFileData* data) { return loader.LoadTopLevelData(data); }),
              S_OK)
        << c.what;
    const std::string log = testing::internal::GetCapturedStderr();
    // The table map may be absent when nothing was registered, so the pointer is tested before the
    // lookup.
    EXPECT_EQ(object->keyTables != nullptr && object->keyTables->contains("Walk"), c.registered) << c.what;
    if (c.logged) { EXPECT_THAT(log, HasSubstr(c.logged)) << c.what; }
  }
}

TEST(TopLevelBlocks, KeyTableEntriesAreKeptAsWrittenAndTheFirstTableOfANameStays) {
  auto object = NewObject();
  D3DObjLoadUserData loader(object.get());
  const auto feed = [&](ID3DXFileData* data) { return loader.LoadTopLevelData(data); };
  // The header gives mode 2 and one entry, whose three values are time 2400, kind 9 and value 77.
  // They must come back unscaled.
  Feed(kGuidObjectKeyTable, Text("Walk") + Dword(2) + Dword(1) + Dword(2400) + Dword(9) + Dword(77), feed);
  // Mode 0 and no entries differ from the first table in both respects, so a replacement or a
  // merge of the header would show in the checks below.
  Feed(kGuidObjectKeyTable, Text("Walk") + Dword(0) + Dword(0), feed);
  const D3DObjectKeyTable& table = object->keyTables->at("Walk");
  EXPECT_EQ(table.mode(), 2u);
  ASSERT_EQ(table.records().size(), 1u);
  EXPECT_EQ(table.records()[0].entry.time, 2400u);
  EXPECT_EQ(table.records()[0].entry.kind, 9u);
  EXPECT_EQ(table.records()[0].entry.value, 77u);
}

}  // namespace
