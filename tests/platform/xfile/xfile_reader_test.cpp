// What the enumeration shows of a text file: top-level and child objects with their template
// GUIDs and names, data laid out in member order (arrays sized by earlier members, nested
// templates inline, strings NUL-terminated), references, and the end of a walk.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/xfile/xfile_test_reading.h"

namespace {

using namespace xfile_test;

// The tests reach objects by index: the material, the frame and the key table are 0, 1 and 2 at
// the top, the mesh is child 1 of the frame, and its material list and names are children 0 and 1
// of the mesh. Moving an object breaks them. The "#" in "a#b.dds" is there to show that inside
// quotes it starts no comment.
const char kFigureText[] = R"(xof 0303txt 0032
# the key table declares its own template, as the program's files do
template ObjectKeyTable {
 <46787183-A277-4CCB-B4FB-FA4ECA5676F6>
 STRING setName; DWORD mode; DWORD count; array DWORD entries[count][3];
}
Material red { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "a#b.dds"; } }
Frame root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh box {
    3; 0;0;0;, 1.5;0;0;, 0;-2;0;;
    1; 3;0,1,2;;;
    MeshMaterialList { 1; 1; 0;; { red } }
    MeshMaterialName { 2; "skin"; "cloth"; }
  }
}
ObjectKeyTable { "WALK"; 1; 2; 10,0,1, 20,5,7; }
)";

// The file is declared before the enumeration, so it exists when the constructor opens the text
// and, as members are destroyed in reverse order, outlives the enumeration.
struct OpenedFigure {
  ComPtr<ID3DXFile> file = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  OpenedFigure() { EXPECT_EQ(OpenXFile(file.get(), Bytes(kFigureText), top), S_OK); }

  ComPtr<ID3DXFileData> Top(size_t index) {
    ComPtr<ID3DXFileData> data;
    EXPECT_EQ(top->GetChild(index, data.put()), S_OK);
    return data;
  }
};

ComPtr<ID3DXFileData> ChildOf(ID3DXFileData* parent, size_t index) {
  ComPtr<ID3DXFileData> data;
  EXPECT_EQ(parent->GetChild(index, data.put()), S_OK);
  return data;
}

// Copies the bytes before Unlock, as the pointer is only to be used while the lock is held.
std::string LockedBytes(ID3DXFileData* data) {
  size_t size = 0;
  const void* bytes = nullptr;
  EXPECT_EQ(data->Lock(&size, &bytes), S_OK);
  std::string copy(static_cast<const char*>(bytes), size);
  data->Unlock();
  return copy;
}

// Asks for the size with a null buffer, then fetches the name. The size counts the NUL, so "red"
// reports 4 and an unnamed object 1; the last line cuts that NUL off again.
std::string NameOf(ID3DXFileData* data) {
  size_t size = 0;
  EXPECT_EQ(data->GetName(nullptr, &size), S_OK);
  std::string name(size, '?');
  EXPECT_EQ(data->GetName(name.data(), &size), S_OK);
  return name.substr(0, size - 1);
}

TEST(XFileReader, TopLevelObjectsComeInFileOrderWithTheirTypesAndTheWalkEndsWithNoMoreObjects) {
  OpenedFigure figure;
  size_t count = 0;
  ASSERT_EQ(figure.top->GetChildren(&count), S_OK);
  ASSERT_EQ(count, 3u);
  const char* types[] = {"3D82AB4D-62DA-11CF-AB39-0020AF71E433", "3D82AB46-62DA-11CF-AB39-0020AF71E433",
                         "46787183-A277-4CCB-B4FB-FA4ECA5676F6"};
  const char* names[] = {"red", "root", ""};
  for (size_t i = 0; i < count; ++i) {
    GUID type{};
    auto data = figure.Top(i);
    data->GetType(&type);
    EXPECT_EQ(GuidText(type), types[i]);
    EXPECT_EQ(NameOf(data.get()), names[i]);
  }
  ComPtr<ID3DXFileData> past;
  EXPECT_EQ(figure.top->GetChild(3, past.put()), D3DXFERR_NOMOREOBJECTS);
  EXPECT_FALSE(past);
  // The material has one child, its texture name, so index 1 is the first past the end, just as 3
  // is at the top level.
  EXPECT_EQ(figure.Top(0)->GetChild(1, past.put()), D3DXFERR_NOMOREOBJECTS);
}

