// Model files made to hurt, loaded from disk as every model is: each costs one refusal line, or
// loads without the part that is damaged, and never the game nor a long wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "platform/gfx/xfile/xfile.h"
#include "tests/support/hostile_xfiles.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using testing::HasSubstr;

// The loading thread's processor time: a machine loaded by other work stretches the wall time of
// a load, not the work the load does.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class HostileModelFile : public testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  // Loads `bytes` as the character model mesh\chr\<name>.x; the log lines in `log`.
  HRESULT Load(const std::string& name, const std::string& bytes, D3DObject*& object, std::string& log) {
    program_.write("mesh/chr/" + name + ".x", bytes);
    object = nullptr;
    testing::internal::CaptureStderr();
    const HRESULT result = D3DObject::Create(&object, ("mesh\\chr\\" + name + ".x").c_str(), D3DXMESH_MANAGED);
    log = testing::internal::GetCapturedStderr();
    return result;
  }

  test_support::TempFolder program_;
};

TEST_F(HostileModelFile, AReferenceBackIntoItsOwnBranchRefusesTheModelWithItsLine) {
  D3DObject* object = nullptr;
  std::string log;
  EXPECT_EQ(Load("cyc", test_support::ReferenceCycleXFile(), object, log), D3DXFERR_BADFILE);
  EXPECT_EQ(object, nullptr);
  EXPECT_THAT(log, HasSubstr("D3DObject::LoadObject: D3DXFERR_BADFILE \"mesh\\chr\\cyc.x\""));
}

TEST_F(HostileModelFile, FortyThousandFramesNamingOneFrameLoadInSeconds) {
  D3DObject* object = nullptr;
  std::string log;
  const std::string bytes = test_support::ManyReferencesXFile(40'000);
  const double start = ProcessorSeconds();
  ASSERT_EQ(Load("many", bytes, object, log), S_OK) << log;
  // Far below the minute and more a scan per reference took; sanitized.
  EXPECT_LT(ProcessorSeconds() - start, 5.0);
  ASSERT_NE(object->rootFrame, nullptr);
  size_t frames = 0;
  for (D3DXFRAME* frame = object->rootFrame; frame; frame = frame->pFrameSibling) ++frames;
  EXPECT_EQ(frames, 40'001u);
  object->Release();
}

TEST_F(HostileModelFile, AMaterialNameBlockTooShortIsSkippedAndTheModelLoadsWithoutItsNames) {
  // The file declares the block's template with a WORD where the count's DWORD belongs; the
  // material keeps the name the material-name pass gave it.
  const std::string text = R"(xof 0303txt 0032
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 WORD nMaterials;
}
Frame root {
  Mesh tri {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; Material stone { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "a.png"; } } }
    MeshMaterialName { 1; }
  }
}
)";
  D3DObject* object = nullptr;
  std::string log;
  ASSERT_EQ(Load("short", text, object, log), S_OK) << log;
  EXPECT_THAT(log, HasSubstr("D3DObjLoadUserData::LoadMeshChildData: E_FAIL"));
  ASSERT_NE(object->rootFrame, nullptr);
  const auto* mesh = static_cast<const D3DMesh*>(object->rootFrame->pMeshContainer);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->materialNames.size(), 1u);
  EXPECT_EQ(mesh->materialNames[0].value_or("(null)"), "stone");
  object->Release();
}

}  // namespace
