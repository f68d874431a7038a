#pragma once
// The reference-counted holder of the model of a field or stage part. Every live map is listed
// in construction order; the first map resets the field render state and the last one releases
// what the state holds.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/gfx/math/d3dx_math.h"

class CModel;
class CXFileExtend;

class CFieldMap {
 public:
  // Listed, with a count of 1 and no model; null when it cannot be made.
  static CFieldMap* Create();

  CFieldMap(const CFieldMap&) = delete;
  CFieldMap& operator=(const CFieldMap&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; the last one destroys the map. Returns the count left.
  int32_t Release();

  // Loads the model of `path` with the material extension `extend` (or null), whose contents are
  // the same after the call as before. `user` travels to the material set-up; `world`,
  // `own_copy` and `mesh_options` go to the model loader. The first map to load a path merges
  // the features and the water plane that the set-up found into the field render state. The
  // map's model, or null when the load failed.
  CModel* Load(const char* path, CXFileExtend* extend, void* user, const D3DXMATRIX* world, bool own_copy,
               uint32_t mesh_options);

  int32_t refCount = 1;
  CModel* model = nullptr;  // one reference
  std::string name;

 protected:
  CFieldMap();
  virtual ~CFieldMap();
};

// A new map owned through a pointer that drops its reference; empty when it cannot be made.
std::shared_ptr<CFieldMap> MakeFieldMap();

// Every live field map, in construction order.
const std::list<CFieldMap*>& FieldMapList();

// The first listed map whose model's object was loaded from `path` (compared without regard to
// case); maps without a model are passed over.
CFieldMap* FindFieldMapByModelPath(const char* path);
