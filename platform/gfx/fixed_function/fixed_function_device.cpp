/*
 * Creates, resets and tears down the fixed-function state and the OpenGL objects behind its draws.
 * Names of released buffers wait in the graveyard, a list under a mutex with an atomic flag that
 * spares DeleteReleasedBuffers the lock when nothing waits. Once Abandon has run, the destructor
 * deletes no buffer or vertex array names itself.
 */
#include "platform/gfx/fixed_function/fixed_function_device.h"

#include "platform/gfx/device/change_counts.h"

namespace platform::gfx {
namespace {

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

}  // namespace

FixedFunctionDevice::FixedFunctionDevice(const GlApi& api)
    : gl(api),
      shaders(std::make_unique<ShaderCache>(api)),
      samplers(std::make_unique<GlSamplers>(api)),
      graveyard(std::make_shared<GlNameGraveyard>()) {
  gl.GenVertexArrays(1, &vertexArray);
  gl.GenBuffers(1, &vertexBuffer);
  gl.GenBuffers(1, &indexBuffer);
  Reset(false);
}

FixedFunctionDevice::~FixedFunctionDevice() {
  shaders.reset();
  samplers.reset();
  // These references go before DeleteReleasedBuffers, so that buffers released by dropping them
  // are deleted in the same pass.
  textures = {};
  streams = {};
  indices.reset();
  declaration.reset();
  if (abandoned) return;  // the names go with the context
  DeleteReleasedBuffers();
  if (indexBuffer) gl.DeleteBuffers(1, &indexBuffer);
  if (vertexBuffer) gl.DeleteBuffers(1, &vertexBuffer);
  if (vertexArray) gl.DeleteVertexArrays(1, &vertexArray);
}

void FixedFunctionDevice::Abandon() {
  abandoned = true;
  shaders->Abandon();
  samplers->Abandon();
  {
    std::lock_guard<std::mutex> lock(graveyard->mutex);
    graveyard->buffers.clear();
    graveyard->pending.store(false, std::memory_order_relaxed);
  }
  indexBuffer = 0;
  vertexBuffer = 0;
  vertexArray = 0;
  attributePointers = {};
}

void FixedFunctionDevice::DeleteReleasedBuffers() {
  if (!graveyard->pending.load(std::memory_order_acquire)) return;
  // The two lists trade places, so that neither gives up its capacity between frames.
  {
    std::lock_guard<std::mutex> lock(graveyard->mutex);
    deletingBuffers.swap(graveyard->buffers);
    // Cleared while the lock is still held, so that no buffer can join the list between the swap
    // and the clearing.
    graveyard->pending.store(false, std::memory_order_relaxed);
  }
  if (!deletingBuffers.empty()) {
    gl.DeleteBuffers(static_cast<GLsizei>(deletingBuffers.size()), deletingBuffers.data());
    deletingBuffers.clear();
    attributePointers = {};
  }
}

void FixedFunctionDevice::Reset(bool depthBuffer) {
  view = kIdentity;
  projection = kIdentity;
  textureTransforms.fill(kIdentity);
  world.fill(kIdentity);
  states.Reset(depthBuffer);
  stages.Reset();
  textures = {};
  lights = {};
  lightSet = {};
  lightEnabled = {};
  CountLightChange();
  material = D3DMATERIAL9{};
  clipPlane = {};
  fvf = 0;
  declaration.reset();
  streams = {};
  indices.reset();
  // The count was found for the layout and streams just cleared.
  heldVerticesKnown = false;
  Touch();
}

}  // namespace platform::gfx
