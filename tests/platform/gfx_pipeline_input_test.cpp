// Vertex input: vertex and index buffers (filled from any thread), 16- and 32-bit indices,
// declarations over two streams, and draws that would read past their buffers refused.
#include <array>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/gfx/resources/gl_buffers.h"
#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;

struct Vertex {  // XYZRHW | DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr uint32_t kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Two quads side by side: vertices 0-3 cover columns 0-7, 4-7 columns 8-15.
void FillQuads(Vertex* v, D3DCOLOR left, D3DCOLOR right) {
  const float rows[2] = {-0.5f, kHeight - 0.5f};
  for (int q = 0; q < 2; ++q) {
    const float x0 = q * 8 - 0.5f;
    const float x1 = x0 + 8;
    const D3DCOLOR c = q == 0 ? left : right;
    v[q * 4 + 0] = {x0, rows[0], 0.5f, 1, c};
    v[q * 4 + 1] = {x1, rows[0], 0.5f, 1, c};
    v[q * 4 + 2] = {x0, rows[1], 0.5f, 1, c};
    v[q * 4 + 3] = {x1, rows[1], 0.5f, 1, c};
  }
}

class GfxPipelineInput : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
  }

  ComPtr<IDirect3DVertexBuffer9> QuadBuffer(D3DCOLOR left, D3DCOLOR right) {
    ComPtr<IDirect3DVertexBuffer9> buffer;
    EXPECT_EQ(device_->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                          D3DPOOL_DEFAULT, buffer.put(), nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    FillQuads(static_cast<Vertex*>(data), left, right);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
  }

  template <typename Index>
  ComPtr<IDirect3DIndexBuffer9> Indices(std::initializer_list<Index> values) {
    ComPtr<IDirect3DIndexBuffer9> buffer;
    const D3DFORMAT format = sizeof(Index) == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    EXPECT_EQ(device_->CreateIndexBuffer(static_cast<uint32_t>(values.size() * sizeof(Index)), 0,
                                         format, D3DPOOL_DEFAULT, buffer.put(), nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, values.begin(), values.size() * sizeof(Index));
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
  }

  // Left and right halves of the row in the middle.
  std::pair<uint32_t, uint32_t> Halves() {
    const std::vector<uint32_t> pixels = ReadPixels();
    return {pixels[8 * kWidth + 3], pixels[8 * kWidth + 12]};
  }
};

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

TEST_F(GfxPipelineInput, DrawPrimitiveReadsTheStreamFromItsStartVertex) {
  ComPtr<IDirect3DVertexBuffer9> buffer = QuadBuffer(kRed, kGreen);
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex)), D3D_OK);
  DrawAndRead([&] { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kGreen));
  // Vertices 5-9 are past the end of the buffer.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 5, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

// The device leaves vertex attributes pointing where the last draw pointed them; a stream moved
// within its buffer, or a buffer released and another made in its place, must be read anew.
TEST_F(GfxPipelineInput, DrawsReadAStreamFromWhereItNowLiesAfterItMovesOrIsReplaced) {
  ComPtr<IDirect3DVertexBuffer9> buffer = QuadBuffer(kRed, kGreen);
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  const auto drawFrom = [&](uint32_t offset) {
    ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), offset, sizeof(Vertex)), D3D_OK);
    DrawAndRead([&] { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK); });
  };
  drawFrom(0);
  EXPECT_EQ(Halves(), std::make_pair(kRed, kBlack));
  // Four vertices on, the stream starts at the right quad.
  drawFrom(4 * sizeof(Vertex));
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kGreen));
  drawFrom(0);
  EXPECT_EQ(Halves(), std::make_pair(kRed, kBlack));
  // The released buffer's OpenGL name is deleted before the next draw and may well be the one
  // its successor is given.
  ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
  buffer.reset();
  buffer = QuadBuffer(kGreen, kRed);
  drawFrom(0);
  EXPECT_EQ(Halves(), std::make_pair(kGreen, kBlack));
  drawFrom(4 * sizeof(Vertex));
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kRed));
}

