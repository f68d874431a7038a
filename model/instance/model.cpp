#include "model/instance/model.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <queue>

#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"

namespace {

struct SLiveModels {
  std::vector<CModel*> models;
  // Models destroyed while the sub-layer ranges are held back, still listed: a stage frees
  // thousands at once, and taking each out of the list alone moves the rest every time.
  std::vector<CModel*> released;
};

SLiveModels& LiveModels() {
  static SLiveModels registry;
  return registry;
}

// Takes the released models out of the list in one pass, keeping the others' order. Runs before
// anyone reads the list and before a new model is listed, which may reuse a released address.
void DropReleasedModels(SLiveModels& registry) {
  if (registry.released.empty()) return;
  std::sort(registry.released.begin(), registry.released.end());
  std::erase_if(registry.models, [&](CModel* model) {
    return std::binary_search(registry.released.begin(), registry.released.end(), model);
  });
  registry.released.clear();
}

// Under the address sanitizer each model is allocated alone, so that its allocator still finds a
// model leaked or used after it was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kModelsAllocatedAlone = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kModelsAllocatedAlone = true;
#else
constexpr bool kModelsAllocatedAlone = false;
#endif
#else
constexpr bool kModelsAllocatedAlone = false;
#endif

// Where models live: blocks of whole cache lines a model, filled in order, the places of
// destroyed models given out again lowest first. Only the drawing thread makes and destroys
// models (the list above takes no lock either). The blocks stay for the models to come.
class SModelPlaces {
 public:
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kPlace = (sizeof(CModel) + kLine - 1) / kLine * kLine;
  static constexpr std::size_t kPlacesPerBlock = 256;

  void* Take() {
    if (!free_.empty()) {
      std::byte* place = free_.top();
      free_.pop();
      return place;
    }
    if (next_ == end_) {
      blocks_.emplace_back(static_cast<std::byte*>(::operator new(kPlace * kPlacesPerBlock, std::align_val_t{kLine})));
      next_ = blocks_.back().get();
      end_ = next_ + kPlace * kPlacesPerBlock;
    }
    std::byte* place = next_;
    next_ += kPlace;
    return place;
  }

  void Give(void* place) { free_.push(static_cast<std::byte*>(place)); }

 private:
  struct BlockRelease {
    void operator()(std::byte* block) const { ::operator delete(block, std::align_val_t{kLine}); }
  };

  std::vector<std::unique_ptr<std::byte, BlockRelease>> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::priority_queue<std::byte*, std::vector<std::byte*>, std::greater<>> free_;
};

[[maybe_unused]] SModelPlaces& ModelPlaces() {
  // Never destroyed: models released after the statics' destruction still give their places back.
  static SModelPlaces* places = new SModelPlaces;
  return *places;
}

}  // namespace

void* CModel::operator new(std::size_t size) {
  if (kModelsAllocatedAlone || size != sizeof(CModel)) return ::operator new(size);
  return ModelPlaces().Take();
}

void* CModel::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CModel::operator delete(void* model, std::size_t size) noexcept {
  if (model == nullptr) return;
  if (kModelsAllocatedAlone || size != sizeof(CModel)) {
    ::operator delete(model);
    return;
  }
  ModelPlaces().Give(model);
}

// Only a nothrow new-expression of a model itself (not of a derived type) reaches here.
void CModel::operator delete(void* model, const std::nothrow_t&) noexcept { operator delete(model, sizeof(CModel)); }

CModel::CModel() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&local);
  SLiveModels& registry = LiveModels();
  DropReleasedModels(registry);
  registry.models.push_back(this);
}

CModel::~CModel() {
  if (object) {
    if (object->refCount == 1 && !object->destroyCallback) ReleaseSubsets(object, nullptr);
    std::exchange(object, nullptr)->Release();
  }
  SLiveModels& registry = LiveModels();
  if (ModelLayerState().suppressSublayerRanges) {
    registry.released.push_back(this);
    NoteModelRecordsChanged();
    return;
  }
  DropReleasedModels(registry);
  std::erase(registry.models, this);
  UpdateModelSublayerRanges();
}

void CModel::Release() {
  if (--refCount == 0) delete this;
}

std::shared_ptr<CModel> MakeModel() {
  return std::shared_ptr<CModel>(new CModel(), [](CModel* model) { model->Release(); });
}

std::shared_ptr<CModel> ShareModel(CModel* model) {
  if (model == nullptr) return {};
  model->AddRef();
  return std::shared_ptr<CModel>(model, [](CModel* shared) { shared->Release(); });
}

const std::vector<CModel*>& ModelList() {
  SLiveModels& registry = LiveModels();
  DropReleasedModels(registry);
  return registry.models;
}

void ForgetModelObjects() {
  for (CModel* model : ModelList()) model->object = nullptr;
  NoteModelRecordsChanged();
}

void CModel::SetTransform(const D3DXMATRIX& matrix) {
  world = matrix;
  if (!object) return;
  object->worldMatrix = local * world;
  object->flags |= D3DObject::kFlagUpdateFrames;
}

HRESULT CModel::SetAnimation(int32_t set, double transition) {
  return object ? object->SetAnimation(set, transition) : E_FAIL;
}

void CModel::PlaceFrames() {
  object->worldMatrix = local * world;
  D3DObject::UpdateFrames(object->rootFrame, &object->worldMatrix);
}
