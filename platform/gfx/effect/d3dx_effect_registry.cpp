/*
 * Turns an effect's path or resource name into a built-in definition and creates the effect from
 * it. The name is first stripped of directories and extension, then looked up in a fixed table
 * without regard to ASCII case. A miss is described in the optional error buffer.
 */
#include "platform/gfx/effect/d3dx_effect_registry.h"

#include <string>

#include "platform/gfx/effect/d3dx_effect_builtins.h"

namespace platform::gfx {
namespace {

using DefinitionSource = const EffectDefinition& (*)();
// A new effect needs an entry here to be found; on equal names the earlier one wins.
constexpr DefinitionSource kBuiltInEffects[] = {
    &TransitionEffect,
    &ShadowMapEffect,
    &NormalMapEffect,
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view EffectNameOf(std::string_view path) {
  // For `fx\Glow.v2.fx` the directory goes first, then the last extension, leaving `Glow.v2`. The
  // result points into the caller's string.
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  return path;
}

const EffectDefinition* FindBuiltInEffect(std::string_view name) {
  for (DefinitionSource source : kBuiltInEffects) {
    const EffectDefinition& definition = source();
    // The address is handed out, so each source must return a definition that outlives the call.
    if (SameName(definition.name, name)) return &definition;
  }
  return nullptr;
}

}  // namespace platform::gfx

HRESULT D3DXCreateEffectFromResourceName(IDirect3DDevice9Ex* device, const char* name, uint32_t,
                                         ID3DXEffect** effect, ID3DXBuffer** errors) {
  using namespace platform::gfx;
  if (errors) *errors = nullptr;
  if (!device || !name || !effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  const std::string_view wanted = EffectNameOf(name);
  const EffectDefinition* definition = FindBuiltInEffect(wanted);
  if (!definition) {
    if (errors) {
      const std::string text = "unknown effect " + std::string(wanted);
      // Failing to create the message buffer does not alter the result: the caller still gets
      // D3DERR_NOTAVAILABLE.
      if (SUCCEEDED(D3DXCreateBuffer(static_cast<uint32_t>(text.size() + 1), errors)))
        text.copy(static_cast<char*>((*errors)->GetBufferPointer()), text.size());
    }
    return D3DERR_NOTAVAILABLE;
  }
  return CreateEffectFromDefinition(device, *definition, effect, errors);
}
