#pragma once
// The process-wide caches of articulated projects and their textures. Each project is loaded
// once and shared by every figure that holds it; the caches keep only weak references, so a
// project goes with its last figure and its textures with the last project that names them.
#include <memory>
#include <string>

#include "model/articulated/ss_project.h"

namespace articulated::shared {

// `path` is canonical (CanonicalPath). Empty on failure, after a log line; the next ask loads
// again.
std::shared_ptr<const SsProject> GetProject(const std::string& path);

// Drops the entries whose referent is gone from both caches.
void PurgeCaches();

// Project entries held now (live or not).
size_t ProjectCacheEntries();

}  // namespace articulated::shared
