/*
 * Keeps parsed template sets and documents in thread-local maps from the moment the outermost
 * XFileParseCache on a thread opens until it closes. With no cache open the find functions return
 * null and the keep functions do nothing, so callers can use them unconditionally. Both maps draw
 * on one byte budget through Reserve, and entries are dropped only all together.
 */
#include "platform/gfx/xfile/xfile_parse_cache.h"

#include <unordered_map>

#include "platform/gfx/xfile/xfile_parse_store.h"

namespace platform::xfile {
namespace {

struct KeptParses {
  std::unordered_map<std::string, std::shared_ptr<const XTemplateSet>> templates;
  std::unordered_map<std::string, std::shared_ptr<const XDocument>> documents;
  size_t keptBytes = 0;
  size_t shared = 0;
};

// One per thread: the stage loads on its own thread while loader threads read other files.
thread_local int openCaches = 0;
thread_local std::unique_ptr<KeptParses> kept;

// Room for `bytes` more; false once the limit would be passed.
bool Reserve(size_t bytes) {
  // keptBytes never passes the limit, so this subtraction cannot wrap, whereas adding a huge
  // `bytes` to keptBytes could.
  if (bytes > XFileParseCache::kKeptBytesLimit - kept->keptBytes) return false;
  kept->keptBytes += bytes;
  return true;
}

size_t DocumentBytes(const XDocument& document) {
  size_t bytes = 0;
  for (const std::unique_ptr<XDataNode>& node : document.nodes)
    bytes += sizeof(XDataNode) + node->name.size() + node->data.size() + node->children.size() * sizeof(XDataNode::Child);
  return bytes;
}

}  // namespace

// The count is per thread, so a cache must be destroyed on the thread that made it.
XFileParseCache::XFileParseCache() {
  if (openCaches++ == 0) kept = std::make_unique<KeptParses>();
}

XFileParseCache::~XFileParseCache() {
  // Documents already handed out survive this, since their holders share ownership.
  if (--openCaches == 0) kept.reset();
}

size_t XFileParseCache::DocumentsKept() { return kept ? kept->documents.size() : 0; }

size_t XFileParseCache::DocumentsShared() { return kept ? kept->shared : 0; }

bool ParseCacheOpen() { return kept != nullptr; }

std::shared_ptr<const XTemplateSet> FindKeptTemplates(const std::string& key) {
  if (!kept) return nullptr;
  const auto found = kept->templates.find(key);
  return found == kept->templates.end() ? nullptr : found->second;
}

void KeepTemplates(const std::string& key, std::shared_ptr<const XTemplateSet> templates) {
  if (!kept || !Reserve(key.size())) return;
  kept->templates.emplace(key, std::move(templates));
}

std::shared_ptr<const XDocument> FindKeptDocument(const std::string& key) {
  if (!kept) return nullptr;
  const auto found = kept->documents.find(key);
  if (found == kept->documents.end()) return nullptr;
  ++kept->shared;
  return found->second;
}

void KeepDocument(std::string key, std::shared_ptr<const XDocument> document) {
  if (!kept || !Reserve(key.size() + DocumentBytes(*document))) return;
  kept->documents.emplace(std::move(key), std::move(document));
}

}  // namespace platform::xfile
