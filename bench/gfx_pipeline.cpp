// A frame of 10,000 textured pre-transformed quads drawn in 200 batches, each after a state
// change (blending, texture factor, stage operation, alpha test, texture), on the headless
// device. Reports frames per second and the programs compiled after the first frame (which
// must stay 0: every state combination of the frame is cached by then). The reference is the
// same frame as a plain OpenGL loop: one program whose uniforms stand for the texture factor,
// stage operation and alpha test, the same vertex uploads, draws, blending and texture binds,
// into an offscreen framebuffer blitted to the window as the device presents. The CPU column
// is the calling thread's time; the driver's own threads are not in it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <array>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <vector>

#include "bench/support/bench_device.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/device/drawing_side.h"
#include "platform/gfx/gl/gl_context.h"

namespace {

// Two scene classes draw the same list of quads, one through the Direct3D 9 interface and one
// through OpenGL calls made directly. Each sets up its window, context and resources in its
// constructor, and ok() tells whether Frame() may be called. Two benchmarks time one scene alone;
// the third runs both in turn on one thread and reports their ratio. Frame() does not choose a
// context, so where both scenes are alive the caller has to make the right one current first. The
// two Frame() methods follow one schedule of state changes and have to be altered together.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 10000;
constexpr int kBatches = 200;
// Fifty quads, 300 vertices, a batch. kBatches has to divide kQuads, or the quads left over are
// not drawn.
constexpr int kQuadsPerBatch = kQuads / kBatches;

// The field order is what the FVF flags prescribe: position in bytes 0 to 15, colour in 16 to 19,
// texture coordinates in 20 to 27. The size of 28 is the stride on both sides.
struct Vertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// xorshift32: the same scene on every machine.
uint32_t Next(uint32_t& state) {
  // The seed must not be zero, which these shifts would leave at zero for good.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::vector<Vertex> MakeQuads() {
  std::vector<Vertex> vertices;
  vertices.reserve(kQuads * 6);
  // Both scenes start from this seed, so they draw identical vertices.
  uint32_t seed = 0x2545F491;
  for (int i = 0; i < kQuads; ++i) {
    // The offset ends at 607 and the size at 31, so a right edge is at 638 at most and a bottom
    // edge at 447 + 31 = 478: no quad is clipped.
    const float x = static_cast<float>(Next(seed) % (kWidth - 32));
    const float y = static_cast<float>(Next(seed) % (kHeight - 32));
    const float size = 8.0f + static_cast<float>(Next(seed) % 24);
    const D3DCOLOR color = 0x80000000u | (Next(seed) & 0xFFFFFF);
    const Vertex a{x, y, 0.5f, 1, color, 0, 0};
    const Vertex b{x + size, y, 0.5f, 1, color, 1, 0};
    const Vertex c{x, y + size, 0.5f, 1, color, 0, 1};
    const Vertex d{x + size, y + size, 0.5f, 1, color, 1, 1};
    // The two triangles share the edge b to c and both run clockwise on screen, the winding that
    // Direct3D's default culling keeps.
    vertices.insert(vertices.end(), {a, b, c, c, b, d});
  }
  return vertices;
}

// A small checker texture, or null while the device makes none.
ComPtr<IDirect3DTexture9> MakeTexture(IDirect3DDevice9Ex* device, D3DCOLOR a, D3DCOLOR b) {
  ComPtr<IDirect3DTexture9> texture;
  if (FAILED(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr))) {
    return nullptr;
  }
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    // Squares of four texels: (5, 2) gives 1 + 0, odd, so a; (5, 6) gives 1 + 1, even, so b.
    for (int x = 0; x < 16; ++x) row[x] = ((x / 4 + y / 4) & 1) ? a : b;
  }
  texture->UnlockRect(0);
  return texture;
}

