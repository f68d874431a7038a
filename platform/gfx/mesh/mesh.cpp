/*
 * Keeps a mesh's vertices, indices and face attributes in memory and draws its subsets from device
 * buffers filled from that memory. Creation checks counts, sizes and layout before a mesh is made,
 * and the methods rely on those checks. A lock hands out the memory itself, and one that may write
 * marks the data stale; the next draw then sends the bytes again and, after index or table
 * changes, checks that each range's indices stay within its vertex span. Layouts without an FVF
 * draw through declarations that meshes share in one list guarded by a mutex.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include "platform/gfx/mesh/mesh_vertices.h"
#include "platform/gfx/resources/vertex_format.h"

namespace gfx_mesh {
namespace {

// Copies one element between layouts: float elements are widened or narrowed (missing
// components 0), other types copied only between equal types.
void CopyElement(const uint8_t* from, uint8_t fromType, uint8_t* to, uint8_t toType) {
  const uint32_t toSize = platform::gfx::DescribeDeclType(toType).size;
  // Equal types are copied byte for byte, so packed colours and integers stay exact. When the
  // types differ and either is not a float type, `to` is left as it was, which in a fresh clone
  // means zero.
  if (fromType == toType) {
    std::memcpy(to, from, toSize);
  } else if (fromType <= D3DDECLTYPE_FLOAT4 && toType <= D3DDECLTYPE_FLOAT4) {
    // The float types are the lowest type values, so the comparison above picks out just those.
    // FLOAT2 to FLOAT3 clears 12 bytes and copies 8, leaving z at 0; FLOAT3 to FLOAT2 copies 8 and
    // drops z.
    const uint32_t fromSize = platform::gfx::DescribeDeclType(fromType).size;
    std::memset(to, 0, toSize);
    std::memcpy(to, from, std::min(fromSize, toSize));
  }
}

// The device's vertex declarations the meshes draw with, one for each layout a device is given:
// meshes of one layout drawn one after another then set the same declaration, which the device
// passes by. A declaration stays while a mesh of its layout uses it; the meshes hold the device.
class SharedDeclarations {
 public:
  static SharedDeclarations& Instance() {
    // Never destroyed: meshes released during the statics' destruction still give theirs back.
    static SharedDeclarations* shared = new SharedDeclarations;
    return *shared;
  }

  // Finds the declaration of this device and layout, or makes and lists it. Each success counts
  // one user and must be paired with one Release; a failure lists nothing.
  HRESULT Use(IDirect3DDevice9Ex* device, const D3DVERTEXELEMENT9* elements,
              ComPtr<IDirect3DVertexDeclaration9>* declaration) {
    // The end marker is counted too. Sizes are compared before the bytes, so the memcmp stays
    // inside both arrays.
    const uint32_t length = D3DXGetDeclLength(elements) + 1;
    std::lock_guard guard(lock_);
    for (Entry& entry : entries_) {
      if (entry.device == device && entry.elements.size() == length &&
          std::memcmp(entry.elements.data(), elements, length * sizeof *elements) == 0) {
        ++entry.users;
        *declaration = entry.declaration;
        return D3D_OK;
      }
    }
    ComPtr<IDirect3DVertexDeclaration9> made;
    // Made while the lock is held, so two threads with the same new layout cannot both add an
    // entry.
    const HRESULT hr = device->CreateVertexDeclaration(elements, made.put());
    if (FAILED(hr)) return hr;
    entries_.push_back(Entry{device, std::vector<D3DVERTEXELEMENT9>(elements, elements + length), made, 1});
    *declaration = std::move(made);
    return D3D_OK;
  }

  void Release(IDirect3DVertexDeclaration9* declaration) {
    // Declared outside the locked block so that the list's last reference is dropped after the
    // mutex is free; the device's own release code then never runs under the lock.
    ComPtr<IDirect3DVertexDeclaration9> last;
    {
      std::lock_guard guard(lock_);
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].declaration.get() != declaration) continue;
        if (--entries_[i].users == 0) {
          last = std::move(entries_[i].declaration);
          entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
  }

 private:
  struct Entry {
    // Not a counted reference. It stays valid because every user is a mesh that holds the device,
    // and the entry goes with its last user.
    IDirect3DDevice9Ex* device;
    std::vector<D3DVERTEXELEMENT9> elements;  // with the end marker
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    size_t users;
  };
  std::mutex lock_;
  std::vector<Entry> entries_;
};

class Mesh final : public ID3DXMesh {
 public:
  // Members are initialized in the order they are declared, and IndexSize() reads `options_`, so
  // `options_` must stay declared before `indexData_`. All data starts as zeros: two faces with
  // 16-bit indices get 12 zero bytes and attribute 0.
  Mesh(uint32_t faces, uint32_t vertices, uint32_t options, const D3DVERTEXELEMENT9* declaration,
       uint32_t stride, IDirect3DDevice9Ex* device)
      : faces_(faces),
        vertices_(vertices),
        options_(options),
        stride_(stride),
        device_(ComPtr<IDirect3DDevice9Ex>::Share(device)),
        vertexData_(size_t{vertices} * stride),
        indexData_(size_t{faces} * 3 * IndexSize()),
        attributes_(faces, 0) {
    const uint32_t length = D3DXGetDeclLength(declaration);
    std::copy(declaration, declaration + length, declaration_);
    declaration_[length] = D3DDECL_END();
    // An `fvf_` of 0 makes BindVertexInput use a declaration instead.
    if (FAILED(D3DXFVFFromDeclarator(declaration_, &fvf_))) fvf_ = 0;
  }

  // Draws every range that carries the id. The table must exist before the ranges are checked,
  // since `rangeInside_` is matched to `table_` by position.
  HRESULT DrawSubset(uint32_t attribId) override {
    if (!device_) return D3DERR_INVALIDCALL;
    // The table is empty when the attributes were never locked for writing, or after
    // SetAttributeTable with size 0. It is then derived from the attributes.
    if (table_.empty()) RebuildAttributeTable();
    HRESULT hr = BindVertexInput();
    if (FAILED(hr)) return hr;
    hr = RefreshDeviceBuffers();
    if (FAILED(hr)) return hr;
    if (Due(rangesStale_)) CheckRanges();
    bool bound = false;
    for (size_t i = 0; i < table_.size(); ++i) {
      const D3DXATTRIBUTERANGE& range = table_[i];
      if (range.AttribId != attribId || range.FaceCount == 0) continue;
      // A range whose faces use vertices outside its span ends the draw with an error; matching
      // ranges before it have already been drawn.
      if (!rangeInside_[i]) return D3DERR_INVALIDCALL;
      // The buffers are bound at the first matching range only, so an id without faces binds none
      // and still succeeds.
      if (!bound) {
        hr = device_->SetStreamSource(0, vertexBuffer_.get(), 0, stride_);
        if (SUCCEEDED(hr)) hr = device_->SetIndices(indexBuffer_.get());
        if (FAILED(hr)) return hr;
        bound = true;
      }
      // Indices count from the start of the vertex buffer, so the base vertex is 0 and the span
      // only tells which vertices are used. A range starting at face 4 begins at index 12.
      hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                         range.FaceStart * 3, range.FaceCount);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  uint32_t GetNumFaces() override { return faces_; }
  uint32_t GetNumVertices() override { return vertices_; }
  uint32_t GetFVF() override { return fvf_; }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(declaration_, declaration_ + D3DXGetDeclLength(declaration_) + 1, declaration);
    return D3D_OK;
  }
  uint32_t GetNumBytesPerVertex() override { return stride_; }
  uint32_t GetOptions() override { return options_; }
  HRESULT GetDevice(IDirect3DDevice9Ex** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_.get();
    // The caller owns this reference. A mesh without a device gives null and still succeeds.
    if (*device) (*device)->AddRef();
    return D3D_OK;
  }

  HRESULT CloneMeshFVF(uint32_t options, uint32_t fvf, IDirect3DDevice9Ex* device,
                       ID3DXMesh** clone) override {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return CloneMesh(options, declaration, device, clone);
  }

  HRESULT CloneMesh(uint32_t options, const D3DVERTEXELEMENT9* declaration,
                    IDirect3DDevice9Ex* device, ID3DXMesh** clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    *clone = nullptr;
    // Narrow indices cannot hold a vertex number past 0xFFFF.
    if (!(options & D3DXMESH_32BIT) && vertices_ > 0x10000) return D3DERR_INVALIDCALL;
    ComPtr<ID3DXMesh> made;
    HRESULT hr = D3DXCreateMesh(faces_, vertices_, options, declaration, device, made.put());
    if (FAILED(hr)) return hr;
    // D3DXCreateMesh makes only this class, so the cast is sound; it must change if another mesh
    // class is ever returned there.
    auto* copy = static_cast<Mesh*>(made.get());
    CopyVerticesInto(*copy);
    // Index by index, since the clone may have the other index width.
    for (size_t i = 0; i < size_t{faces_} * 3; ++i) copy->SetIndex(i, Index(i));
    copy->attributes_ = attributes_;
    copy->table_ = table_;
    copy->rangesStale_ = true;
    *clone = made.get();
    (*clone)->AddRef();
    return D3D_OK;
  }

  HRESULT LockVertexBuffer(uint32_t flags, void** data) override {
    if (data && !(flags & D3DLOCK_READONLY)) verticesStale_ = true;
    return Lock(vertexData_.data(), &vertexLocks_, data);
  }
  HRESULT UnlockVertexBuffer() override { return Unlock(&vertexLocks_); }
  HRESULT LockIndexBuffer(uint32_t flags, void** data) override {
    // New indices can leave the span of a range, so the ranges are checked again too. The table
    // itself is not rebuilt here.
    if (data && !(flags & D3DLOCK_READONLY)) {
      indicesStale_ = true;
      rangesStale_ = true;
    }
    return Lock(indexData_.data(), &indexLocks_, data);
  }
  HRESULT UnlockIndexBuffer() override { return Unlock(&indexLocks_); }
  HRESULT LockAttributeBuffer(uint32_t flags, uint32_t** data) override {
    if (data && !(flags & D3DLOCK_READONLY)) attributesWritten_ = true;
    void* raw = nullptr;
    const HRESULT hr = Lock(attributes_.data(), &attributeLocks_, &raw);
    if (data) *data = static_cast<uint32_t*>(raw);
    return hr;
  }
  HRESULT UnlockAttributeBuffer() override {
    const HRESULT hr = Unlock(&attributeLocks_);
    // Locks may nest: the table is rebuilt at the last unlock, if any of the locks could write.
    // This replaces a table given by SetAttributeTable, and the vertex spans come from the current
    // indices, so write the indices first.
    if (SUCCEEDED(hr) && attributeLocks_ == 0 && attributesWritten_) {
      attributesWritten_ = false;
      RebuildAttributeTable();
    }
    return hr;
  }

  // `table` must have room for all ranges; the size passed in is not read. Ask for the size first
  // with a null `table`.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, uint32_t* size) override {
    if (!table && !size) return D3DERR_INVALIDCALL;
    if (size) *size = static_cast<uint32_t>(table_.size());
    if (table) std::copy(table_.begin(), table_.end(), table);
    return D3D_OK;
  }

  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, uint32_t size) override {
    if (size && !table) return D3DERR_INVALIDCALL;
    for (uint32_t i = 0; i < size; ++i) {
      const D3DXATTRIBUTERANGE& range = table[i];
      // Added in 64 bits, as a start of 0xFFFFFFFF and a count of 1 would wrap to 0 and pass. All
      // ranges are checked before any is stored, so a refusal keeps the old table.
      if (uint64_t{range.FaceStart} + range.FaceCount > faces_ ||
          uint64_t{range.VertexStart} + range.VertexCount > vertices_)
        return D3DERR_INVALIDCALL;
    }
    table_.assign(table, table + size);
    rangesStale_ = true;
    return D3D_OK;
  }

  HRESULT OptimizeInplace(uint32_t flags, const uint32_t*, uint32_t* adjacencyOut,
                          uint32_t* faceRemap, ID3DXBuffer** vertexRemap) override {
    if (flags != D3DXMESHOPT_ATTRSORT || adjacencyOut || vertexRemap) return E_NOTIMPL;
    std::vector<uint32_t> order(faces_);
    std::iota(order.begin(), order.end(), 0u);
    // `order` holds the old face for each new one. Attributes {1, 0, 1} give {1, 0, 2}: face 1
    // moves to the front, and faces 0 and 2 keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<uint32_t> indices(size_t{faces_} * 3);
    // The old indices are copied out first, because the faces are rewritten in place and a later
    // face may need one already overwritten.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = Index(i);
    std::vector<uint32_t> attributes(faces_);
    for (uint32_t face = 0; face < faces_; ++face) {
      for (int corner = 0; corner < 3; ++corner)
        SetIndex(size_t{face} * 3 + corner, indices[size_t{order[face]} * 3 + corner]);
      attributes[face] = attributes_[order[face]];
    }
    attributes_ = std::move(attributes);
    indicesStale_ = true;
    if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
    RebuildAttributeTable();
    return D3D_OK;
  }

  HRESULT GenerateAdjacency(float epsilon, uint32_t* adjacency) override;

 private:
  // Gives back this mesh's share. The body runs before the members are destroyed, so the device is
  // still held while the list's entry goes.
  ~Mesh() override {
    if (deviceDeclaration_) SharedDeclarations::Instance().Release(deviceDeclaration_.get());
  }

  uint32_t IndexSize() const { return (options_ & D3DXMESH_32BIT) ? 4 : 2; }
  uint32_t Index(size_t i) const {
    if (options_ & D3DXMESH_32BIT) {
      uint32_t value;
      std::memcpy(&value, indexData_.data() + i * 4, 4);
      return value;
    }
    uint16_t value;
    std::memcpy(&value, indexData_.data() + i * 2, 2);
    return value;
  }
  void SetIndex(size_t i, uint32_t value) {
    if (options_ & D3DXMESH_32BIT) {
      std::memcpy(indexData_.data() + i * 4, &value, 4);
    } else {
      // A valid vertex number fits, since meshes with 16-bit indices have at most 0x10000
      // vertices, the last being 0xFFFF.
      const uint16_t narrow = static_cast<uint16_t>(value);
      std::memcpy(indexData_.data() + i * 2, &narrow, 2);
    }
  }

  // Gives the whole storage and counts the lock. Locks do not exclude one another: a second one
  // gets the same pointer, and each needs its own unlock.
  static HRESULT Lock(void* storage, int* locks, void** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = storage;
    ++*locks;
    return D3D_OK;
  }
  static HRESULT Unlock(int* locks) {
    if (*locks == 0) return D3DERR_INVALIDCALL;
    --*locks;
    return D3D_OK;
  }

  void CopyVerticesInto(Mesh& copy) const {
    const uint32_t length = D3DXGetDeclLength(copy.declaration_);
    for (uint32_t e = 0; e < length; ++e) {
      const D3DVERTEXELEMENT9& to = copy.declaration_[e];
      const ElementSlot from = FindElement(declaration_, to.Usage, to.UsageIndex);
      // Elements the source lacks stay at the zeros the clone was made with. Only stream 0 is
      // stored in a mesh, as the stride covers that stream alone.
      if (!from || to.Stream != 0) continue;
      for (uint32_t v = 0; v < vertices_; ++v)
        CopyElement(vertexData_.data() + size_t{v} * stride_ + from.offset, from.type,
                    copy.vertexData_.data() + size_t{v} * copy.stride_ + to.Offset, to.Type);
    }
  }

  // Ranges of consecutive faces with one id; each range's vertex span covers what its faces use
  // (indices past the vertices are left out, so a draw never reaches them).
  void RebuildAttributeTable() {
    rangesStale_ = true;
    table_.clear();
    // Attributes {2, 2, 5, 2} give three ranges: id 2 from face 0 with 2 faces, id 5 from face 2,
    // and id 2 again from face 3. Unsorted ids can thus have several ranges, and DrawSubset draws
    // each.
    for (uint32_t face = 0; face < faces_; ++face) {
      if (table_.empty() || table_.back().AttribId != attributes_[face] ||
          table_.back().FaceStart + table_.back().FaceCount != face)
        table_.push_back(D3DXATTRIBUTERANGE{attributes_[face], face, 0, 0, 0});
      ++table_.back().FaceCount;
    }
    for (D3DXATTRIBUTERANGE& range : table_) {
      uint32_t low = UINT32_MAX, high = 0;
      for (size_t i = size_t{range.FaceStart} * 3;
           i < size_t{range.FaceStart + range.FaceCount} * 3; ++i) {
        const uint32_t index = Index(i);
        // Skipping the index keeps it out of the span, and CheckRanges then finds the range not
        // inside, so drawing it is refused.
        if (index >= vertices_) continue;
        low = std::min(low, index);
        high = std::max(high, index);
      }
      // Indices 4, 7 and 5 give start 4 and count 4. If no index was valid, `low` is still
      // UINT32_MAX and the span stays empty.
      if (low <= high) {
        range.VertexStart = low;
        range.VertexCount = high - low + 1;
      }
    }
  }

  // Whether each range's faces use only the vertices of its span: a draw reads no others.
  void CheckRanges() {
    // Needed even for tables built here, since indices can change afterwards, and a table set by
    // the caller may name any span within the mesh. It reads all indices of the ranges, so it runs
    // only when they are stale.
    rangeInside_.assign(table_.size(), 0);
    for (size_t r = 0; r < table_.size(); ++r) {
      const D3DXATTRIBUTERANGE& range = table_[r];
      const uint64_t end = uint64_t{range.VertexStart} + range.VertexCount;
      bool inside = true;
      for (size_t i = size_t{range.FaceStart} * 3; inside && i < size_t{range.FaceStart + range.FaceCount} * 3; ++i) {
        const uint32_t index = Index(i);
        inside = index >= range.VertexStart && index < end;
      }
      rangeInside_[r] = inside ? 1 : 0;
    }
  }

  // The device draws from buffers of its own, made at the first draw and written again only after
  // a lock that may have changed the mesh: a frame's draws send no vertices of unchanged meshes.
  HRESULT RefreshDeviceBuffers() {
    if (!vertexBuffer_) {
      const HRESULT hr = device_->CreateVertexBuffer(static_cast<uint32_t>(vertexData_.size()), D3DUSAGE_WRITEONLY, 0,
                                                     D3DPOOL_DEFAULT, vertexBuffer_.put(), nullptr);
      if (FAILED(hr)) return hr;
      // A new buffer has no contents yet, so it must be filled whatever the flag said before.
      verticesStale_ = true;
    }
    if (!indexBuffer_) {
      const D3DFORMAT format = (options_ & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
      const HRESULT hr = device_->CreateIndexBuffer(static_cast<uint32_t>(indexData_.size()), D3DUSAGE_WRITEONLY,
                                                    format, D3DPOOL_DEFAULT, indexBuffer_.put(), nullptr);
      if (FAILED(hr)) return hr;
      indicesStale_ = true;
    }
    // The flag is cleared before the copy, so a write lock taken meanwhile sets it again and the
    // next draw sends the bytes once more. A failed copy puts the flag back for another try.
    if (Due(verticesStale_)) {
      const HRESULT hr = CopyInto(vertexBuffer_.get(), vertexData_);
      if (FAILED(hr)) {
        verticesStale_ = true;
        return hr;
      }
    }
    if (Due(indicesStale_)) {
      const HRESULT hr = CopyInto(indexBuffer_.get(), indexData_);
      if (FAILED(hr)) {
        indicesStale_ = true;
        return hr;
      }
    }
    return D3D_OK;
  }

  template <class Buffer>
  static HRESULT CopyInto(Buffer* buffer, const std::vector<uint8_t>& bytes) {
    void* data = nullptr;
    // Offset and size 0 lock the entire buffer, which was made exactly as large as `bytes`; the
    // mesh's byte arrays keep their size for life.
    const HRESULT hr = buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(hr)) return hr;
    std::memcpy(data, bytes.data(), bytes.size());
    return buffer->Unlock();
  }

  HRESULT BindVertexInput() {
    if (fvf_) return device_->SetFVF(fvf_);
    // Asked for once and then kept: each Use counts a user, while the destructor gives back only
    // one.
    if (!deviceDeclaration_) {
      const HRESULT hr = SharedDeclarations::Instance().Use(device_.get(), declaration_, &deviceDeclaration_);
      if (FAILED(hr)) return hr;
    }
    return device_->SetVertexDeclaration(deviceDeclaration_.get());
  }

  uint32_t faces_;
  uint32_t vertices_;
  uint32_t options_;
  uint32_t stride_;
  uint32_t fvf_ = 0;
  D3DVERTEXELEMENT9 declaration_[MAX_FVF_DECL_SIZE];
  ComPtr<IDirect3DDevice9Ex> device_;
  ComPtr<IDirect3DVertexDeclaration9> deviceDeclaration_;
  std::vector<uint8_t> vertexData_;
  std::vector<uint8_t> indexData_;
  std::vector<uint32_t> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  // One entry for each range of `table_`, 1 when its indices stay within its span. It is current
  // only while `rangesStale_` is false.
  std::vector<uint8_t> rangeInside_;
  ComPtr<IDirect3DVertexBuffer9> vertexBuffer_;
  ComPtr<IDirect3DIndexBuffer9> indexBuffer_;
  // Looked at before every draw and seldom set: read first, so that a draw of an unchanged mesh
  // takes no locked exchange.
  static bool Due(std::atomic<bool>& stale) { return stale.load(std::memory_order_acquire) && stale.exchange(false); }
  // Set where the mesh's bytes may have been written (skinning writes them on its workers).
  std::atomic<bool> verticesStale_{true};
  std::atomic<bool> indicesStale_{true};
  std::atomic<bool> rangesStale_{true};
  int vertexLocks_ = 0;
  int indexLocks_ = 0;
  int attributeLocks_ = 0;
  bool attributesWritten_ = false;
};

HRESULT Mesh::GenerateAdjacency(float epsilon, uint32_t* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  if (epsilon != 0.0f) return E_NOTIMPL;
  const ElementSlot position = FindElement(declaration_, D3DDECLUSAGE_POSITION, 0);
  if (!position) return D3DERR_INVALIDCALL;
  std::vector<uint32_t> indices;
  // The indices are used below to look into `canonical` without another check, so a failed read
  // has to stop here.
  if (!ReadIndices(this, &indices)) return D3DERR_INVALIDCALL;

  // Vertices at one position become one: each gets the lowest index with its position.
  std::vector<uint32_t> order(vertices_);
  std::iota(order.begin(), order.end(), 0u);
  auto positionOf = [&](uint32_t v) {
    const D3DXVECTOR3 p = ReadVector3(vertexData_.data() + size_t{v} * stride_, position);
    return std::tuple<float, float, float>(p.x, p.y, p.z);
  };
  // `order` starts ascending and the sort is stable, so among vertices at one position the lowest
  // index comes first. With vertices 0 and 3 at the same point, 3 follows 0 and takes 0 as its
  // canonical index.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return positionOf(a) < positionOf(b); });
  std::vector<uint32_t> canonical(vertices_);
  for (size_t i = 0; i < order.size(); ++i)
    canonical[order[i]] = (i > 0 && positionOf(order[i]) == positionOf(order[i - 1]))
                              ? canonical[order[i - 1]]
                              : order[i];

  struct Edge {
    uint64_t key;
    uint32_t face;
    uint32_t side;
  };
  std::vector<Edge> edges;
  edges.reserve(indices.size());
  for (uint32_t face = 0; face < faces_; ++face) {
    for (uint32_t side = 0; side < 3; ++side) {
      uint32_t a = canonical[indices[size_t{face} * 3 + side]];
      uint32_t b = canonical[indices[size_t{face} * 3 + (side + 1) % 3]];
      // Neighbouring faces usually run along a shared edge in opposite directions. With the
      // smaller vertex first, 5-2 and 2-5 both get the key 2 << 32 | 5.
      if (a > b) std::swap(a, b);
      edges.push_back(Edge{uint64_t{a} << 32 | b, face, side});
    }
  }
  // Edges with one key become neighbours, and being stable the sort leaves them in face order.
  std::stable_sort(edges.begin(), edges.end(),
                   [](const Edge& x, const Edge& y) { return x.key < y.key; });
  std::fill(adjacency, adjacency + size_t{faces_} * 3, 0xFFFFFFFFu);
  for (size_t i = 0; i < edges.size();) {
    size_t end = i;
    while (end < edges.size() && edges[end].key == edges[i].key) ++end;
    // Each face takes the first other face along the edge.
    for (size_t j = i; j < end; ++j)
      for (size_t k = i; k < end; ++k)
        if (edges[k].face != edges[j].face) {
          // Where faces 1, 4 and 6 share an edge, face 1 gets 4, and faces 4 and 6 both get 1. An
          // edge used by a single face keeps 0xFFFFFFFF.
          adjacency[size_t{edges[j].face} * 3 + edges[j].side] = edges[k].face;
          break;
        }
    i = end;
  }
  return D3D_OK;
}

}  // namespace
}  // namespace gfx_mesh

HRESULT D3DXCreateMesh(uint32_t numFaces, uint32_t numVertices, uint32_t options,
                       const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9Ex* device,
                       ID3DXMesh** mesh) {
  if (!mesh || !declaration || numFaces == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (numFaces > kMaxMeshFaces || numVertices > kMaxMeshVertices) return E_OUTOFMEMORY;
  if (!(options & D3DXMESH_32BIT) && numVertices > 0x10000) return D3DERR_INVALIDCALL;
  const uint32_t length = D3DXGetDeclLength(declaration);
  // The constructor copies up to the end marker into a fixed array, so a declaration without one
  // in reach is refused.
  if (declaration[length].Stream != 0xFF) return D3DERR_INVALIDCALL;
  const platform::gfx::VertexInput input =
      platform::gfx::DescribeDeclaration({declaration, length});
  if (!input.valid || (!gfx_mesh::FindElement(declaration, D3DDECLUSAGE_POSITION, 0) &&
                       !gfx_mesh::FindElement(declaration, D3DDECLUSAGE_POSITIONT, 0)))
    return D3DERR_INVALIDCALL;
  const uint32_t stride = D3DXGetDeclVertexSize(declaration, 0);
  if (stride == 0) return D3DERR_INVALIDCALL;
  // In 64 bits, since 1 << 24 vertices of 256 bytes would wrap to 0 in 32. The limit also lets
  // RefreshDeviceBuffers narrow the size to 32 bits.
  if (uint64_t{numVertices} * stride > kMaxMeshBytes) return E_OUTOFMEMORY;
  *mesh = new gfx_mesh::Mesh(numFaces, numVertices, options, declaration, stride, device);
  return D3D_OK;
}

HRESULT D3DXCreateMeshFVF(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf,
                          IDirect3DDevice9Ex* device, ID3DXMesh** mesh) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
  if (FAILED(hr)) return hr;
  return D3DXCreateMesh(numFaces, numVertices, options, declaration, device, mesh);
}
