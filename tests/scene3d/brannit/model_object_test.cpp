// The model object: created as kind 3 with its own copy of the model, animation sets switched by
// name with a cut for the first and a cross-fade after, play-once requests, the world matrix and
// vertex colour of every update, and a model without animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "model/instance/model.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_hierarchy_loader.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/mesh/d3dx_mesh.h"
#include "scene3d/brannit/model_object.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Drives model objects against a real device, with meshes and animation controllers built in
// memory. The fixture writes small .x files whose last word picks the content, swaps the hierarchy
// loader for LoadByWord and then creates the device. Tests make objects through Create, which
// keeps the latest in object_, and move them with PlayAnimation and Update. Results are read back
// from the controller's tracks, the world matrix or the vertex buffer. The program folder, loader
// and object list are shared by the whole process, so TearDown puts them back for the next test.
constexpr std::string_view kHeader = "xof 0303txt 0032\n// ";

// "figure": a cube on frame "body" with the sets STAND (1 s) and MOVE (2 s); "still": the cube
// without animation.
HRESULT LoadByWord(const void* memory, uint32_t size, uint32_t, IDirect3DDevice9Ex* device,
                   ID3DXAllocateHierarchy* hooks, ID3DXLoadUserData*, D3DXFRAME** root,
                   ID3DXAnimationController** controller) {
  std::string_view word(static_cast<const char*>(memory), size);
  // remove_prefix past the end is undefined, so the cut is limited to the view's length; a file
  // shorter than the header leaves an empty word and loads as the cube without animation.
  word.remove_prefix(std::min(word.size(), kHeader.size()));
  *controller = nullptr;
  HRESULT result = hooks->CreateFrame("root", root);
  // The frame's name has to match the "body" that both animation sets are made for, or the
  // controller would have nothing to move.
  if (SUCCEEDED(result)) result = hooks->CreateFrame("body", &(*root)->pFrameFirstChild);
  if (FAILED(result)) return result;
  // The source vertices carry position and normal but no colour, so a colour element found later
  // was added by the model object's side.
  const ComPtr<ID3DXMesh> cube = model_test::MakeCubeMesh(device, D3DFVF_XYZ | D3DFVF_NORMAL);
  const D3DXMESHDATA data{D3DXMESHTYPE_MESH, cube.get()};
  const D3DXMATERIAL materials[] = {model_test::Material(0xFFFFFFFF), model_test::Material(0xFF808080)};
  result = hooks->CreateMeshContainer("cube", &data, materials, nullptr, 2, nullptr, nullptr,
                                      &(*root)->pFrameFirstChild->pMeshContainer);
  // Every word but "figure" stops here with S_OK and a null controller.
  if (FAILED(result) || word != "figure") return result;
  const auto stand = model_test::MakeSet("STAND", 1.0, "body");
  const auto move = model_test::MakeSet("MOVE", 2.0, "body");
  ComPtr<ID3DXAnimationController> made = model_test::MakeController({stand.get(), move.get()});
  // The ComPtr gives up its reference on return; this extra one belongs to the caller, who would
  // otherwise receive a dead controller.
  made->AddRef();
  *controller = made.get();
  return S_OK;
}

// Holds the folder, the replaced loader and the last object made, and gives the tests short access
// to that object's controller.
class ModelObjectTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    folder_.write("mesh/figure.x", std::string(kHeader) + "figure");
    folder_.write("mesh/still.x", std::string(kHeader) + "still");
    SetProgramFolder(folder_.path().wstring());
    previous_ = ReplaceMeshHierarchyLoader(&LoadByWord);
    // A fatal failure inside CreateDevice leaves only that function; the macro makes SetUp stop
    // too.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  }
  void TearDown() override {
    brannit::ObjectList().clear();
    ShutdownModelObjects();
    ReplaceMeshHierarchyLoader(previous_);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Each call replaces object_, so Object() and Track() speak of the newest model; an earlier one
  // lives on through the object list.
  brannit::CModelObj& Create(const char* name) {
    const std::shared_ptr<brannit::CObject> made = brannit::CreateObject(brannit::kModelObject, name);
    EXPECT_NE(made, nullptr) << name;
    object_ = std::dynamic_pointer_cast<brannit::CModelObj>(made);
    return *object_;
  }

  D3DObject& Object() { return *object_->Model()->object; }

  // Returns a copy of the track's state at the time of the call, so it has to be asked for again
  // after each Update.
  D3DXTRACK_DESC Track(uint32_t track) {
    D3DXTRACK_DESC desc{};
    EXPECT_EQ(Object().controller->GetTrackDesc(track, &desc), S_OK);
    return desc;
  }

  test_support::TempFolder folder_;
  MeshHierarchyLoader previous_ = nullptr;
  std::shared_ptr<brannit::CModelObj> object_;
};