// The device, its window and the frame's resources; ok() is false when any is missing. The
// device is created bare, without the application around it.
class DeviceScene {
 public:
  DeviceScene() {
    D3DPRESENT_PARAMETERS params =
        bench_support::PresentParameters({kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE});
    // The tests run left to right and stop at the first failure, so d3d_ is used only once it
    // exists; an early return leaves device_ null and ok() false.
    if (!window_.ok() || FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.put())) ||
        FAILED(d3d_->CreateDeviceEx(0, D3DDEVTYPE_HAL, window_.window(),
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, nullptr,
                                    device_.put()))) {
      return;
    }
    textures_ = {MakeTexture(device_.get(), 0xFFFFFFFF, 0xFF8080FF),
                 MakeTexture(device_.get(), 0x80FFFF00, 0xFF00FFFF)};
    textured_ = textures_[0] && textures_[1];
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x10);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    drawing_ = platform::gfx::DrawingSide(device_.get());
  }
  ~DeviceScene() {
    // A bound texture is held by the device, so it is unbound before the textures, the device and
    // the Direct3D object go, in that order.
    if (device_) device_->SetTexture(0, nullptr);
    textures_ = {};
    device_.reset();
    d3d_.reset();
  }
  DeviceScene(const DeviceScene&) = delete;
  DeviceScene& operator=(const DeviceScene&) = delete;

  bool ok() const { return device_.get() != nullptr; }
  bool textured() const { return textured_; }
  // drawing_ is set at the end of the constructor and stays null after an early return, so this
  // needs ok().
  uint64_t programsCompiled() const { return drawing_->programsCompiled(); }

  void Frame() {
    IDirect3DDevice9Ex* device = device_.get();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device->BeginScene();
    for (int batch = 0; batch < kBatches; ++batch) {
      // The remainder picks the state and the parity of batch / 5 its value: batch 2 sets
      // MODULATE, batch 7 MODULATE2X, batch 12 MODULATE again. The states are not reset, so each
      // stays until its next turn five batches later, also across frames.
      switch (batch % 5) {
        case 0: device->SetRenderState(D3DRS_ALPHABLENDENABLE, (batch / 5) & 1); break;
        // The largest product, 196 * 0x010305 = 0xC64FD4, stays within 24 bits, so alpha remains
        // 0xFF.
        case 1: device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | batch * 0x010305u); break;
        case 2:
          device->SetTextureStageState(0, D3DTSS_COLOROP,
                                       (batch / 5) & 1 ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
          break;
        case 3: device->SetRenderState(D3DRS_ALPHATESTENABLE, (batch / 5) & 1); break;
        default:
          device->SetTexture(0, textured_ ? textures_[(batch / 5) & 1].get() : nullptr);
          break;
      }
      // Two triangles a quad make 100 primitives; batch 3 starts at vertex 3 * 50 * 6 = 900.
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuadsPerBatch * 2,
                              &vertices_[static_cast<size_t>(batch) * kQuadsPerBatch * 6],
                              sizeof(Vertex));
    }
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }

 private:
  // Declared first, so the window is destroyed after the device that presents to it.
  bench_support::HiddenWindow window_{kWidth, kHeight};
  ComPtr<IDirect3D9Ex> d3d_;
  ComPtr<IDirect3DDevice9Ex> device_;
  std::array<ComPtr<IDirect3DTexture9>, 2> textures_;
  bool textured_ = false;
  platform::gfx::FixedFunctionDevice* drawing_ = nullptr;
  const std::vector<Vertex> vertices_ = MakeQuads();
};

bool StartVideo(benchmark::State& state) {
  if (bench_support::StartVideo()) return true;
  state.SkipWithError("no video");
  return false;
}

void BM_TexturedQuadFrame(benchmark::State& state) {
  if (!StartVideo(state)) return;
  {
    DeviceScene scene;
    if (!scene.ok()) {
      state.SkipWithError("no device");
    } else {
      // One frame is enough to warm up: batch 0 of the next frame inherits the states of batch
      // 199, and so has the same blending, stage operation, alpha test and texture that batch 10
      // had in this one.
      scene.Frame();
      const uint64_t afterFirst = scene.programsCompiled();
      for (auto _ : state) scene.Frame();
      state.SetItemsProcessed(state.iterations());  // frames: items_per_second is frames per second
      state.counters["programs_after_first_frame"] =
          static_cast<double>(scene.programsCompiled() - afterFirst);
      state.counters["programs_total"] = static_cast<double>(scene.programsCompiled());
      state.SetLabel(scene.textured() ? "textured" : "untextured (no textures from the device yet)");
    }
  }
}
BENCHMARK(BM_TexturedQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pixels become clip coordinates: with a scale of 2 / 640, x = 320 gives 0, and y is turned over
// because Direct3D counts down from the top. D3DCOLOR lies in memory as B, G, R, A, so the swizzle
// puts red and blue back in place.
constexpr const char* kReferenceVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texCoord;
uniform vec2 viewportScale;
out vec4 color;
out vec2 uv;
void main() {
  gl_Position = vec4(position.x * viewportScale.x - 1.0, 1.0 - position.y * viewportScale.y,
                     position.z, 1.0);
  color = diffuse.bgra;
  uv = texCoord;
}
)";