// How far the streams reach is kept from draw to draw: any change to the layout or to a stream
// must be measured again, and setting the first ones back must let the draws through again.
TEST_F(GfxPipelineInput, DrawsAreCheckedAgainstTheStreamsAsTheyNowAreAfterEachChange) {
  ComPtr<IDirect3DVertexBuffer9> buffer = QuadBuffer(kRed, kGreen);
  ComPtr<IDirect3DVertexBuffer9> half;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(Vertex), 0, kFvf, D3DPOOL_DEFAULT, half.put(), nullptr),
            D3D_OK);
  const D3DVERTEXELEMENT9 twoStreams[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  ASSERT_EQ(device_->CreateVertexDeclaration(twoStreams, declaration.put()), D3D_OK);
  ComPtr<IDirect3DIndexBuffer9> lastFour = Indices<uint16_t>({4, 5, 6, 6, 5, 7});
  constexpr uint32_t kStride = sizeof(Vertex);
  const auto setFirst = [&] {
    ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, kStride), D3D_OK);
    ASSERT_EQ(device_->SetIndices(lastFour.get()), D3D_OK);
  };
  // Vertices 4 to 7 (the last four of the buffer), plainly and through indices.
  const auto drawLastFour = [&] {
    const HRESULT plain = device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), plain);
    return plain;
  };
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"stream moved on by a vertex", [&] { device_->SetStreamSource(0, buffer.get(), kStride, kStride); }},
      {"wider stride", [&] { device_->SetStreamSource(0, buffer.get(), 0, 2 * kStride); }},
      {"smaller buffer", [&] { device_->SetStreamSource(0, half.get(), 0, kStride); }},
      {"no buffer", [&] { device_->SetStreamSource(0, nullptr, 0, 0); }},
      {"vertex format wider than the stride", [&] { device_->SetFVF(kFvf | D3DFVF_TEX1); }},
      {"declaration reading an empty second stream", [&] { device_->SetVertexDeclaration(declaration.get()); }},
  };
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_NO_FATAL_FAILURE(setFirst());
    EXPECT_EQ(drawLastFour(), D3D_OK);
    c.apply();
    EXPECT_EQ(drawLastFour(), D3DERR_INVALIDCALL);
  }
  // Vertices the smaller buffer holds are drawn from it.
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, half.get(), 0, kStride), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