TEST_F(ModelObjectTest, CreatedAsKindThreeItDrawsItsOwnCopyOnItsOwnClock) {
  brannit::CModelObj& first = Create("figure");
  EXPECT_EQ(brannit::ObjectList().size(), 1u);
  CModel* model = first.Model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->flags & (CModel::kFlagVisible | CModel::kFlagGlobalClock), 0);
  ASSERT_NE(model->object->controller, nullptr);

  // The name in capitals and with its extension still loads, and the second object must not share
  // the first one's D3DObject.
  brannit::CModelObj& second = Create("FIGURE.x");
  EXPECT_NE(second.Model()->object, model->object);

  testing::internal::CaptureStderr();
  EXPECT_EQ(brannit::CreateObject(brannit::kModelObject, "missing"), nullptr);
  // The name climbs out of the program folder, so it is refused with a log line, and neither
  // failed creation adds to the list.
  EXPECT_EQ(brannit::CreateObject(brannit::kModelObject, "..\\figure"), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("path outside the program folder \"..\\figure\""), std::string::npos) << log;
  EXPECT_EQ(brannit::ObjectList().size(), 2u);
}

TEST_F(ModelObjectTest, TheFirstSetIsCutInAndTheNextCrossFadesOverAFifthOfASecond) {
  brannit::CModelObj& figure = Create("figure");
  figure.PlayAnimation("STAND", true, 0.0);
  EXPECT_EQ(figure.current_animation, "STAND");
  EXPECT_EQ(Object().currentSet, Object().FindAnimation("STAND"));
  const uint32_t stand_track = Object().currentTrack;
  // Two tracks take turns, and flipping the lowest bit gives the other one: 0 becomes 1, and 1
  // becomes 0.
  EXPECT_FALSE(Track(stand_track ^ 1).Enable);
  EXPECT_FLOAT_EQ(Track(stand_track).Weight, 1.0f);

  figure.PlayAnimation("MOVE", true, 0.0);
  const uint32_t move_track = Object().currentTrack;
  ASSERT_NE(move_track, stand_track);
  // 0.1 s is half of the 0.2 s fade, so both tracks stand at weight 0.5.
  figure.Update(0.1);
  EXPECT_TRUE(Track(stand_track).Enable);
  EXPECT_NEAR(Track(stand_track).Weight, 0.5f, 1e-3f);
  EXPECT_NEAR(Track(move_track).Weight, 0.5f, 1e-3f);
  // The total is now 0.25 s, past the end of the fade, so the old track is switched off.
  figure.Update(0.15);
  EXPECT_FALSE(Track(stand_track).Enable);
  EXPECT_FLOAT_EQ(Track(move_track).Weight, 1.0f);

  // The same set again changes nothing.
  figure.PlayAnimation("MOVE", true, 0.0);
  EXPECT_EQ(Object().currentTrack, move_track);
  // 0.1 + 0.15 s have been played; a restart would have put the position back to 0.
  EXPECT_NEAR(Track(move_track).Position, 0.25, 1e-9);
}

