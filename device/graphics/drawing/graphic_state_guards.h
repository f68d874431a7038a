#pragma once
// Scope guards over single pieces of device state: each reads the value in force, sets its own,
// and writes the read value back when it ends. A value that could not be read is not written
// back: the state then stays as the guard set it. Main thread only.
#include <cstdint>

#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_blend.h"
#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"

namespace velkor::graphic {

struct SavedStageState {
  uint32_t stage = 0;
  uint32_t type = kUnchangedState;  // kUnchangedState: nothing was read
  uint32_t value = 0;
};

// Readers and savers of the records. The "save and set" forms set the new value whether or not
// the read worked.
SavedRenderState save_render_state(D3DRENDERSTATETYPE state);
SavedRenderState save_and_set(D3DRENDERSTATETYPE state, uint32_t value);
SavedSamplerState save_sampler_state(uint32_t sampler, D3DSAMPLERSTATETYPE type);
SavedSamplerState save_and_set(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value);
SavedStageState save_and_set(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);
void restore(const SavedRenderState& saved);
void restore(const SavedSamplerState& saved);
void restore(const SavedStageState& saved);

class render_state_guard_t {
 public:
  render_state_guard_t(D3DRENDERSTATETYPE state, uint32_t value)
      : saved_(save_and_set(state, value)) {}
  // Only keeps the value; the caller sets the state.
  explicit render_state_guard_t(D3DRENDERSTATETYPE state) : saved_(save_render_state(state)) {}
  ~render_state_guard_t() { restore(saved_); }
  render_state_guard_t(const render_state_guard_t&) = delete;
  render_state_guard_t& operator=(const render_state_guard_t&) = delete;
  bool saved() const { return saved_.state != kUnchangedState; }

 private:
  SavedRenderState saved_;
};

class sampler_state_guard_t {
 public:
  sampler_state_guard_t(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
      : saved_(save_and_set(sampler, type, value)) {}
  ~sampler_state_guard_t() { restore(saved_); }
  sampler_state_guard_t(const sampler_state_guard_t&) = delete;
  sampler_state_guard_t& operator=(const sampler_state_guard_t&) = delete;

 private:
  SavedSamplerState saved_;
};

// Sampler 0's MAGFILTER and MINFILTER set to one filter; MINFILTER is restored first.
class filter_guard_t {
 public:
  explicit filter_guard_t(D3DTEXTUREFILTERTYPE filter);
  ~filter_guard_t();
  filter_guard_t(const filter_guard_t&) = delete;
  filter_guard_t& operator=(const filter_guard_t&) = delete;

 private:
  SavedSamplerState mag_;
  SavedSamplerState min_;
};

// The texture of stage 0, unbound for the scope.
class texture_guard_t {
 public:
  texture_guard_t();
  ~texture_guard_t();
  texture_guard_t(const texture_guard_t&) = delete;
  texture_guard_t& operator=(const texture_guard_t&) = delete;

 private:
  ComPtr<IDirect3DBaseTexture9> texture_;
  bool saved_ = false;
};

// Stream source 0, unbound for the scope when it could be read.
class stream_source_guard_t {
 public:
  stream_source_guard_t();
  ~stream_source_guard_t();
  stream_source_guard_t(const stream_source_guard_t&) = delete;
  stream_source_guard_t& operator=(const stream_source_guard_t&) = delete;

 private:
  ComPtr<IDirect3DVertexBuffer9> buffer_;
  uint32_t offset_ = 0;
  uint32_t stride_ = 0;
  bool saved_ = false;
};

// The index buffer, none for the scope.
class index_guard_t {
 public:
  index_guard_t();
  ~index_guard_t();
  index_guard_t(const index_guard_t&) = delete;
  index_guard_t& operator=(const index_guard_t&) = delete;

 private:
  ComPtr<IDirect3DIndexBuffer9> indices_;
  bool saved_ = false;
};

class fvf_guard_t {
 public:
  explicit fvf_guard_t(uint32_t fvf);
  ~fvf_guard_t();
  fvf_guard_t(const fvf_guard_t&) = delete;
  fvf_guard_t& operator=(const fvf_guard_t&) = delete;

 private:
  uint32_t fvf_ = 0;
  bool saved_ = false;
};

// The full blend in force, applied again at the end; kept by value, so a guard allocates nothing.
class blend_guard_t {
 public:
  blend_guard_t() : saved_(read_blend_ex()) {}
  ~blend_guard_t();
  blend_guard_t(const blend_guard_t&) = delete;
  blend_guard_t& operator=(const blend_guard_t&) = delete;

 private:
  raw_blend_ex_t saved_;
};

}  // namespace velkor::graphic