// A vertex format's layout is kept from draw to draw: each draw must read the layout of the format
// set now, whether it follows another format or a declaration, from user pointers or a stream.
TEST_F(GfxPipelineInput, EachDrawReadsTheLayoutOfTheVertexFormatNowSet) {
  struct Bare {  // XYZRHW: no colour, so white
    float x, y, z, rhw;
  };
  constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
  Vertex coloured[8];
  FillQuads(coloured, kRed, kGreen);
  Bare bare[8];
  for (int i = 0; i < 8; ++i) bare[i] = {coloured[i].x, coloured[i].y, coloured[i].z, coloured[i].rhw};
  ComPtr<IDirect3DVertexBuffer9> buffer = QuadBuffer(kRed, kGreen);
  const D3DVERTEXELEMENT9 bareElements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  ASSERT_EQ(device_->CreateVertexDeclaration(bareElements, declaration.put()), D3D_OK);

  const auto colouredLeft = [&] {
    ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, coloured, sizeof(Vertex)), D3D_OK);
  };
  const auto bareRight = [&] {
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare + 4, sizeof(Bare)), D3D_OK);
  };
  const auto streamRight = [&] {
    ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
  };
  const auto declarationRight = [&] {
    ASSERT_EQ(device_->SetVertexDeclaration(declaration.get()), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare + 4, sizeof(Bare)), D3D_OK);
  };
  const struct {
    const char* order;
    std::function<void()> first, second;
    std::pair<uint32_t, uint32_t> halves;
  } cases[] = {
      {"coloured then bare", colouredLeft, bareRight, {kRed, kWhite}},
      {"bare then coloured from a stream", bareRight, streamRight, {kBlack, kGreen}},
      {"declaration then the coloured format again", declarationRight, colouredLeft, {kRed, kWhite}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    DrawAndRead([&] {
      c.first();
      c.second();
    });
    EXPECT_EQ(Halves(), c.halves);
  }
  // A stride too short for the format now set is refused, though the last format's fits it.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare, sizeof(Bare)), D3D_OK);
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare, sizeof(Bare)), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(GfxPipelineInput, IndexedDrawsTakeSixteenAndThirtyTwoBitIndicesWithABaseVertex) {
  ComPtr<IDirect3DVertexBuffer9> buffer = QuadBuffer(kRed, kGreen);
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex)), D3D_OK);
  ComPtr<IDirect3DIndexBuffer9> narrow = Indices<uint16_t>({9, 9, 0, 1, 2, 2, 1, 3});
  ASSERT_EQ(device_->SetIndices(narrow.get()), D3D_OK);
  // From index 2, base vertex 0: the left quad; base vertex 4: the right one.
  DrawAndRead([&] {
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 2, 2), D3D_OK);
  });
  EXPECT_EQ(Halves(), std::make_pair(kRed, kBlack));
  DrawAndRead([&] {
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 2, 2), D3D_OK);
  });
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kGreen));

  ComPtr<IDirect3DIndexBuffer9> wide = Indices<uint32_t>({4, 5, 6, 6, 5, 7});
  ASSERT_EQ(device_->SetIndices(wide.get()), D3D_OK);
  DrawAndRead([&] {
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 0, 2), D3D_OK);
  });
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kGreen));

  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Index 9 names a vertex the buffer does not have; indices past the buffer's end; a base
  // vertex that takes index 0 below vertex 0.
  ASSERT_EQ(device_->SetIndices(narrow.get()), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 4, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 8, 2, 2),
            D3DERR_INVALIDCALL);
  // Indices drawn once and then rewritten are checked again: the range scanned before no
  // longer holds.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 2, 2), D3D_OK);
  uint16_t* written = nullptr;
  ASSERT_EQ(narrow->Lock(0, 0, reinterpret_cast<void**>(&written), 0), D3D_OK);
  written[3] = 9;
  ASSERT_EQ(narrow->Unlock(), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 2, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(GfxPipelineInput, IndexedUserPointerDrawsReadOnlyTheNamedVertices) {
  Vertex vertices[8];
  FillQuads(vertices, kRed, kGreen);
  const uint16_t narrow[6] = {4, 5, 6, 6, 5, 7};
  const uint32_t wide[6] = {0, 1, 2, 2, 1, 3};
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  DrawAndRead([&] {
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 4, 4, 2, narrow, D3DFMT_INDEX16,
                                              vertices, sizeof(Vertex)),
              D3D_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, wide, D3DFMT_INDEX32,
                                              vertices, sizeof(Vertex)),
              D3D_OK);
  });
  EXPECT_EQ(Halves(), std::make_pair(kRed, kGreen));
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Index 4 lies outside vertices 0-3.
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, narrow, D3DFMT_INDEX16,
                                            vertices, sizeof(Vertex)),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 2, narrow, D3DFMT_D16,
                                            vertices, sizeof(Vertex)),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

TEST(IndexScan, FindsTheSmallestAndLargestIndexOfEitherWidthAtAnyOffset) {
  const uint16_t narrow[] = {7, 0xFFFF, 3, 9, 2};
  const uint32_t wide[] = {0x12345, 8, 0xFFFFFFFF, 0x10000, 5};
  struct Case {
    const char* name;
    const void* indices;
    uint32_t count;
    uint32_t width;
    uint32_t smallest;
    uint32_t largest;
  } cases[] = {
      {"16-bit, 0xFFFF read unsigned", narrow, 5, 2, 2, 0xFFFF},
      {"16-bit, the first two", narrow, 2, 2, 7, 0xFFFF},
      {"16-bit, one", narrow + 2, 1, 2, 3, 3},
      {"32-bit, past 16 bits", wide, 2, 4, 8, 0x12345},
      {"32-bit, all", wide, 5, 4, 5, 0xFFFFFFFF},
      {"none", wide, 0, 4, 0, 0},
  };
  for (const Case& c : cases) {
    // Also from an odd address: an index list inside a byte array need not be aligned.
    std::array<uint8_t, 32> bytes{};
    std::memcpy(bytes.data() + 1, c.indices, size_t{c.count} * c.width);
    for (const void* at : {c.indices, static_cast<const void*>(bytes.data() + 1)}) {
      uint32_t smallest = 1;
      uint32_t largest = 1;
      platform::gfx::ScanIndices(at, c.count, c.width, &smallest, &largest);
      EXPECT_EQ(smallest, c.smallest) << c.name;
      EXPECT_EQ(largest, c.largest) << c.name;
    }
  }
}

