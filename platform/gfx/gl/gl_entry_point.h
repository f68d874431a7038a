#pragma once
// Looks up one OpenGL entry point of the current context through SDL.

namespace platform::gfx {

void* GlEntryPoint(const char* name);

// Sets `function` to the entry point `name`; false when the context lacks it.
template <typename Function>
bool LoadGlEntryPoint(Function& function, const char* name) {
  function = reinterpret_cast<Function>(GlEntryPoint(name));
  return function != nullptr;
}

}  // namespace platform::gfx

// For an X(type, name) table of entry points: loads member `name` from "gl<name>" and clears
// `complete` when it is missing; every entry is looked up either way.
#define MARROWEN_GL_LOAD_ENTRY(type, name) complete = ::platform::gfx::LoadGlEntryPoint(name, "gl" #name) && complete;