TEST(XFileReader, MeshDataIsLaidOutInMemberOrderWithArraysSizedByEarlierMembers) {
  OpenedFigure figure;
  auto mesh = ChildOf(figure.Top(1).get(), 1);
  EXPECT_EQ(NameOf(mesh.get()), "box");
  const std::string bytes = LockedBytes(mesh.get());
  // The count is at 0, nine floats at 4, the face count at 40, the corner count at 44 and three
  // indices from 48, 60 bytes in all. Child objects add nothing to their parent's data.
  ASSERT_EQ(bytes.size(), 4u + 3 * 12 + 4 + 4 + 3 * 4);
  uint32_t vertices = 0, faces = 0, corners = 0, last = 0;
  float vertex[9];
  std::memcpy(&vertices, bytes.data(), 4);
  std::memcpy(vertex, bytes.data() + 4, sizeof vertex);
  std::memcpy(&faces, bytes.data() + 40, 4);
  std::memcpy(&corners, bytes.data() + 44, 4);
  std::memcpy(&last, bytes.data() + 56, 4);
  EXPECT_EQ(vertices, 3u);
  // Element 3 is the x of the second vertex and element 7 the y of the third.
  EXPECT_EQ(vertex[3], 1.5f);
  EXPECT_EQ(vertex[7], -2.0f);
  EXPECT_EQ(faces, 1u);
  EXPECT_EQ(corners, 3u);
  EXPECT_EQ(last, 2u);
}

TEST(XFileReader, StringsLieInlineEachEndedByItsNul) {
  OpenedFigure figure;
  auto names = ChildOf(ChildOf(figure.Top(1).get(), 1).get(), 1);
  // The length is given because the text holds NULs: a four-byte count, "skin" with its NUL in 5
  // bytes and "cloth" in 6 make 15. The escapes here and below are octal, so \12 is 10 and \24 is
  // 20; the key table's 37 bytes are 5 for the name, 8 for mode and count, and 24 for two rows of
  // three.
  EXPECT_EQ(LockedBytes(names.get()), std::string("\2\0\0\0skin\0cloth\0", 15));
  EXPECT_EQ(LockedBytes(figure.Top(2).get()),
            std::string("WALK\0\1\0\0\0\2\0\0\0\12\0\0\0\0\0\0\0\1\0\0\0\24\0\0\0\5\0\0\0\7\0\0\0", 37));
  auto texture = ChildOf(figure.Top(0).get(), 0);
  EXPECT_EQ(LockedBytes(texture.get()), std::string("a#b.dds\0", 8));
}

TEST(XFileReader, AReferenceChildShowsTheObjectItNames) {
  OpenedFigure figure;
  auto list = ChildOf(ChildOf(figure.Top(1).get(), 1).get(), 0);
  EXPECT_FALSE(list->IsReference());
  auto material = ChildOf(list.get(), 0);
  EXPECT_TRUE(material->IsReference());
  EXPECT_EQ(NameOf(material.get()), "red");
  // The data is the material's own, read through the reference: 4 colour values, the power and two
  // triples, 11 floats of 4 bytes.
  EXPECT_EQ(LockedBytes(material.get()).size(), 44u);
}

TEST(XFileReader, TemplatesDeclaredInAFileServeOnlyThatFile) {
  auto file = MakeXFile();
  ComPtr<ID3DXFileEnumObject> top;
  ASSERT_EQ(OpenXFile(file.get(), Bytes(kFigureText), top), S_OK);
  testing::internal::CaptureStderr();
  // Opened through the same file object on purpose: had the first text's template stayed
  // registered, this one would open.
  EXPECT_EQ(OpenXFile(file.get(), Bytes("xof 0303txt 0032\nObjectKeyTable { \"WALK\"; 0; 0; }"), top),
            D3DXFERR_BADFILE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ObjectKeyTable"), std::string::npos);
}

TEST(XFileReader, TheProgramsOwnTemplateTextIsTheWhole138BytesAndRegisters) {
  // The 1 taken off is the NUL that ends the literal, which is not part of the template text.
  EXPECT_EQ(sizeof xfile_writer::kMeshMaterialNameTemplate - 1, 138u);
  ComPtr<ID3DXFile> file;
  ASSERT_EQ(D3DXFileCreate(file.put()), S_OK);
  // No other template is registered on this file, so the text below can open only through this
  // one.
  EXPECT_EQ(file->RegisterTemplates(xfile_writer::kMeshMaterialNameTemplate, 138), S_OK);
  ComPtr<ID3DXFileEnumObject> top;
  EXPECT_EQ(OpenXFile(file.get(), Bytes("xof 0303txt 0032 MeshMaterialName { 1; \"a\"; }"), top), S_OK);
}

TEST(XFileReader, ANameBufferTooSmallIsRefused) {
  OpenedFigure figure;
  // "root" needs 5 bytes with its NUL, and this buffer has 3.
  char name[3];
  size_t size = sizeof name;
  EXPECT_EQ(figure.Top(1)->GetName(name, &size), E_INVALIDARG);
}

}  // namespace