TEST_F(GfxPipelineInput, BuffersAreFilledOnAnotherThreadAndDrawnOnTheOwner) {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  HRESULT created = E_FAIL;
  std::thread loader([&] {
    created = device_->CreateVertexBuffer(8 * sizeof(Vertex), 0, kFvf, D3DPOOL_DEFAULT,
                                          buffer.put(), nullptr);
    if (FAILED(created)) return;
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    FillQuads(static_cast<Vertex*>(data), kGreen, kGreen);
    buffer->Unlock();
  });
  loader.join();
  ASSERT_EQ(created, D3D_OK);
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex)), D3D_OK);
  DrawAndRead([&] { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kGreen, kBlack));

  // A later lock of part of the buffer reaches the next draw.
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(sizeof(Vertex), sizeof(Vertex), &data, 0), D3D_OK);
  static_cast<Vertex*>(data)->color = kRed;  // vertex 1, the first triangle's second
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);  // odd start
  // Vertex 1 leads the triangle drawn from it.
  EXPECT_EQ(DrawAndRead([&] {
              ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 1), D3D_OK);
            }, 6, 8),
            kRed);

  D3DVERTEXBUFFER_DESC desc{};
  ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Size, 8 * sizeof(Vertex));
  EXPECT_EQ(desc.FVF, kFvf);
  EXPECT_EQ(buffer->Lock(8 * sizeof(Vertex), 4, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
}

// The drawing thread keeps what it learnt of a buffer (its index range, its upload) without a
// lock; a write made on another thread before the draw must still be seen: new indices drawn
// and checked again, new vertices uploaded, and a range scanned while a lock is held not kept.
TEST_F(GfxPipelineInput, BuffersRewrittenOnAnotherThreadAreDrawnAndCheckedAnew) {
  ComPtr<IDirect3DVertexBuffer9> vertices = QuadBuffer(kRed, kGreen);
  ComPtr<IDirect3DIndexBuffer9> indices = Indices<uint16_t>({0, 1, 2, 2, 1, 3});
  ASSERT_EQ(device_->SetFVF(kFvf), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, vertices.get(), 0, sizeof(Vertex)), D3D_OK);
  ASSERT_EQ(device_->SetIndices(indices.get()), D3D_OK);
  auto draw = [&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2); };
  auto onAnotherThread = [](auto work) { std::thread(work).join(); };
  auto writeIndices = [&](std::array<uint16_t, 6> values) {
    onAnotherThread([&] {
      void* data = nullptr;
      if (FAILED(indices->Lock(0, 0, &data, 0))) return;
      std::memcpy(data, values.data(), sizeof values);
      indices->Unlock();
    });
  };
  DrawAndRead([&] { ASSERT_EQ(draw(), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kRed, kBlack));

  writeIndices({4, 5, 6, 6, 5, 7});
  DrawAndRead([&] { ASSERT_EQ(draw(), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kGreen));

  onAnotherThread([&] {
    void* data = nullptr;
    if (FAILED(vertices->Lock(0, 0, &data, 0))) return;
    FillQuads(static_cast<Vertex*>(data), kGreen, kRed);
    vertices->Unlock();
  });
  DrawAndRead([&] { ASSERT_EQ(draw(), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kBlack, kRed));

  writeIndices({4, 5, 9, 9, 5, 7});
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(draw(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  // Scanned while another thread holds a lock, then written and unlocked there.
  writeIndices({0, 1, 2, 2, 1, 3});
  std::mutex step;
  std::condition_variable turned;
  int stage = 0;
  std::thread writer([&] {
    uint16_t* data = nullptr;
    if (FAILED(indices->Lock(0, 0, reinterpret_cast<void**>(&data), 0))) data = nullptr;
    std::unique_lock<std::mutex> lock(step);
    stage = 1;
    turned.notify_all();
    turned.wait(lock, [&] { return stage == 2; });
    if (data) {
      data[2] = 9;
      indices->Unlock();
    }
  });
  {
    std::unique_lock<std::mutex> lock(step);
    turned.wait(lock, [&] { return stage == 1; });
  }
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(draw(), D3D_OK);
  {
    std::lock_guard<std::mutex> lock(step);
    stage = 2;
  }
  turned.notify_all();
  writer.join();
  EXPECT_EQ(draw(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(GfxPipelineInput, BufferCreationRefusesWhatDirect3DRefuses) {
  ComPtr<IDirect3DVertexBuffer9> vb;
  ComPtr<IDirect3DIndexBuffer9> ib;
  EXPECT_EQ(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, vb.put(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, vb.put(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexBuffer(10, 0, kFvf, D3DPOOL_DEFAULT, vb.put(), nullptr),
            D3DERR_INVALIDCALL);  // smaller than one vertex
  EXPECT_EQ(device_->CreateVertexBuffer(0xFFFFFFFF, 0, 0, D3DPOOL_DEFAULT, vb.put(), nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_D16, D3DPOOL_DEFAULT, ib.put(), nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_SYSTEMMEM, ib.put(),
                                       nullptr),
            D3D_OK);
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_EQ(ib->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
  EXPECT_EQ(desc.Size, 64u);
}

// Positions in stream 0, colours in stream 1, as meshes bring them; every usage the meshes use
// is accepted.
TEST_F(GfxPipelineInput, DeclarationsReadElementsFromSeveralStreams) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, declaration.put()), D3D_OK);
  uint32_t count = 0;
  ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 3u);

  ComPtr<IDirect3DVertexBuffer9> positions;
  ComPtr<IDirect3DVertexBuffer9> colors;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * 16, 0, 0, D3DPOOL_DEFAULT, positions.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(4 * 4, 0, 0, D3DPOOL_DEFAULT, colors.put(), nullptr),
            D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(positions->Lock(0, 0, &data, 0), D3D_OK);
  const float xyzw[16] = {-0.5f, -0.5f, 0.5f, 1, 15.5f, -0.5f, 0.5f, 1,
                          -0.5f, 15.5f, 0.5f, 1, 15.5f, 15.5f, 0.5f, 1};
  std::memcpy(data, xyzw, sizeof xyzw);
  ASSERT_EQ(positions->Unlock(), D3D_OK);
  ASSERT_EQ(colors->Lock(0, 0, &data, 0), D3D_OK);
  const D3DCOLOR four[4] = {kGreen, kGreen, kGreen, kGreen};
  std::memcpy(data, four, sizeof four);
  ASSERT_EQ(colors->Unlock(), D3D_OK);

  ASSERT_EQ(device_->SetVertexDeclaration(declaration.get()), D3D_OK);
  uint32_t fvf = 1;
  ASSERT_EQ(device_->GetFVF(&fvf), D3D_OK);
  EXPECT_EQ(fvf, 0u);
  ASSERT_EQ(device_->SetStreamSource(0, positions.get(), 0, 16), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(1, colors.get(), 0, 4), D3D_OK);
  DrawAndRead([&] { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK); });
  EXPECT_EQ(Halves(), std::make_pair(kGreen, kGreen));
  // The user-pointer draws read stream 0 only.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, xyzw, 16), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  const D3DVERTEXELEMENT9 meshElements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
      {0, 28, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
      {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
      {0, 44, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
      {0, 56, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BINORMAL, 0},
      {0, 68, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
      {0, 72, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  ASSERT_EQ(device_->CreateVertexDeclaration(meshElements, declaration.put()), D3D_OK);
  const D3DVERTEXELEMENT9 bad[] = {{0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  EXPECT_EQ(device_->CreateVertexDeclaration(bad, declaration.put()), D3DERR_INVALIDCALL);
}

}  // namespace
