/*
 * Turns an effect definition into a live effect object: it copies the parameters, compiles a
 * program for each pass and runs the Begin, BeginPass, CommitChanges, EndPass, End cycle on the
 * device. Setters write into parameters_ and mark what changed; Commit carries the marked values
 * into context_, which the programs are built with, and gives those that differ new serials.
 * Handles are the addresses of elements of parameters_ and techniques_, so neither vector may grow
 * once a handle is out; CreateEffectFromDefinition therefore finishes Build before it hands the
 * effect over.
 */
#include "platform/gfx/effect/d3dx_effect.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect/d3dx_effect_definition.h"
#include "platform/gfx/effect/d3dx_effect_device.h"
#include "platform/gfx/effect/d3dx_effect_parameter.h"
#include "platform/gfx/effect/d3dx_effect_program.h"

namespace platform::gfx {
namespace {

// Copies the terminating NUL too, so "abc" makes a buffer of 4 bytes. A caller that passed no
// `errors` wants no text, which counts as success.
HRESULT ErrorText(const std::string& text, ID3DXBuffer** errors) {
  if (!errors) return D3D_OK;
  const HRESULT hr = D3DXCreateBuffer(static_cast<uint32_t>(text.size() + 1), errors);
  if (SUCCEEDED(hr)) std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
  return hr;
}

// Owns the compiled passes, in the definition's order; the address of the entry in techniques_
// serves as the technique's handle.
struct Technique {
  const EffectTechniqueDefinition* definition;
  std::vector<std::unique_ptr<EffectPassProgram>> passes;
};

struct SavedRenderState {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

struct SavedSamplerState {
  uint32_t stage;
  D3DSAMPLERSTATETYPE type;
  uint32_t value;
};

class Effect final : public ID3DXEffect {
 public:
  Effect(IDirect3DDevice9Ex* device, GlDevice* glDevice, const EffectDefinition& definition)
      : device_(ComPtr<IDirect3DDevice9Ex>::Share(device)), definition_(definition) {
    context_.device = device;
    context_.glDevice = glDevice;
    for (const EffectParameterDefinition& parameter : definition.parameters)
      parameters_.emplace_back(parameter);
    // Both copies start equal, so a Commit before the first setter call has nothing to do.
    context_.committed = parameters_;
    context_.serials.assign(parameters_.size(), 1);
    touched_.assign(parameters_.size(), kUntouched);
    touchedOrder_.reserve(parameters_.size());
    // Compares each pair of names until the first duplicate. GetParameterByName may start its
    // search in the middle only when no two names are equal; otherwise it could return a later
    // namesake instead of the first.
    for (size_t i = 0; i < parameters_.size() && uniqueNames_; ++i)
      for (size_t j = i + 1; j < parameters_.size() && uniqueNames_; ++j)
        uniqueNames_ = std::strcmp(parameters_[i].name(), parameters_[j].name()) != 0;
  }

  // Compiles every pass; false with the reasons in `log`.
  bool Build(std::string* log) {
    // Compiling needs the device's context current on the calling thread, so this is checked
    // before the first pass.
    const GlApi* gl = CurrentEffectGl(context_.glDevice);
    if (!gl || !context_.gl.Load()) {
      *log += "the device's OpenGL context is not available on this thread\n";
      return false;
    }
    bool built = true;
    for (const EffectTechniqueDefinition& technique : definition_.techniques) {
      // The reference holds only until the next emplace_back, which may move the entries; it is
      // not used beyond this round of the loop.
      Technique& entry = techniques_.emplace_back(Technique{&technique, {}});
      for (const EffectPassDefinition& pass : technique.passes) {
        std::string problems;
        auto program = EffectPassProgram::Build(*gl, pass, context_, &problems);
        if (!program) {
          // Carries on after a failure so that the log names the problems of all passes, not just
          // the first one. The technique is then short of a pass, but the caller discards an
          // effect whose Build returns false.
          built = false;
          *log += std::string("technique \"") + technique.name + "\", " + problems;
          continue;
        }
        entry.passes.push_back(std::move(program));
      }
    }
    return built;
  }

  HRESULT GetDevice(IDirect3DDevice9Ex** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    device_->AddRef();
    *device = device_.get();
    return D3D_OK;
  }

  D3DXHANDLE GetTechniqueByName(const char* name) override {
    if (!name) return nullptr;
    for (Technique& technique : techniques_) {
      if (std::strcmp(technique.definition->name, name) == 0) return Handle(technique);
    }
    return nullptr;
  }

