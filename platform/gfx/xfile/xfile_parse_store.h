#pragma once
// What the X-file objects keep while a parse cache is open on their thread (xfile_parse_cache.h).
// Keys are the registered templates' history and, for documents, the file's bytes.
#include <memory>
#include <string>

#include "platform/gfx/xfile/xfile_document.h"

namespace platform::xfile {

bool ParseCacheOpen();
std::shared_ptr<const XTemplateSet> FindKeptTemplates(const std::string& key);
void KeepTemplates(const std::string& key, std::shared_ptr<const XTemplateSet> templates);
std::shared_ptr<const XDocument> FindKeptDocument(const std::string& key);
void KeepDocument(std::string key, std::shared_ptr<const XDocument> document);

}  // namespace platform::xfile
