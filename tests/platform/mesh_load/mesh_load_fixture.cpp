/*
 * Keeps copies of all that a mesh load hands over and turns the loaded hierarchy into text. During
 * a load the allocator stores frames and containers in maps keyed by the address of the header it
 * returns, while the user-data hook logs the blocks it receives. Summarize then walks the frame
 * tree and finds the copies of a container through that same address, so it needs the allocator
 * that served the load. The figure functions supply the input, going from description text to
 * encoded file bytes.
 */
#include "tests/platform/mesh_load/mesh_load_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/platform/xfile/xfile_test_reading.h"
#include "tools/xfile_writer/figure_tree.h"

namespace mesh_load_test {
namespace {

// Six significant digits are kept, so values that differ only beyond the sixth digit give the same
// summary. The longest text, such as " -1.17549e-38", stays well within the 24 characters.
std::string Floats(const float* values, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    char text[24];
    std::snprintf(text, sizeof text, " %.6g", values[i]);
    out += text;
  }
  return out;
}

std::string Numbers(const uint32_t* values, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += " " + std::to_string(values[i]);
  return out;
}

std::string SummarizeMesh(ID3DXMesh* mesh) {
  std::string out = " fvf " + std::to_string(mesh->GetFVF()) + " vertices " + std::to_string(mesh->GetNumVertices()) +
                    " faces " + std::to_string(mesh->GetNumFaces()) + "\n  vertex data";
  void* vertices = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  // The buffer is read as plain floats whatever the vertex format: with a position and a normal a
  // vertex has 24 bytes, so 7 vertices give 7 * 24 / 4 = 42 numbers.
  out += Floats(static_cast<const float*>(vertices), mesh->GetNumVertices() * mesh->GetNumBytesPerVertex() / 4);
  mesh->UnlockVertexBuffer();
  const std::vector<uint32_t> indices = MeshIndices(mesh);
  out += "\n  indices" + Numbers(indices.data(), indices.size());
  uint32_t* attributes = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  out += "\n  attributes" + Numbers(attributes, mesh->GetNumFaces()) + "\n";
  mesh->UnlockAttributeBuffer();
  return out;
}

std::string SummarizeSkin(ID3DXSkinInfo* skin) {
  std::string out;
  for (uint32_t bone = 0; bone < skin->GetNumBones(); ++bone) {
    out += "  bone " + std::string(skin->GetBoneName(bone)) + " offset" +
           Floats(&skin->GetBoneOffsetMatrix(bone)->m[0][0], 16);
    // The count comes first because GetBoneInfluence fills arrays that the caller has already
    // sized.
    const uint32_t count = skin->GetNumBoneInfluences(bone);
    std::vector<uint32_t> vertices(count);
    std::vector<float> weights(count);
    skin->GetBoneInfluence(bone, vertices.data(), weights.data());
    out += "\n   vertices" + Numbers(vertices.data(), count) + "\n   weights" + Floats(weights.data(), count) + "\n";
  }
  return out;
}

// Siblings are followed by the loop and children by recursion, so the call depth grows with the
// depth of the tree and not with its width. A null frame prints nothing, which ends the recursion
// at a leaf.
void SummarizeFrame(D3DXFRAME* frame, int depth, RecordingAllocator& allocator, std::string& out) {
  for (; frame; frame = frame->pFrameSibling) {
    out += std::string(depth, ' ') + "frame \"" + frame->Name + "\"" + Floats(&frame->TransformationMatrix.m[0][0], 16) +
           "\n";
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      // Recorded looks the header up with at(), so a container that this allocator did not make
      // throws instead of being summarized.
      RecordedContainer& recorded = allocator.Recorded(c);
      out += " container \"" + recorded.name + "\"" + SummarizeMesh(recorded.mesh.get());
      // The 17 floats starting at Diffuse are the whole D3DMATERIAL9: four colours of four floats
      // each, then Power.
      for (const D3DXMATERIAL& material : recorded.materials)
        out += "  material" + Floats(&material.MatD3D.Diffuse.r, 17) + " texture " +
               (material.pTextureFilename ? material.pTextureFilename : "(none)") + "\n";
      out += "  adjacency" + Numbers(recorded.adjacency.data(), recorded.adjacency.size()) + "\n";
      if (recorded.skin) out += SummarizeSkin(recorded.skin.get());
    }
    SummarizeFrame(frame->pFrameFirstChild, depth + 1, allocator, out);
  }
}

