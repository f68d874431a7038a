// Byte layouts (little-endian):
//   AnimationKey  DWORD keyType (0 rotation w,x,y,z; 1 scale; 2 translation; 4 matrix);
//                 DWORD nKeys; nKeys x (DWORD time; DWORD nValues; FLOAT values[nValues])
//   Animation     a reference to the frame it drives, AnimationKey and AnimationOptions children
#include "platform/gfx/mesh_load/x_animation_reader.h"

#include <string>
#include <vector>

#include "platform/gfx/mesh_load/xfile_data_reader.h"
#include "platform/gfx/mesh_load/xfile_template_ids.h"

namespace gfx_mesh_load {
namespace {

// Everything gathered for one animation. Several key objects may feed it, each appending to the
// tracks, and a track without keys stays empty.
struct AnimationKeys {
  std::string frame;
  std::vector<D3DXKEY_VECTOR3> scale;
  std::vector<D3DXKEY_QUATERNION> rotation;
  std::vector<D3DXKEY_VECTOR3> translation;
};

// Indexed by key type. The zero marks type 3 as one without a layout, which ReadKeys rejects. No
// entry may exceed 16, the size of the value array in ReadKey.
constexpr uint32_t kValuesOfKeyType[] = {4, 3, 3, 0, 16};

// Reads one key and appends it to the track or tracks of its type. The type must already have
// passed the check in ReadKeys, because it indexes the table directly.
bool ReadKey(XDataReader& in, uint32_t type, AnimationKeys& keys) {
  uint32_t time = 0, count = 0;
  if (!in.Dword(time, "key time") || !in.Dword(count, "key value count")) return false;
  // Must come before the values are read: the file's count decides how many floats go into the
  // fixed array below.
  if (count != kValuesOfKeyType[type])
    return LogBadData("%s: a key of type %u has %u values", in.What(), type, count);
  float v[16];
  if (!in.Floats(v, count, "key values")) return false;
  const auto t = static_cast<float>(time);
  switch (type) {
    case 0:
      // The file stores w first and the constructor takes it last, so 1,0,0,0 becomes x=0, y=0,
      // z=0, w=1.
      keys.rotation.push_back({t, D3DXQUATERNION(v[1], v[2], v[3], v[0])});
      break;
    case 1:
      keys.scale.push_back({t, D3DXVECTOR3(v)});
      break;
    case 2:
      keys.translation.push_back({t, D3DXVECTOR3(v)});
      break;
    // Only type 4 gets here. One matrix becomes a scale, a rotation and a translation key at the
    // same time, so all three tracks grow together.
    default: {
      const D3DXMATRIX matrix(v);
      D3DXVECTOR3 scale, translation;
      D3DXQUATERNION rotation;
      if (FAILED(D3DXMatrixDecompose(&scale, &rotation, &translation, &matrix)))
        return LogBadData("%s: the matrix key at time %u cannot be decomposed", in.What(), time);
      keys.scale.push_back({t, scale});
      keys.rotation.push_back({t, rotation});
      keys.translation.push_back({t, translation});
    }
  }
  return true;
}

bool ReadKeys(ID3DXFileData* object, const std::string& what, AnimationKeys& keys) {
  XDataReader in(object, what.c_str());
  uint32_t type = 0, count = 0;
  if (!in.Dword(type, "key type")) return false;
  // The range test comes first so that the table is not read past its end.
  if (type >= std::size(kValuesOfKeyType) || kValuesOfKeyType[type] == 0)
    return LogBadData("%s: key type %u", what.c_str(), type);
  // Eight bytes are the time and value count that each key begins with.
  if (!in.Count(count, 8, "key count")) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadKey(in, type, keys)) return false;
  return true;
}

bool ReadAnimation(ID3DXFileData* object, const std::string& setWhat, AnimationKeys& keys) {
  std::vector<ComPtr<ID3DXFileData>> children, keyObjects;
  if (!ChildrenOf(object, setWhat.c_str(), children)) return false;
  for (const auto& child : children) {
    // References are used only to find the driven frame; if several frames are referred to, the
    // last one wins.
    if (child->IsReference()) {
      if (DataType(child.get()) == kFrameId) keys.frame = DataName(child.get());
    } else if (DataType(child.get()) == kAnimationKeyId) {
      keyObjects.push_back(child);
    }
  }
  // Keys are read only after all children were seen, so messages can name the frame even when its
  // reference follows the keys.
  const std::string what = setWhat + " animation of \"" + keys.frame + "\"";
  for (const auto& keyObject : keyObjects)
    if (!ReadKeys(keyObject.get(), what, keys)) return false;
  return true;
}

}  // namespace

HRESULT ReadXAnimationSet(ID3DXFileData* setObject, double ticksPerSecond, ID3DXKeyframedAnimationSet** set) {
  *set = nullptr;
  const std::string name = DataName(setObject);
  const std::string what = "AnimationSet \"" + name + "\"";
  std::vector<ComPtr<ID3DXFileData>> children;
  if (!ChildrenOf(setObject, what.c_str(), children)) return D3DXFERR_BADFILE;
  std::vector<AnimationKeys> animations;
  for (const auto& child : children) {
    if (child->IsReference() || DataType(child.get()) != kAnimationId) continue;
    AnimationKeys keys;
    // Runs before the frame test, so bad keys fail the whole set even in an animation that drives
    // nothing.
    if (!ReadAnimation(child.get(), what, keys)) return D3DXFERR_BADFILE;
    if (!keys.frame.empty()) animations.push_back(std::move(keys));
  }
  ComPtr<ID3DXKeyframedAnimationSet> made;
  // The set is created for exactly this many animations, which is why those without a frame name
  // are dropped beforehand.
  HRESULT hr = D3DXCreateKeyframedAnimationSet(name.c_str(), ticksPerSecond, D3DXPLAY_LOOP,
                                               static_cast<uint32_t>(animations.size()), 0, nullptr, made.put());
  if (FAILED(hr)) return hr;
  for (const AnimationKeys& keys : animations) {
    hr = made->RegisterAnimationSRTKeys(keys.frame.c_str(), static_cast<uint32_t>(keys.scale.size()),
                                        static_cast<uint32_t>(keys.rotation.size()),
                                        static_cast<uint32_t>(keys.translation.size()), keys.scale.data(),
                                        keys.rotation.data(), keys.translation.data(), nullptr);
    if (FAILED(hr)) {
      LogBadData("%s: frame \"%s\" is animated twice", what.c_str(), keys.frame.c_str());
      return D3DXFERR_BADFILE;
    }
  }
  *set = made.get();
  // The caller's own reference; the one held by the local pointer ends on return.
  made->AddRef();
  return D3D_OK;
}

}  // namespace gfx_mesh_load