  D3DXHANDLE GetTechnique(uint32_t index) override {
    return index < techniques_.size() ? Handle(techniques_[index]) : nullptr;
  }

  HRESULT SetTechnique(D3DXHANDLE handle) override {
    Technique* technique = FindTechnique(handle);
    // Refused between Begin and End: BeginPass indexes the passes of current_, while the saved
    // states are those of the technique that Begin saw.
    if (!technique || begun_) return D3DERR_INVALIDCALL;
    current_ = static_cast<size_t>(technique - techniques_.data());
    return D3D_OK;
  }

  D3DXHANDLE GetCurrentTechnique() override {
    return techniques_.empty() ? nullptr : Handle(techniques_[current_]);
  }

  HRESULT ValidateTechnique(D3DXHANDLE handle) override {
    // Finding it is enough, since an effect with a pass that did not compile is never handed out.
    return FindTechnique(handle) ? D3D_OK : D3DERR_INVALIDCALL;
  }

  HRESULT FindNextValidTechnique(D3DXHANDLE handle, D3DXHANDLE* next) override {
    if (!next) return D3DERR_INVALIDCALL;
    size_t index = 0;
    if (handle) {
      Technique* technique = FindTechnique(handle);
      if (!technique) return D3DERR_INVALIDCALL;
      // With two techniques, the handle of the second gives index 2, which is past the end: `next`
      // becomes null and the call still succeeds.
      index = static_cast<size_t>(technique - techniques_.data()) + 1;
    }
    *next = index < techniques_.size() ? Handle(techniques_[index]) : nullptr;
    return D3D_OK;
  }

  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
    if (parent || !name) return nullptr;
    // Callers ask for the same parameters in the same order draw after draw, so the search starts
    // after the last one found; with names all different, where it starts changes nothing found.
    const size_t count = parameters_.size();
    size_t i = uniqueNames_ && nextByName_ < count ? nextByName_ : 0;
    // `looked` limits the walk to one full round while `i` wraps. With 5 parameters and a start at
    // 3 the order is 3, 4, 0, 1, 2.
    for (size_t looked = 0; looked < count; ++looked, i = i + 1 < count ? i + 1 : 0) {
      if (std::strcmp(parameters_[i].name(), name) == 0) {
        nextByName_ = i + 1;
        return Handle(parameters_[i]);
      }
    }
    return nullptr;
  }

  HRESULT SetValue(D3DXHANDLE handle, const void* data, uint32_t bytes) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || !data) return D3DERR_INVALIDCALL;
    return Written(parameter, parameter->SetBytes(data, bytes));
  }

  HRESULT SetBool(D3DXHANDLE handle, int32_t value) override {
    EffectParameter* parameter = FindParameter(handle);
    return parameter ? Written(parameter, parameter->SetBools(&value, 1)) : D3DERR_INVALIDCALL;
  }

  HRESULT SetInt(D3DXHANDLE handle, int32_t value) override {
    EffectParameter* parameter = FindParameter(handle);
    return parameter ? Written(parameter, parameter->SetInts(&value, 1)) : D3DERR_INVALIDCALL;
  }

  HRESULT SetFloat(D3DXHANDLE handle, float value) override {
    EffectParameter* parameter = FindParameter(handle);
    return parameter ? Written(parameter, parameter->SetFloats(&value, 1)) : D3DERR_INVALIDCALL;
  }

