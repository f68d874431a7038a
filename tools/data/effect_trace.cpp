/*
 * Writes a text line for each object that has newly appeared among the running effects and for
 * each sound request. Scan polls the effect list and the billboard layers and compares object
 * addresses with those of the scan before, while sounds arrive through an observer installed for
 * the tracer's lifetime. Sound lines are therefore printed at the moment of the request and land
 * between the lines of two scans.
 */
#include "tools/data/effect_trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/model/effect_model.h"

namespace {

// For a polymorphic object typeid gives the dynamic class, so a base reference still prints the
// derived name. The demangled buffer comes from malloc, hence std::free; if demangling fails the
// mangled name is printed.
template <class T>
std::string ClassName(const T& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? plain.get() : mangled;
}

// The file name without folder or extension; "-" without a texture.
std::string TextureName(const D3DTexture* texture) {
  if (texture == nullptr || !texture->fileName) return "-";
  std::string name = *texture->fileName;
  // The folder is cut before the extension, so a dot in a folder name does no harm:
  // "a.b/ring.01.png" gives "ring.01".
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// A negative elapsed time is a start still to come: -0.25 gives a delay of 0.25, and 0.4 gives 0.
double DelayOf(double elapsed) { return elapsed < 0.0 ? -elapsed : 0.0; }

}  // namespace

effect_trace_t::effect_trace_t(std::FILE* out) : out_(out) {
  // The lambda captures the stream, not the tracer, so the stream must stay open until the
  // destructor replaces the observer.
  efEffect::set_effect_sound_observer([out](const char* name, int volume, double delay) {
    std::fprintf(out, "sound %s volume=%d delay=%.3f\n", name, volume, delay > 0.0 ? delay : 0.0);
  });
}

effect_trace_t::~effect_trace_t() { efEffect::set_effect_sound_observer({}); }

void effect_trace_t::Scan() {
  std::set<const void*> now;
  for (size_t slot = 0; slot < efEffect::EffectSlotCount(); ++slot) {
    const efEffect::CEffect* effect = efEffect::EffectSlot(slot);
    // Billboard managers sit in the effect list too; they are skipped here because their particles
    // are listed one by one below.
    if (effect == nullptr || dynamic_cast<const CVertexMgr*>(effect) != nullptr) continue;
    now.insert(effect);
    if (listed_.count(effect) != 0) continue;
    if (const auto* model = dynamic_cast<const efEffect::CEffectModel*>(effect)) {
      std::fprintf(out_, "mesh %s texture=%s layer=%d life=%.3f delay=%.3f colour=0x%08X/0x%08X\n",
                   ClassName(*model).c_str(), TextureName(model->texture).c_str(), model->layer, model->lifetime,
                   DelayOf(model->elapsed), model->start.colourA, model->start.colourB);
    } else {
      std::fprintf(out_, "effect %s layer=%d delay=%.3f volume=%d\n", ClassName(*effect).c_str(), effect->layer,
                   DelayOf(effect->elapsed), effect->volume);
    }
  }
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
    if (manager == nullptr) continue;
    for (size_t slot = 0; slot < manager->SlotCount(); ++slot) {
      const CBillboard* particle = manager->Slot(slot);
      if (particle == nullptr) continue;
      // Inserted before the check, so that a particle already printed stays known; otherwise it
      // would be printed again at the next scan.
      now.insert(particle);
      if (listed_.count(particle) != 0) continue;
      std::fprintf(out_, "particle %s texture=%s layer=%d life=%.3f delay=%.3f colour=0x%08X depth=%d\n",
                   ClassName(*particle).c_str(), TextureName(particle->texture).c_str(), particle->layer,
                   particle->life, DelayOf(particle->elapsed), particle->desc.color, particle->depthTest ? 1 : 0);
    }
  }
  // Objects that are gone drop out here. The kept pointers are only compared, never dereferenced.
  listed_ = std::move(now);
}