TEST_F(ModelObjectTest, AStartTimeAdvancesTheNewSetAndNotLoopingPlaysItOnce) {
  brannit::CModelObj& figure = Create("figure");
  // Filling the top three bits beforehand shows that PlayAnimation replaces the whole upper
  // four-bit field: 14 becomes 1 for playing once, and 0 when looping.
  Object().flags |= 0xE0000000u;
  figure.PlayAnimation("MOVE", false, 0.5);
  EXPECT_EQ(Object().flags >> 28, 1u);
  EXPECT_NEAR(Track(Object().currentTrack).Position, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(figure.GetAnimationLength("MOVE"), 2.0);
  // A null name gives 2 s here, the length of MOVE, which is the set playing.
  EXPECT_DOUBLE_EQ(figure.GetAnimationLength(nullptr), 2.0);
  EXPECT_TRUE(figure.HasAnimation("stand"));
  EXPECT_FALSE(figure.HasAnimation("RUN"));

  figure.PlayAnimation("STAND", true, 0.0);
  EXPECT_EQ(Object().flags >> 28, 0u);

  // An unknown set is logged once and not asked for again.
  testing::internal::CaptureStderr();
  figure.PlayAnimation("RUN", true, 0.0);
  figure.Update(0.1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(figure.current_animation, "RUN");
  // First and last occurrence are equal when the name appears once, but also when it is absent,
  // which the last check rules out.
  EXPECT_EQ(log.find("RUN"), log.rfind("RUN")) << log;
  EXPECT_NE(log.find("RUN"), std::string::npos);
}

TEST_F(ModelObjectTest, WorldIsScaleThenTurnAboutTheCentreOffByHalfATurnThenPlacement) {
  brannit::CModelObj& figure = Create("figure");
  figure.desc.scale = 2.0f;
  figure.desc.height_offset = 0.5f;
  // The factors multiply per axis with desc.scale: 2 * (1, 3, 1) gives (2, 6, 2).
  figure.SetScale(1.0f, 3.0f, 1.0f);
  figure.SetRotation(0.25f, 0.0f, 0.0f);
  figure.SetCenter(1.0f, 0.0f, 0.0f);
  figure.SetPosition(10.0f, 20.0f, 30.0f);
  figure.SetOffset(1.0f, 0.0f, -1.0f);
  figure.Update(0.0);

  D3DXMATRIX scaling, turn, expected;
  D3DXMatrixScaling(&scaling, 2.0f, 6.0f, 2.0f);
  D3DXMatrixRotationY(&turn, 0.25f + D3DX_PI);
  // Turned about the centre (1, 0, 0), then moved to position + offset, lifted by the height.
  const D3DXVECTOR3 centre(1.0f, 0.0f, 0.0f);
  D3DXMATRIX to_centre, from_centre, placement;
  D3DXMatrixTranslation(&to_centre, -1.0f, 0.0f, 0.0f);
  // x is centre 1 plus position 10 plus offset 1; y is 20 + 0.5 of height, which the scale of 2
  // leaves alone; z is 30 - 1.
  D3DXMatrixTranslation(&from_centre, 1.0f + 11.0f, 20.5f, 29.0f);
  // D3DX multiplies row vectors from the left, so the leftmost matrix acts first; another order
  // would scale or turn about the wrong point.
  expected = scaling * to_centre * turn * from_centre;
  const D3DXMATRIX& world = figure.Model()->world;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(world(r, c), expected(r, c), 1e-4f) << r << "," << c;
  }

  // With no rotation the model is turned by pi about y.
  figure.desc.scale = 1.0f;
  figure.desc.height_offset = 0.0f;
  figure.SetScale(1.0f, 1.0f, 1.0f);
  figure.SetRotation(0.0f, 0.0f, 0.0f);
  figure.SetCenter(0.0f, 0.0f, 0.0f);
  figure.Update(0.0);
  // A turn by pi about y negates x and z and keeps y. The position set earlier still applies, but
  // it does not touch the diagonal.
  EXPECT_NEAR(figure.Model()->world._11, -1.0f, 1e-6f);
  EXPECT_NEAR(figure.Model()->world._33, -1.0f, 1e-6f);
  EXPECT_NEAR(figure.Model()->world._22, 1.0f, 1e-6f);
}

TEST_F(ModelObjectTest, TheColourIsRoundedIntoEveryVertex) {
  brannit::CModelObj& figure = Create("still");
  EXPECT_EQ(Object().controller, nullptr);
  // Without a controller the request is dropped and no name is kept, unlike an unknown set on an
  // animated model.
  figure.PlayAnimation("STAND", true, 0.0);
  EXPECT_TRUE(figure.current_animation.empty());

  // In ARGB order: alpha 0.5 * 255 = 127.5 rounds to 0x80, red is 0xFF, green 0x00, and blue 0.2 *
  // 255 = 51 is 0x33.
  figure.SetColor(1.0f, 0.0f, 0.2f, 0.5f);
  figure.Update(0.0);
  auto* mesh = static_cast<D3DMesh*>(Object().rootFrame->pFrameFirstChild->pMeshContainer);
  ID3DXMesh* coloured = mesh->ColourMesh();
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(coloured->GetDeclaration(declaration), S_OK);
  int offset = -1;
  // A vertex declaration ends with an entry whose stream is 0xFF; the walk finds the byte offset
  // of the first colour.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e) {
    if (e->Usage == D3DDECLUSAGE_COLOR && e->UsageIndex == 0) offset = e->Offset;
  }
  // With the offset still at -1 the copy below would read outside the vertex, so the test has to
  // stop here.
  ASSERT_GE(offset, 0);
  void* data = nullptr;
  ASSERT_EQ(coloured->LockVertexBuffer(0, &data), S_OK);
  for (uint32_t i = 0; i < coloured->GetNumVertices(); ++i) {
    uint32_t colour = 0;
    std::memcpy(&colour, static_cast<uint8_t*>(data) + i * coloured->GetNumBytesPerVertex() + offset, 4);
    ASSERT_EQ(colour, 0x80FF0033u) << i;
  }
  coloured->UnlockVertexBuffer();
  // The half-transparent colour goes into the vertices alone; the mesh's own alpha stays full.
  EXPECT_EQ(mesh->alpha, 255u);
}

}  // namespace
