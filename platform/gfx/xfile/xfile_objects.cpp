// The reference-counted objects over a parsed document: each holds the document alive.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/gfx/xfile/xfile_document.h"
#include "platform/gfx/xfile/xfile_parse_store.h"

namespace platform::xfile {
namespace {

// node_ is a bare pointer into the document; it stays valid because document_ shares ownership of
// the document, whose nodes vector owns every node. Drop that share and a caller still holding a
// child would read freed memory.
class FileData final : public ID3DXFileData {
 public:
  FileData(std::shared_ptr<const XDocument> document, const XDataNode* node, bool reference)
      : document_(std::move(document)), node_(node), reference_(reference) {}

  HRESULT GetType(GUID* type) override {
    if (!type) return E_POINTER;
    *type = node_->type;
    return S_OK;
  }
  // Works in two calls: with a null name it reports the bytes needed, terminator included, and
  // with a buffer it copies them. A name "Body" needs 5, so a buffer of 4 gets E_INVALIDARG with
  // *size left as it was. An unnamed object needs 1.
  HRESULT GetName(char* name, size_t* size) override {
    if (!size) return E_POINTER;
    const size_t needed = node_->name.size() + 1;
    if (!name) {
      *size = needed;
      return S_OK;
    }
    if (*size < needed) return E_INVALIDARG;
    std::memcpy(name, node_->name.c_str(), needed);
    *size = needed;
    return S_OK;
  }
  // Hands out the node's own bytes without a copy, which is why Unlock has nothing to release. The
  // pointer is good for as long as something holds the document.
  HRESULT Lock(size_t* size, const void** data) override {
    if (!size || !data) return E_POINTER;
    *size = node_->data.size();
    *data = node_->data.data();
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }
  HRESULT GetChildren(size_t* count) override {
    if (!count) return E_POINTER;
    *count = node_->children.size();
    return S_OK;
  }
  // Makes a new wrapper on each call. For a reference, entry.node is already the object referred
  // to, so the child shows that object's name, data and children, and only IsReference tells the
  // two apart.
  HRESULT GetChild(size_t index, ID3DXFileData** child) override {
    if (!child) return E_POINTER;
    *child = nullptr;
    if (index >= node_->children.size()) return D3DXFERR_NOMOREOBJECTS;
    const auto& entry = node_->children[index];
    *child = new FileData(document_, entry.node, entry.reference);
    return S_OK;
  }
  bool IsReference() override { return reference_; }

 private:
  std::shared_ptr<const XDocument> document_;
  const XDataNode* node_;
  bool reference_;
};

class FileEnumObject final : public ID3DXFileEnumObject {
 public:
  explicit FileEnumObject(std::shared_ptr<const XDocument> document) : document_(std::move(document)) {}

  HRESULT GetChildren(size_t* count) override {
    if (!count) return E_POINTER;
    *count = document_->topLevel.size();
    return S_OK;
  }
  // The parser puts only objects written out in the file at the top level, hence the fixed false
  // for the reference flag.
  HRESULT GetChild(size_t index, ID3DXFileData** child) override {
    if (!child) return E_POINTER;
    *child = nullptr;
    if (index >= document_->topLevel.size()) return D3DXFERR_NOMOREOBJECTS;
    *child = new FileData(document_, document_->topLevel[index], false);
    return S_OK;
  }

 private:
  std::shared_ptr<const XDocument> document_;
};

// The templates registered so far, as the history of the texts that registered them: the set
// follows from it, so it keys what a parse cache keeps for this object.
class XFileObject final : public ID3DXFile {
 public:
  HRESULT RegisterTemplates(const void* data, size_t size) override {
    if (!data) return E_POINTER;
    std::string history = history_;
    // The length goes in front of each text so that different splits give different keys: "ab"
    // then "c" does not match "a" then "bc".
    AppendSized(history, data, size);
    if (std::shared_ptr<const XTemplateSet> kept = FindKeptTemplates(history)) {
      templates_ = std::move(kept);
      history_ = std::move(history);
      return S_OK;
    }
    // Parsing extends a copy, so a text that fails leaves both the set and the history unchanged,
    // and sets already shared with the cache are not altered.
    auto extended = std::make_shared<XTemplateSet>(*templates_);
    // Data objects in a template text must still parse, but they are dropped here.
    XDocument ignored;
    const HRESULT hr = ParseInto(D3DXF_FILELOADMEMORY{data, size, "(templates)"}, *extended, ignored);
    if (FAILED(hr)) return hr;
    templates_ = std::move(extended);
    history_ = std::move(history);
    KeepTemplates(history_, templates_);
    return S_OK;
  }
  HRESULT CreateEnumObject(const void* source, D3DXF_FILELOADOPTIONS options,
                           ID3DXFileEnumObject** enumObject) override {
    if (!source || !enumObject) return E_POINTER;
    *enumObject = nullptr;
    if (options != D3DXF_FILELOAD_FROMMEMORY) return E_NOTIMPL;
    const auto& memory = *static_cast<const D3DXF_FILELOADMEMORY*>(source);
    if (!memory.lpMemory && memory.dSize != 0) return E_POINTER;
    std::string key;
    if (ParseCacheOpen()) {
      // The history is sized and the file's bytes come last, so the boundary between them is
      // fixed. The size prefix also makes the key non-empty even with no templates registered,
      // which the test before KeepDocument relies on.
      AppendSized(key, history_.data(), history_.size());
      key.append(static_cast<const char*>(memory.lpMemory), memory.dSize);
      if (std::shared_ptr<const XDocument> kept = FindKeptDocument(key)) {
        *enumObject = new FileEnumObject(std::move(kept));
        return S_OK;
      }
    }
    // Templates a file declares serve that file only.
    XTemplateSet ownTemplates = *templates_;
    auto document = std::make_shared<XDocument>();
    const HRESULT hr = ParseInto(memory, ownTemplates, *document);
    if (FAILED(hr)) return hr;
    if (!key.empty()) KeepDocument(std::move(key), document);
    *enumObject = new FileEnumObject(std::move(document));
    return S_OK;
  }

 private:
  static void AppendSized(std::string& to, const void* data, size_t size) {
    to.append(reinterpret_cast<const char*>(&size), sizeof size);
    to.append(static_cast<const char*>(data), size);
  }
  // Turns the parser's two ways of failing, a false result and a thrown bad_alloc, into an
  // HRESULT. The message goes to stderr only; the caller gets just the code.
  static HRESULT ParseInto(const D3DXF_FILELOADMEMORY& memory, XTemplateSet& templates, XDocument& document) {
    std::string error;
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(memory.lpMemory), memory.dSize);
    HRESULT result = D3DXFERR_BADFILE;
    try {
      if (ParseXFile(bytes, templates, document, error)) return S_OK;
    } catch (const std::bad_alloc&) {
      document = XDocument{};
      error = "out of memory reading " + std::to_string(memory.dSize) + " bytes";
      result = E_OUTOFMEMORY;
    }
    std::fprintf(stderr, "X file %s: %s\n", memory.name ? memory.name : "(memory)", error.c_str());
    return result;
  }

  // Starts as an empty set, not null, so RegisterTemplates and CreateEnumObject can copy it
  // unchecked.
  std::shared_ptr<const XTemplateSet> templates_ = std::make_shared<const XTemplateSet>();
  std::string history_;
};

}  // namespace
}  // namespace platform::xfile

// The new object knows no templates: until some are registered, a file can hold only objects of
// templates it declares itself.
HRESULT D3DXFileCreate(ID3DXFile** file) {
  if (!file) return E_POINTER;
  *file = new platform::xfile::XFileObject();
  return S_OK;
}
