/*
 * Looks an animation set up by name in the model's object and passes its index to the model,
 * failing without a model or object.
 */
#include "model/instance/animation_by_name.h"

#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "vlib/log.h"

HRESULT SetAnimationByName(CModel* model, const char* name, double transition) {
  if (model == nullptr || model->object == nullptr) return E_FAIL;
  const int32_t index = model->object->FindAnimation(name);
  // An unknown name leaves the current animation running.
  if (index < 0) {
    LogPrintf("%s: %s \"%s:%s\"", "SetAnimationByName", "no such animation", model->object->NameForLog(),
              name != nullptr ? name : "(NULL)");
    return E_FAIL;
  }
  return model->SetAnimation(index, transition);
}
