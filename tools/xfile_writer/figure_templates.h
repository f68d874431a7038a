#pragma once
// The program's own templates: material names of a mesh, the object's base transform, and the
// key table of an animation set. The first is also what the model loader registers itself.
namespace xfile_writer {

inline constexpr char kMeshMaterialNameTemplate[] =
    "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD nMaterials;\n"
    " array STRING names[nMaterials];\n}";

inline constexpr char kObjectTransformTemplate[] =
    "template ObjectTransform {\n <DC2BED6E-02A4-41C5-98E9-A38269DE0459>\n"
    " FLOAT scaleX; FLOAT scaleY; FLOAT scaleZ;\n FLOAT rotationX; FLOAT rotationY; FLOAT rotationZ;\n"
    " FLOAT translationX; FLOAT translationY; FLOAT translationZ;\n}";

// Entries are 12 bytes each: tick time, kind (0 a sound key), value.
inline constexpr char kObjectKeyTableTemplate[] =
    "template ObjectKeyTable {\n <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n"
    " STRING setName;\n DWORD mode;\n DWORD count;\n array DWORD entries[count][3];\n}";

}  // namespace xfile_writer