// colorScale is 1 or 2 for the two stage operations, and the clamp saturates the doubled product.
// The texture factor's alpha is 1 in every batch, so multiplying by it changes no colour but keeps
// the uniform in use; a linker may drop an unused one.
constexpr const char* kReferenceFragmentShader = R"(#version 330 core
in vec4 color;
in vec2 uv;
uniform sampler2D image;
uniform vec4 textureFactor;
uniform float colorScale;
uniform int alphaTest;
out vec4 result;
void main() {
  vec4 texel = texture(image, uv);
  vec4 value = vec4(clamp(texel.rgb * color.rgb * colorScale, 0.0, 1.0), texel.a * color.a);
  value.rgb *= textureFactor.a;
  if (alphaTest != 0 && value.a <= 16.0 / 255.0) discard;
  result = value;
}
)";

GLuint CompileReference(const platform::gfx::GlApi& gl) {
  auto stage = [&](GLenum type, const char* source) {
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    return shader;
  };
  const GLuint vertex = stage(GL_VERTEX_SHADER, kReferenceVertexShader);
  const GLuint fragment = stage(GL_FRAGMENT_SHADER, kReferenceFragmentShader);
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  // Deleting an attached shader only marks it; it goes when the program does. A compile error is
  // not asked for by itself but shows as a failed link, and so as 0.
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked ? program : 0;
}

GLuint ReferenceTexture(const platform::gfx::GlApi& gl, uint32_t a, uint32_t b) {
  std::array<uint32_t, 16 * 16> texels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) texels[y * 16 + x] = ((x / 4 + y / 4) & 1) ? a : b;
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  // The default minifying filter wants mipmaps, without which this one-level texture would be
  // incomplete.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// The same frame as plain OpenGL calls on a context of its own.