void SummarizeController(ID3DXAnimationController* controller, std::string& out) {
  for (uint32_t s = 0; s < controller->GetNumAnimationSets(); ++s) {
    ComPtr<ID3DXAnimationSet> set;
    controller->GetAnimationSet(s, set.put());
    out += "set " + std::string(set->GetName()) + " ticks " + std::to_string(set->GetSourceTicksPerSecond()) + "\n";
    ID3DXKeyframedAnimationSet* keyed = set->AsKeyframed();
    // AsKeyframed may give null; the set then shows only its name and ticks.
    for (uint32_t a = 0; keyed && a < keyed->GetNumAnimations(); ++a) {
      const char* name = nullptr;
      keyed->GetAnimationNameByIndex(a, &name);
      std::vector<D3DXKEY_VECTOR3> scale(keyed->GetNumScaleKeys(a)), translation(keyed->GetNumTranslationKeys(a));
      std::vector<D3DXKEY_QUATERNION> rotation(keyed->GetNumRotationKeys(a));
      keyed->GetScaleKeys(a, scale.data());
      keyed->GetRotationKeys(a, rotation.data());
      keyed->GetTranslationKeys(a, translation.data());
      out += " animation " + std::string(name) + "\n  scale";
      // A key is its time followed by its value, hence 4 floats for a vector key and 5 for a
      // quaternion key.
      for (const auto& key : scale) out += Floats(&key.Time, 4);
      out += "\n  rotation";
      for (const auto& key : rotation) out += Floats(&key.Time, 5);
      out += "\n  translation";
      for (const auto& key : translation) out += Floats(&key.Time, 4);
      out += "\n";
    }
  }
}

}  // namespace

// The header's Name points into the string kept beside it. Both sit in one heap object, so moving
// the unique_ptr into the map leaves the frame's address and its name pointer valid.
HRESULT RecordingAllocator::CreateFrame(const char* name, D3DXFRAME** newFrame) {
  auto frame = std::make_unique<RecordedFrame>();
  frame->name = name ? name : "(null)";
  frame->header.Name = frame->name.data();
  *newFrame = &frame->header;
  frames_[*newFrame] = std::move(frame);
  return S_OK;
}

HRESULT RecordingAllocator::CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                                const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE*,
                                                uint32_t numMaterials, const uint32_t* adjacency,
                                                ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newMeshContainer) {
  // The counter rises before the comparison, so 1 refuses the first call and the default 0 refuses
  // none. A refused call still counts in containersMade and leaves the output pointer unwritten.
  if (++containersMade == failContainerNumber) return failContainerWith;
  EXPECT_EQ(meshData->Type, D3DXMESHTYPE_MESH);
  auto container = std::make_unique<RecordedContainer>();
  container->name = name ? name : "(null)";
  container->mesh = ComPtr<ID3DXMesh>::Share(meshData->pMesh);
  container->skin = ComPtr<ID3DXSkinInfo>::Share(skinInfo);
  for (uint32_t i = 0; i < numMaterials; ++i) {
    container->materials.push_back(materials[i]);
    if (!materials[i].pTextureFilename) continue;
    // Each name has its own heap string, because growth of the vector then moves only pointers.
    // Short names stored directly in a vector of strings would change address and leave earlier
    // pTextureFilename values dangling.
    container->textures.push_back(std::make_unique<std::string>(materials[i].pTextureFilename));
    container->materials.back().pTextureFilename = container->textures.back()->data();
  }
  // Adjacency has one entry per triangle edge, so 2 faces copy 6 values and the caller must supply
  // that many.
  container->adjacency.assign(adjacency, adjacency + size_t{meshData->pMesh->GetNumFaces()} * 3);
  // The header takes its pointers only now, since filling the vectors above may have reallocated
  // them.
  D3DXMESHCONTAINER& header = container->header;
  header.Name = container->name.data();
  header.MeshData = *meshData;
  header.pMaterials = container->materials.data();
  header.NumMaterials = numMaterials;
  header.pAdjacency = container->adjacency.data();
  header.pSkinInfo = skinInfo;
  *newMeshContainer = &header;
  containers_[&header] = std::move(container);
  return S_OK;
}

// erase returns how many entries it removed, so destroying a frame twice, or one from elsewhere,
// fails the test.
HRESULT RecordingAllocator::DestroyFrame(D3DXFRAME* frame) {
  EXPECT_EQ(frames_.erase(frame), 1u);
  return S_OK;
}

HRESULT RecordingAllocator::DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) {
  EXPECT_EQ(containers_.erase(meshContainer), 1u);
  return S_OK;
}

std::vector<float> VertexFloats(ID3DXMesh* mesh, uint32_t vertex) {
  const uint32_t floats = mesh->GetNumBytesPerVertex() / 4;
  float* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
  // The range is half open: with 6 floats per vertex, vertex 2 takes floats 12 up to but not
  // including 18. The index is not checked against the vertex count, and the copy must be made
  // before the unlock.
  std::vector<float> out(data + size_t{vertex} * floats, data + size_t{vertex + 1} * floats);
  mesh->UnlockVertexBuffer();
  return out;
}

