#pragma once
// The engine's model object: one X file as a frame hierarchy with mesh containers, an optional
// animation controller played on two cross-fading tracks, the key tables of its sets, and where
// the object stands. Objects are reference counted and listed (and, once named, registered by
// their lowercased name) under the model lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/object/d3d_object_key_table.h"
#include "platform/gfx/animation/d3dx_animation_controller.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/mesh/d3dx_frame.h"

struct D3DFrame;
struct D3DMesh;
struct SModelInfo;
class D3DObjectHandler;

class alignas(16) D3DObject {
 public:
  static constexpr uint32_t kFlagRebuildWorld = 0x1;
  static constexpr uint32_t kFlagAdvanceAlways = 0x2;
  static constexpr uint32_t kFlagUpdateFrames = 0x4;
  static constexpr uint32_t kFlagSetsCompressed = 0x01000000;
  static constexpr uint32_t kPlaybackModeShift = 28;

  // Called with (object, name of the track's set, callback data, user data).
  using EventCallback = void (*)(D3DObject*, const char*, void*, void*);
  using DestroyCallback = void (*)(D3DObject*, void*);

  // Listed, with a count of 1.
  D3DObject();
  D3DObject(const D3DObject&) = delete;
  D3DObject& operator=(const D3DObject&) = delete;

  // A new object loaded from `path`, or null with the error.
  static HRESULT Create(D3DObject** out, const char* path, uint32_t meshOptions);
  // The earliest registered object of that name (lowercased), no reference added.
  static D3DObject* Find(const char* name);

  HRESULT Load(const char* path, uint32_t meshOptions);
  HRESULT LoadObject(const char* path, uint32_t meshOptions);
  // The loading steps after the file is read: `data` is the whole file, `path` where it lies.
  HRESULT LoadObjectData(const void* data, uint32_t size, const char* path, uint32_t meshOptions);
  HRESULT LinkBones();
  HRESULT SetName(const char* name);
  D3DObject* Duplicate();
  void AddRef() { ++refCount; }
  void Release();

  HRESULT Render();
  HRESULT SetAlpha(D3DMesh* mesh, uint32_t alpha);

  int32_t FindAnimation(const char* name) const;
  double GetAnimationPeriod(int32_t index) const;
  HRESULT SetAnimation(int32_t index, double transition);
  void Advance(double seconds);
  HRESULT Update(double seconds);
  static void UpdateFrames(D3DXFRAME* frame, const D3DXMATRIX* parent);
  void RegisterKeyTable(const char* setName, D3DObjectKeyTable table);
  HRESULT AssignEvent();
  HRESULT CompressAnimationSets();
  HRESULT RecompressAnimationSets();
  HRESULT HandleCallback(uint32_t track, void* callbackData);
  // Fills the animation name map from the controller's sets.
  void BuildAnimationNames();

  // The first frame of the tree whose name ends with `suffix` (case-insensitive).
  static D3DXFRAME* FindFrame(D3DXFRAME* frame, const char* suffix);

  const char* NameForLog() const { return name ? name->c_str() : "(no name)"; }

  std::atomic<int32_t> refCount{1};
  uint32_t flags = kFlagAdvanceAlways | kFlagUpdateFrames;
  std::optional<std::string> name;
  std::string key;
  std::optional<std::string> sourcePath;
  ID3DXAnimationController* controller = nullptr;
  double localTime = 0.0;
  uint32_t currentTrack = 0;
  uint32_t namedSetCount = 0;
  std::unordered_map<std::string, uint32_t> animationNames;
  uint32_t trackArmed[2] = {0, 0};
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
  std::unique_ptr<std::map<std::string, D3DObjectKeyTable>> keyTables;
  std::unique_ptr<D3DObjectHandler> handler;
  EventCallback eventCallback = nullptr;
  void* eventUserData = nullptr;
  int32_t currentSet = -1;
  double currentPeriod = 0.0;
  D3DFrame* rootFrame = nullptr;
  D3DXMATRIX baseMatrix;
  D3DXMATRIX worldMatrix;
  // Attached by a placed model; freed through the deleter it was attached with.
  std::unique_ptr<SModelInfo, void (*)(SModelInfo*)> modelInfo{nullptr, nullptr};
  DestroyCallback destroyCallback = nullptr;
  void* destroyUserData = nullptr;

 private:
  ~D3DObject();
  void Destroy();
  HRESULT ReplaceAnimationSets(bool fromCompressed);
};

// A frame tree and everything hanging from it, released through the model's allocator.
void DestroyFrameHierarchy(D3DFrame* root);