  HRESULT SetFloatArray(D3DXHANDLE handle, const float* values, uint32_t count) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || (!values && count != 0)) return D3DERR_INVALIDCALL;
    return Written(parameter, parameter->SetFloats(values, count));
  }

  HRESULT SetVector(D3DXHANDLE handle, const D3DXVECTOR4* vector) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || !vector || parameter->isMatrix()) return D3DERR_INVALIDCALL;
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    // A vector shorter than four takes only its leading components: a 1 x 2 parameter gets x and
    // y, and z and w are dropped.
    const uint32_t count = std::min<uint32_t>(4, parameter->elementSize());
    return Written(parameter, parameter->SetFloats(values, count));
  }

  HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix) override {
    return SetMatrixArray(handle, matrix, 1);
  }

  HRESULT SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices,
                         uint32_t count) override {
    EffectParameter* parameter = FindParameter(handle);
    // The product is taken in 64 bits because 0x10000000 matrices times 16 would wrap to 0 in 32
    // bits and pass the test. Arrays that do not fit are refused whole, not cut short.
    if (!parameter || !matrices || !parameter->isMatrix() ||
        uint64_t{count} * 16 > parameter->size()) {
      return D3DERR_INVALIDCALL;
    }
    Written(parameter, parameter->SetFloats(&matrices[0].m[0][0], count * 16));
    return D3D_OK;
  }

  HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) override {
    EffectParameter* parameter = FindParameter(handle);
    return parameter ? Written(parameter, parameter->SetTexture(texture)) : D3DERR_INVALIDCALL;
  }

  uint64_t ValueChanges() override { return valueChanges_; }

  HRESULT GetFloat(D3DXHANDLE handle, float* value) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || !value) return D3DERR_INVALIDCALL;
    return parameter->GetFloats(value, 1) ? D3D_OK : D3DERR_INVALIDCALL;
  }

  HRESULT GetVector(D3DXHANDLE handle, D3DXVECTOR4* vector) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || !vector || parameter->isMatrix()) return D3DERR_INVALIDCALL;
    float values[4];
    if (!parameter->GetFloats(values, std::min<uint32_t>(4, parameter->elementSize())))
      return D3DERR_INVALIDCALL;
    // Components the parameter lacks read as zero: a 1 x 3 parameter gives x, y, z and w = 0.
    for (uint32_t i = parameter->elementSize(); i < 4; ++i) values[i] = 0.0f;
    *vector = D3DXVECTOR4(values[0], values[1], values[2], values[3]);
    return D3D_OK;
  }

  HRESULT GetMatrix(D3DXHANDLE handle, D3DXMATRIX* matrix) override {
    EffectParameter* parameter = FindParameter(handle);
    if (!parameter || !matrix || !parameter->isMatrix()) return D3DERR_INVALIDCALL;
    // Matrices are admitted only as 4 x 4 floats (see CreateEffectFromDefinition), so sixteen
    // values are there; of an array this reads the first matrix.
    parameter->GetFloats(&matrix->m[0][0], 16);
    return D3D_OK;
  }

  // Reads the states of all the technique's passes before any pass sets one, so End can restore
  // what the device had however many passes ran. With D3DXFX_DONOTSAVESTATE the lists stay empty
  // and End restores nothing.
  HRESULT Begin(uint32_t* passes, uint32_t flags) override {
    if (begun_ || techniques_.empty()) return D3DERR_INVALIDCALL;
    const Technique& technique = techniques_[current_];
    savedRender_.clear();
    savedSamplers_.clear();
    if (!(flags & D3DXFX_DONOTSAVESTATE)) {
      for (const auto& pass : technique.passes) {
        for (const EffectRenderState& s : pass->definition().renderStates) SaveRender(s.state);
        if (flags & D3DXFX_DONOTSAVESAMPLERSTATE) continue;
        for (const EffectSamplerState& s : pass->definition().samplerStates)
          SaveSampler(s.stage, s.type);
      }
    }
    if (passes) *passes = static_cast<uint32_t>(technique.passes.size());
    begun_ = true;
    return D3D_OK;
  }

  HRESULT BeginPass(uint32_t index) override {
    // Passes do not nest: the open one must be ended before another begins.
    if (!begun_ || activePass_ || index >= techniques_[current_].passes.size())
      return D3DERR_INVALIDCALL;
    EffectPassProgram* pass = techniques_[current_].passes[index].get();
    for (const EffectRenderState& s : pass->definition().renderStates)
      device_->SetRenderState(s.state, s.value);
    for (const EffectSamplerState& s : pass->definition().samplerStates)
      device_->SetSamplerState(s.stage, s.type, s.value);
    // Later setter calls reach the programs only through CommitChanges or the next BeginPass.
    Commit();
    SetDeviceProgram(context_.glDevice, pass);
    activePass_ = pass;
    return D3D_OK;
  }

  HRESULT CommitChanges() override {
    if (!activePass_) return D3DERR_INVALIDCALL;
    Commit();
    return D3D_OK;
  }

  HRESULT EndPass() override {
    if (!activePass_) return D3DERR_INVALIDCALL;
    LeavePass();
    return D3D_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // Ending the pass here lets a caller skip EndPass.
    if (activePass_) LeavePass();
    for (const SavedRenderState& s : savedRender_) device_->SetRenderState(s.state, s.value);
    for (const SavedSamplerState& s : savedSamplers_)
      device_->SetSamplerState(s.stage, s.type, s.value);
    savedRender_.clear();
    savedSamplers_.clear();
    begun_ = false;
    return D3D_OK;
  }

  HRESULT OnLostDevice() override {
    // Without this the effect would stay begun and refuse the next Begin.
    if (begun_) End();
    return D3D_OK;
  }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Effect() override {
    // Puts the device's states back and takes an open pass's program off the device before the
    // programs are destroyed below.
    if (begun_) End();
    const GlApi* gl = CurrentEffectGl(context_.glDevice);
    for (Technique& technique : techniques_) {
      for (auto& pass : technique.passes) pass->Destroy(gl);
    }
  }

  static D3DXHANDLE Handle(const void* object) { return static_cast<D3DXHANDLE>(object); }
  static D3DXHANDLE Handle(const Technique& t) { return Handle(static_cast<const void*>(&t)); }
  static D3DXHANDLE Handle(const EffectParameter& p) {
    return Handle(static_cast<const void*>(&p));
  }

  // A handle given out by this effect, or else a name. A handle of the other kind is neither.
  Technique* FindTechnique(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    for (Technique& technique : techniques_) {
      if (Handle(technique) == handle) return &technique;
    }
    // Handles and names share one pointer type. A parameter's handle must be turned away here, or
    // the name search below would read the object's bytes as text.
    for (EffectParameter& parameter : parameters_) {
      if (Handle(parameter) == handle) return nullptr;
    }
    for (Technique& technique : techniques_) {
      if (std::strcmp(technique.definition->name, handle) == 0) return &technique;
    }
    return nullptr;
  }

  EffectParameter* FindParameter(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    if (EffectParameter* parameter = ParameterAt(handle)) return parameter;
    for (Technique& technique : techniques_) {
      if (Handle(technique) == handle) return nullptr;
    }
    // Neither kind of handle, so it is taken for a NUL-terminated name.
    return ParameterNamed(handle);
  }

  // The parameter whose handle this is, or null; found by address, as callers pass handles at
  // every draw.
  EffectParameter* ParameterAt(D3DXHANDLE handle) {
    if (parameters_.empty()) return nullptr;
    const auto address = reinterpret_cast<uintptr_t>(handle);
    const auto first = reinterpret_cast<uintptr_t>(parameters_.data());
    if (address < first) return nullptr;
    // Handles lie a whole number of elements from the first: first + 2 * sizeof(EffectParameter)
    // gives index 2, while one byte more leaves a remainder and is no handle. Integers are used
    // because the pointer may be a string from anywhere, and comparing unrelated pointers is not
    // defined.
    const uintptr_t offset = address - first;
    if (offset % sizeof(EffectParameter) != 0) return nullptr;
    const uintptr_t index = offset / sizeof(EffectParameter);
    return index < parameters_.size() ? &parameters_[index] : nullptr;
  }

  // The first parameter of that name. Callers pass the same literals draw after draw, so where
  // each text was found is remembered by its address; the name is compared again every time.
  EffectParameter* ParameterNamed(const char* name) {
    // Address 0x1008 shifted by 3 is 513, slot 1 of 32; 0x1108 gives 545 and the same slot. Such
    // texts just overwrite each other's entry and cost a new search.
    NamedLookup& remembered = namedLookups_[(reinterpret_cast<uintptr_t>(name) >> 3) % kNamedLookups];
    // The address alone proves nothing, as a caller may reuse one buffer for different names. An
    // unused entry has null text and `name` is never null here, so its index is not followed.
    if (remembered.text == name && std::strcmp(parameters_[remembered.index].name(), name) == 0)
      return &parameters_[remembered.index];
    for (size_t i = 0; i < parameters_.size(); ++i) {
      if (std::strcmp(parameters_[i].name(), name) == 0) {
        remembered = NamedLookup{name, i};
        return &parameters_[i];
      }
    }
    return nullptr;
  }

  void SaveRender(D3DRENDERSTATETYPE state) {
    // Several passes may set the same state; one entry is enough, as nothing has changed between
    // the reads.
    for (const SavedRenderState& s : savedRender_) {
      if (s.state == state) return;
    }
    uint32_t value = 0;
    // A state the device does not report is left out, so End does not write a made-up value.
    if (SUCCEEDED(device_->GetRenderState(state, &value))) savedRender_.push_back({state, value});
  }

  void SaveSampler(uint32_t stage, D3DSAMPLERSTATETYPE type) {
    for (const SavedSamplerState& s : savedSamplers_) {
      if (s.stage == stage && s.type == type) return;
    }
    uint32_t value = 0;
    if (SUCCEEDED(device_->GetSamplerState(stage, type, &value)))
      savedSamplers_.push_back({stage, type, value});
  }

  // A value the parameter already held needs nothing: it is either the committed one or already
  // marked. A parameter untouched since the last commit holds the committed value, so the first
  // change makes it differ for certain; after a second it may be the committed one again.
  HRESULT Written(EffectParameter* parameter, ParameterWrite write) {
    if (write == ParameterWrite::kRefused) return D3DERR_INVALIDCALL;
    if (write == ParameterWrite::kChanged) {
      ++valueChanges_;
      // Needs a pointer into parameters_, which is what FindParameter returns.
      const size_t index = static_cast<size_t>(parameter - parameters_.data());
      if (touched_[index] == kUntouched) {
        touched_[index] = kChangedOnce;
        // Queued on the first change only, so each index appears once and the list never outgrows
        // the room reserved in the constructor.
        touchedOrder_.push_back(static_cast<uint32_t>(index));
      } else {
        touched_[index] = kChangedAgain;
      }
    }
    return D3D_OK;
  }

  // The pass draws with the values as they are now. Only parameters written since the last
  // commit can differ; one that does takes a new serial, so the programs upload it again.
  void Commit() {
    for (const uint32_t i : touchedOrder_) {
      EffectParameter& committed = context_.committed[i];
      bool differs = true;
      // A single change is taken without comparing. If 1 is set to 2 and back to 1 between
      // commits, the mark is kChangedAgain, Adopt finds no difference and the serial stays, which
      // saves an upload.
      if (touched_[i] == kChangedOnce) committed.Take(parameters_[i]);
      else differs = committed.Adopt(parameters_[i]);
      touched_[i] = kUntouched;
      if (differs) context_.serials[i] = ++context_.lastSerial;
    }
    touchedOrder_.clear();
  }

  void LeavePass() {
    // If something else has set its own program on the device since, that one is left in place.
    if (DeviceProgram(context_.glDevice) == activePass_)
      SetDeviceProgram(context_.glDevice, nullptr);
    activePass_ = nullptr;
  }

  ComPtr<IDirect3DDevice9Ex> device_;
  const EffectDefinition& definition_;
  std::vector<EffectParameter> parameters_;
  bool uniqueNames_ = true;
  size_t nextByName_ = 0;
  enum : uint8_t { kUntouched, kChangedOnce, kChangedAgain };
  std::vector<uint8_t> touched_;  // per parameter: how often a setter changed it since the last commit
  std::vector<uint32_t> touchedOrder_;  // those parameters, each once; room for all is kept
  uint64_t valueChanges_ = 0;
  struct NamedLookup {
    const char* text = nullptr;
    size_t index = 0;
  };
  static constexpr size_t kNamedLookups = 32;
  NamedLookup namedLookups_[kNamedLookups];
  EffectDrawContext context_;
  std::vector<Technique> techniques_;
  size_t current_ = 0;
  bool begun_ = false;
  EffectPassProgram* activePass_ = nullptr;
  std::vector<SavedRenderState> savedRender_;
  std::vector<SavedSamplerState> savedSamplers_;
};

}  // namespace