std::vector<uint32_t> MeshIndices(ID3DXMesh* mesh) {
  void* data = nullptr;
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
  std::vector<uint32_t> out;
  for (size_t i = 0; i < size_t{mesh->GetNumFaces()} * 3; ++i)
    out.push_back((mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<uint32_t*>(data)[i]
                                                       : static_cast<uint16_t*>(data)[i]);
  mesh->UnlockIndexBuffer();
  return out;
}

// Types other than the three named here come back as their GUID text, so they stay distinguishable
// in the call log.
std::string TypeName(ID3DXFileData* data) {
  GUID type{};
  data->GetType(&type);
  const std::string text = xfile_test::GuidText(type);
  if (text == "DC475F64-B932-4F21-95D2-9254B8D0157D") return "MeshMaterialName";
  if (text == "DC2BED6E-02A4-41C5-98E9-A38269DE0459") return "ObjectTransform";
  if (text == "46787183-A277-4CCB-B4FB-FA4ECA5676F6") return "ObjectKeyTable";
  return text;
}

// The call is stored before the count is compared, so a refused call appears in the log too, and
// its number equals the size of the list.
HRESULT RecordingUserData::Record(std::string call) {
  calls.push_back(std::move(call));
  return static_cast<int>(calls.size()) == failCallNumber ? failWith : S_OK;
}

HRESULT RecordingUserData::LoadTopLevelData(ID3DXFileData* childData) { return Record("top " + TypeName(childData)); }

HRESULT RecordingUserData::LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* childData) {
  return Record("frame " + std::string(frame->Name) + " " + TypeName(childData));
}

HRESULT RecordingUserData::LoadMeshChildData(D3DXMESHCONTAINER* meshContainer, ID3DXFileData* childData) {
  if (TypeName(childData) == "MeshMaterialName") {
    size_t size = 0;
    const void* data = nullptr;
    childData->Lock(&size, &data);
    const char* text = static_cast<const char*>(data);
    // Names start at byte 4 and each ends in a zero byte. With "ab" and "c" the size is 9 and the
    // position goes 4, 7, 9, which ends the loop. The last name needs its zero byte too, as strlen
    // does not look at the size.
    for (size_t at = 4; at < size; at += std::strlen(text + at) + 1) materialNames.emplace_back(text + at);
    childData->Unlock();
  }
  return Record("mesh " + std::string(meshContainer->Name) + " " + TypeName(childData));
}

HRESULT LoadedHierarchy::Load(const std::vector<uint8_t>& file, uint32_t options) {
  return D3DXLoadMeshHierarchyFromXInMemory(file.data(), static_cast<uint32_t>(file.size()), options, nullptr,
                                            &allocator, &userData, &root, controller.put());
}

// The body runs before the members are destroyed, so the allocator still exists while the frames
// go back to it. After a load that left root null, the two counts show whether the loader itself
// gave back what it had created.
LoadedHierarchy::~LoadedHierarchy() {
  if (root) D3DXFrameDestroy(root, &allocator);
  EXPECT_EQ(allocator.LiveFrames(), 0u);
  EXPECT_EQ(allocator.LiveContainers(), 0u);
}

// A bad description fails the test with the reader's message but does not stop it; the caller gets
// the figure as far as it was filled.
xfile_writer::FigureDescription ReadFigure(const char* description) {
  xfile_writer::FigureDescription figure;
  std::string error;
  EXPECT_TRUE(xfile_writer::ReadFigureDescription(xfile_test::SplitDescription(description), figure, error)) << error;
  return figure;
}

std::vector<uint8_t> WriteFigure(const char* description, xfile_writer::XEncoding encoding) {
  return xfile_writer::EncodeXFile(xfile_writer::BuildFigureTree(ReadFigure(description)), encoding);
}

std::vector<uint8_t> WriteSampleFigure(xfile_writer::XEncoding encoding) {
  std::vector<DescriptionLine> lines;
  // The macro must expand to a string literal, as it is joined to the file name at compile time.
  EXPECT_TRUE(ReadDescription(MARROWEN_SAMPLE_MODELS "/figure.txt", lines, nullptr));
  xfile_writer::FigureDescription figure;
  std::string error;
  EXPECT_TRUE(xfile_writer::ReadFigureDescription(lines, figure, error)) << error;
  return xfile_writer::EncodeXFile(xfile_writer::BuildFigureTree(figure), encoding);
}

std::string Summarize(D3DXFRAME* root, RecordingAllocator& allocator, ID3DXAnimationController* controller) {
  std::string out;
  SummarizeFrame(root, 0, allocator, out);
  if (controller) SummarizeController(controller, out);
  return out;
}

}  // namespace mesh_load_test