class ReferenceScene {
 public:
  ReferenceScene() {
    context_ = window_.ok() ? platform::gfx::GlContext::Create(window_.window()) : nullptr;
    if (!context_ || !context_->MakeCurrent()) return;
    const platform::gfx::GlApi& gl = context_->gl();
    program_ = CompileReference(gl);
    if (program_ == 0) return;
    textures_ = {ReferenceTexture(gl, 0xFFFFFFFF, 0xFF8080FF), ReferenceTexture(gl, 0x80FFFF00, 0xFF00FFFF)};
    gl.GenRenderbuffers(1, &color_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, color_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    gl.GenFramebuffers(1, &framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    gl.GenVertexArrays(1, &vertexArray_);
    // The vertex array records the attribute pointers, and each pointer the buffer bound at that
    // time, so both are bound before the calls below.
    gl.BindVertexArray(vertexArray_);
    gl.GenBuffers(1, &buffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<const void*>(offsetof(Vertex, color)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<const void*>(offsetof(Vertex, u)));
    for (GLuint location = 0; location < 3; ++location) gl.EnableVertexAttribArray(location);
    gl.UseProgram(program_);
    gl.Uniform2f(gl.GetUniformLocation(program_, "viewportScale"), 2.0f / kWidth, 2.0f / kHeight);
    gl.Uniform1i(gl.GetUniformLocation(program_, "image"), 0);
    textureFactor_ = gl.GetUniformLocation(program_, "textureFactor");
    colorScale_ = gl.GetUniformLocation(program_, "colorScale");
    alphaTest_ = gl.GetUniformLocation(program_, "alphaTest");
    gl.Uniform4f(textureFactor_, 1, 1, 1, 1);
    gl.Uniform1f(colorScale_, 1);
    gl.Uniform1i(alphaTest_, 0);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_DEPTH_TEST);
    // Every quad has the same depth, so an overlapping later one passes only because equal is
    // accepted; this is also Direct3D's default.
    gl.DepthFunc(GL_LEQUAL);
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.ActiveTexture(GL_TEXTURE0);
    ok_ = true;
  }
  ~ReferenceScene() {
    // Another scene's context may be current here. Names still zero after an early return are
    // ignored by the delete calls.
    if (context_ && context_->MakeCurrent()) {
      const platform::gfx::GlApi& gl = context_->gl();
      gl.DeleteBuffers(1, &buffer_);
      gl.DeleteVertexArrays(1, &vertexArray_);
      gl.DeleteFramebuffers(1, &framebuffer_);
      gl.DeleteRenderbuffers(1, &color_);
      gl.DeleteRenderbuffers(1, &depth_);
      gl.DeleteTextures(2, textures_.data());
      gl.DeleteProgram(program_);
    }
    context_.reset();
  }
  ReferenceScene(const ReferenceScene&) = delete;
  ReferenceScene& operator=(const ReferenceScene&) = delete;

  bool ok() const { return ok_; }
  // context_ is not checked, so this needs ok().
  bool MakeCurrent() { return context_->MakeCurrent(); }

  void Frame() {
    const platform::gfx::GlApi& gl = context_->gl();
    constexpr GLsizeiptr kBatchBytes = sizeof(Vertex) * kQuadsPerBatch * 6;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.ClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f);
    gl.ClearDepth(1.0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int batch = 0; batch < kBatches; ++batch) {
      const bool odd = (batch / 5) & 1;
      switch (batch % 5) {
        case 0: odd ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND); break;
        case 1: {
          const uint32_t factor = 0xFF000000u | batch * 0x010305u;
          // Batch 6 gives 0xFF06121E, so red 6 / 255, green 18 / 255, blue 30 / 255 and alpha 1.
          gl.Uniform4f(textureFactor_, ((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                       (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f);
          break;
        }
        case 2: gl.Uniform1f(colorScale_, odd ? 2.0f : 1.0f); break;
        case 3: gl.Uniform1i(alphaTest_, odd ? 1 : 0); break;
        default: gl.BindTexture(GL_TEXTURE_2D, textures_[odd]); break;
      }
      // Uploads 300 * 28 = 8400 bytes into the same buffer name, so the recorded attribute
      // pointers hold; fresh storage lets the driver avoid waiting for the previous draw.
      gl.BufferData(GL_ARRAY_BUFFER, kBatchBytes, &vertices_[static_cast<size_t>(batch) * kQuadsPerBatch * 6],
                    GL_STREAM_DRAW);
      gl.DrawArrays(GL_TRIANGLES, 0, kQuadsPerBatch * 6);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    context_->Swap();
  }

 private:
  bench_support::HiddenWindow window_{kWidth, kHeight};
  std::unique_ptr<platform::gfx::GlContext> context_;
  bool ok_ = false;
  GLuint program_ = 0;
  std::array<GLuint, 2> textures_{};
  GLuint color_ = 0, depth_ = 0, framebuffer_ = 0, vertexArray_ = 0, buffer_ = 0;
  GLint textureFactor_ = -1, colorScale_ = -1, alphaTest_ = -1;
  const std::vector<Vertex> vertices_ = MakeQuads();
};

void BM_PlainGlReferenceFrame(benchmark::State& state) {
  if (!StartVideo(state)) return;
  {
    ReferenceScene scene;
    if (!scene.ok()) {
      state.SkipWithError("no OpenGL context for the reference");
    } else {
      scene.Frame();
      for (auto _ : state) scene.Frame();
      state.SetItemsProcessed(state.iterations());
    }
  }
}
BENCHMARK(BM_PlainGlReferenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

double ThreadCpuMilliseconds() {
  // This clock stands still while the thread sleeps or waits; 2 s and 500,000,000 ns make 2500 ms.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Both frames alternately on one thread, each timed on the thread's CPU clock with the context
// switch between them left out, so that a loaded machine slows both alike: the ratio is the
// figure to read.
void BM_DeviceAgainstPlainGl(benchmark::State& state) {
  if (!StartVideo(state)) return;
  {
    DeviceScene device;
    // Has to stand between the two scenes: it keeps the context current at this point, and the
    // reference makes its own current next.
    const platform::gfx::CurrentContextKeeper deviceContext;
    ReferenceScene reference;
    if (!device.ok() || !reference.ok()) {
      state.SkipWithError("no device or no reference context");
    } else {
      double deviceTime = 0, plainTime = 0;
      for (int warm = 0; warm < 2; ++warm) {
        deviceContext.Restore();
        device.Frame();
        reference.MakeCurrent();
        reference.Frame();
      }
      for (auto _ : state) {
        deviceContext.Restore();
        double start = ThreadCpuMilliseconds();
        device.Frame();
        deviceTime += ThreadCpuMilliseconds() - start;
        reference.MakeCurrent();
        start = ThreadCpuMilliseconds();
        reference.Frame();
        plainTime += ThreadCpuMilliseconds() - start;
      }
      const double frames = static_cast<double>(state.iterations());
      state.counters["device_cpu_ms"] = deviceTime / frames;
      state.counters["plain_gl_cpu_ms"] = plainTime / frames;
      // Above 1 the device costs more: 3 ms against 2 gives 1.5. A plain time of zero gives 0
      // instead of a division by it.
      state.counters["ratio"] = plainTime > 0 ? deviceTime / plainTime : 0;
    }
  }
}
BENCHMARK(BM_DeviceAgainstPlainGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
