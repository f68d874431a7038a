// The end of the model layer with the Direct3D application: the workers stop, then every model
// object and container still listed is destroyed.
#include "model/instance/model.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/kept_models.h"
#include "model/object/model_registry.h"
#include "model/skinning/skinning_pool_state.h"

void StopSkinningWorkers() {
  SkinningPool& pool = TheSkinningPool();
  {
    platform::sync::LockGuard guard(pool.lock);
    pool.quit = true;
    for (size_t i = 0; i < pool.workers.size(); ++i) {
      pool.idle[i]->reset();
      pool.go[i]->set();
    }
  }
  WaitSkinningWorkersIdle();
  for (const std::unique_ptr<platform::sync::Thread>& worker : pool.workers) worker->Join();
  {
    platform::sync::LockGuard guard(pool.lock);
    pool.workers.clear();
    pool.startedIdle.clear();
    pool.go.clear();
    pool.idle.clear();
    pool.nextWorker = 0;
    pool.called = 0;
    pool.cuts.clear();
  }
  pool.pending = false;
}

void ShutdownModelObjects() {
  StopSkinningWorkers();
  TheSkinningPool().unavailable = false;
  platform::sync::LockGuard guard(ModelLock());
  // The kept references first, so that the releases below end every model exactly once.
  ClearKeptModels();
  // Placed models may outlive this; they must not release what is destroyed here.
  ForgetModelObjects();
  ClearModelNames();
  while (D3DObject* object = FirstModelObject()) object->Release();
  while (D3DMesh* mesh = FirstModelMesh()) mesh->Release();
}
