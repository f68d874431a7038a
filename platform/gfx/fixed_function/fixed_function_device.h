#pragma once
// The drawing side of the device: every fixed-function state, the transforms, the textures bound
// to the stages, the vertex input and the generated programs.
#include <array>
#include <memory>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/resources/gl_buffers.h"
#include "platform/gfx/gl/gl_program_override.h"
#include "platform/gfx/state/gl_samplers.h"
#include "platform/gfx/resources/gl_vertex_declaration.h"
#include "platform/gfx/state/render_state_table.h"
#include "platform/gfx/fixed_function/shader_cache.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/state/texture_stage_states.h"
#include "platform/win/types.h"

namespace platform::gfx {

struct FixedFunctionDevice {
  static constexpr uint32_t kLights = 8;
  static constexpr uint32_t kStreams = 16;

  explicit FixedFunctionDevice(const GlApi& gl);  // the owning context must be current
  ~FixedFunctionDevice();                         // likewise
  FixedFunctionDevice(const FixedFunctionDevice&) = delete;
  FixedFunctionDevice& operator=(const FixedFunctionDevice&) = delete;

  // Forgets the OpenGL names without deleting them, for a context that cannot be made current.
  void Abandon();
  // Direct3D's defaults for everything below except the OpenGL objects.
  void Reset(bool depthBuffer);
  // Deletes the OpenGL buffers of device buffers released since the last call (owning thread).
  void DeleteReleasedBuffers();
  // The vertex layout draws read: the declaration's, or else the vertex format's.
  const VertexInput& VertexLayout() const { return declaration ? declaration->input() : FvfLayout(); }
  // Marks the uniform values changed, so every program receives them again before its next draw.
  void Touch() { ++uniformGeneration; }
  // Generated programs built so far.
  uint64_t programsCompiled() const { return shaders->compiled(); }

  const GlApi& gl;
  std::unique_ptr<ShaderCache> shaders;
  std::unique_ptr<GlSamplers> samplers;
  std::shared_ptr<GlNameGraveyard> graveyard;
  std::vector<GLuint> deletingBuffers;  // DeleteReleasedBuffers' list between calls, kept empty
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;  // vertices of the user-pointer draws
  GLuint indexBuffer = 0;   // indices of the user-pointer draws

  D3DMATRIX view{};
  D3DMATRIX projection{};
  std::array<D3DMATRIX, 8> textureTransforms{};
  std::array<D3DMATRIX, 256> world{};
  DeviceStates states;
  TextureStageStates stages;
  std::array<ComPtr<IDirect3DBaseTexture9>, 8> textures;
  std::array<D3DLIGHT9, kLights> lights{};
  std::array<bool, kLights> lightSet{};
  std::array<bool, kLights> lightEnabled{};
  D3DMATERIAL9 material{};
  std::array<float, 4> clipPlane{};
  platform::win::RECT scissorRect{};

  uint32_t fvf = 0;
  ComPtr<GlVertexDeclaration> declaration;
  // The layout of the vertex format last described, kept by the format's bits: draws with one
  // format after another describe it once.
  const VertexInput& FvfLayout() const {
    if (!fvfLayoutKnown_ || fvfLayoutOf_ != fvf) {
      fvfLayout_ = DescribeFvf(fvf);
      fvfLayoutOf_ = fvf;
      fvfLayoutKnown_ = true;
    }
    return fvfLayout_;
  }
  struct Stream {
    ComPtr<GlVertexBuffer> buffer;
    uint32_t offset = 0;
    uint32_t stride = 0;
  };
  std::array<Stream, kStreams> streams;
  ComPtr<GlIndexBuffer> indices;
  // How many vertices, from the first, every stream the vertex layout reads holds: found again
  // only after the layout or a stream was set otherwise, as a buffer keeps its size for life.
  uint64_t heldVertices = 0;
  bool heldVerticesKnown = false;

  // An effect's pass draws with its own program instead of the generated one while set.
  GlProgramOverride* programOverride = nullptr;

  uint64_t uniformGeneration = 1;
  bool abandoned = false;
  // Attribute arrays enabled in the vertex array object, one bit per location; disabled ones
  // read Direct3D's defaults (white diffuse, black specular, zero elsewhere).
  uint32_t enabledAttributes = 0;
  bool attributeDefaultsSet = false;
  // Where each attribute location of the vertex array points, as last set: a draw that reads
  // the same buffer the same way leaves it. Forgotten when buffers are deleted, as their names
  // may come back for others.
  struct AttributePointer {
    GLuint buffer = 0;
    GLint components = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    size_t offset = 0;
    bool operator==(const AttributePointer&) const = default;
  };
  std::array<AttributePointer, 16> attributePointers{};

 private:
  mutable VertexInput fvfLayout_;
  mutable uint32_t fvfLayoutOf_ = 0;
  mutable bool fvfLayoutKnown_ = false;
};

}  // namespace platform::gfx
