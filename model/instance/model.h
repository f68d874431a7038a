#pragma once
// A placed, drawable instance of a model object: one reference to the object, where it stands,
// its clock and speed, how it is shown, and a callback around its passes. Every live model is
// listed in construction order; the per-frame drawing and the pass drawing walk that list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "model/instance/model_pass_cache.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/mesh/d3dx_frame.h"

class D3DObject;
struct D3DMesh;
struct SModelSubset;

class alignas(16) CModel {
 public:
  static constexpr uint8_t kFlagPassDrawn = 0x1;
  static constexpr uint8_t kFlagVisible = 0x2;
  static constexpr uint8_t kFlagGlobalClock = 0x4;
  static constexpr uint8_t kFlagMirrored = 0x8;

  // Called with phase 1 before the model's subsets are drawn in a pass (nonzero skips them and
  // the phase-0 call) and phase 0 after.
  using PassCallback = int (*)(CModel* model, int phase, int32_t group, int32_t sublayer, uint32_t mask,
                               void* passContext, void* userData);

  // Listed, with a count of 1 and no object.
  CModel();

  // Models live in blocks of their own, each in a whole number of cache lines, a new one in the
  // lowest free place: the pass walks read every listed model in list order (their order of
  // construction), and models side by side in memory are read as one stream. Under the address
  // sanitizer each is allocated alone.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* model, std::size_t size) noexcept;
  // A construction that threw gives its place back.
  static void operator delete(void* model, const std::nothrow_t&) noexcept;
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; the last one deletes the model.
  void Release();

  // Shares, duplicates or loads the object of `path`; the first use of an object prepares its
  // subsets with the field material set-up and `setupContext`.
  HRESULT Load(const char* path, uint32_t ignored, void* setupContext, const D3DXMATRIX* extra, bool forceDuplicate,
               uint32_t meshOptions);
  void SetTransform(const D3DXMATRIX& matrix);
  HRESULT SetAnimation(int32_t set, double transition);
  // Advances the clock and the animation, places the frames, queues the skins and runs the
  // subsets' per-frame callbacks.
  HRESULT Draw(void* context, double dt);
  // Draw's clock and animation step alone, for a model whose frame does nothing else
  // (FramePlacesOnly) and whose object another model places after it: no frames placed, no
  // containers walked and no visit set.
  void AdvanceUnplaced(double dt);
  // True when the model's frame, the clock aside, only places its frames: its object has no
  // animation controller, no skinned container and no record with a per-frame callback.
  bool FramePlacesOnly() const;
  // The visitor and context of the model visit over the subsets of `frame`'s tree; 0 when the
  // visitor stopped the walk.
  int ForEachSubset(D3DXFRAME* frame);

  bool IsVisible() const;
  HRESULT DrawPass(int32_t group, int32_t sublayer, uint32_t mask, void* passContext);
  // DrawPass of a model IsVisible has just found in view.
  HRESULT DrawPassInView(int32_t group, int32_t sublayer, uint32_t mask, void* passContext);
  HRESULT CollectPassItems();

  // The object's world matrix := local x world, and its frames placed by it.
  void PlaceFrames();

  // Gives the materials of the containers of `frame`'s tree their records, on a container's
  // first use, and widens the object's box by them.
  HRESULT PrepareSubsets(D3DXFRAME* frame);
  // The object's destroy callback: frees the records of containers no longer used by models,
  // then the object's model info.
  static void ReleaseSubsets(D3DObject* object, void* userData);

  // In the order the pass walks read them: a model takes six cache lines in its block, and a
  // walk offered a model it culls reads every one of them.
  int32_t refCount = 1;
  uint8_t flags = kFlagPassDrawn | kFlagVisible;
  D3DObject* object = nullptr;
  PassCallback passCallback = nullptr;
  void* passUserData = nullptr;
  double clock = 0.0;
  double speed = 1.0;
  D3DXMATRIX world;
  D3DXMATRIX local;
  mutable SModelPassCache passCache;

 protected:
  virtual ~CModel();
};

// A new model owned through a pointer that drops its reference.
std::shared_ptr<CModel> MakeModel();
// One more reference of `model`, dropped by the pointer; empty for null.
std::shared_ptr<CModel> ShareModel(CModel* model);

// Every live model, in construction order.
const std::vector<CModel*>& ModelList();

// Drops every listed model's hold on its object without releasing it, for a shutdown that
// destroys the objects whatever their counts.
void ForgetModelObjects();