HRESULT CreateEffectFromDefinition(IDirect3DDevice9Ex* device, const EffectDefinition& definition,
                                   ID3DXEffect** effect, ID3DXBuffer** errors) {
  // Cleared before any check, so a failure that has no text leaves null rather than the caller's
  // old pointer.
  if (errors) *errors = nullptr;
  if (!device || !effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  GlDevice* glDevice = EffectDeviceOf(device);
  if (!glDevice) return D3DERR_INVALIDCALL;
  for (const EffectParameterDefinition& p : definition.parameters) {
    // Textures skip the shape test. Of the rest, 1 x 3 or a 4 x 4 of floats passes, while 3 x 3 or
    // a 4 x 4 of integers is refused.
    const bool scalarOrVector = p.rows == 1 && p.columns >= 1 && p.columns <= 4;
    const bool matrix = p.rows == 4 && p.columns == 4 && p.type == EffectValueType::kFloat;
    if (p.type != EffectValueType::kTexture && !scalarOrVector && !matrix) {
      ErrorText(std::string("parameter ") + p.name + " has a shape effects do not offer",
                errors);
      return D3DERR_INVALIDCALL;
    }
  }
  auto made = ComPtr<Effect>::Adopt(new Effect(device, glDevice, definition));
  std::string log;
  // On failure `made` drops the effect, whose destructor destroys the passes that did compile.
  if (!made->Build(&log)) {
    ErrorText(std::string("effect ") + definition.name + ": " + log, errors);
    return E_FAIL;
  }
  *effect = made.get();
  // This reference is the caller's; the one held by `made` goes when the function returns.
  made->AddRef();
  return D3D_OK;
}

}  // namespace platform::gfx
