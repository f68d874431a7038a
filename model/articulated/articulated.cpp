/*
 * Builds an animated figure from a project file, finds its animations by name and evaluates the
 * pose of the current one. Create turns the path into its canonical form and hands out a figure
 * only after Load has obtained the project from the shared cache. The lookups read that project
 * without checking it, so they depend on a successful Load, and they return pointers into its
 * packs, not copies.
 */
#include "model/articulated/articulated.h"

#include <new>

#include "model/articulated/articulated_paths.h"
#include "model/articulated/project_cache.h"
#include "vlib/log.h"
#include "vlib/text/cp932_lead_byte.h"

namespace articulated {

namespace {

constexpr const char* kCreateName = "articulated::CArticulated::Create";

// The first ':' of the name, never the trail byte of a double-byte character.
size_t FirstColon(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    // Steps over the lead byte and the byte after it. A name that ends in a lead byte simply ends
    // the loop.
    if (IsCp932LeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    if (name[i] == ':') return i;
  }
  return std::string::npos;
}

const SsAnimation* AnimationOf(const SsAnimePack& pack, const std::string& normalized_name) {
  const auto found = pack.animations.find(normalized_name);
  return found == pack.animations.end() ? nullptr : found->second;
}

}  // namespace

std::shared_ptr<CArticulated> CArticulated::Create(const char* path) {
  if (!path || !*path) {
    LogPrintf("%s: error: %s", kCreateName, "path is null.");
    return nullptr;
  }
  std::shared_ptr<CArticulated> figure;
  try {
    const std::string canonical = shared::CanonicalPath(path);
    figure = std::make_shared<CArticulated>(Key{});
    if (!figure->Load(canonical)) return nullptr;
  } catch (const std::bad_alloc&) {
    LogPrintf("%s: error: %s \"%s\"", kCreateName, "bad alloc.", path);
    return nullptr;
  }
  return figure;
}

bool CArticulated::Load(const std::string& canonical_path) {
  project_ = shared::GetProject(canonical_path);
  if (!project_) return false;
  // Starts on the first animation of the first pack that has one. If every pack is empty, loading
  // still succeeds and EvaluatePose does nothing.
  for (const std::unique_ptr<SsAnimePack>& pack : project_->packs) {
    if (!pack->animeList.empty()) {
      current_ = {pack.get(), &pack->animeList.front()};
      break;
    }
  }
  restartPending_ = true;
  return true;
}

SAnimeRef CArticulated::FindPackAnimation(const std::string& pack_name, const std::string& animation_name) const {
  const auto pack = project_->packsByName.find(shared::NormalizeName(pack_name));
  if (pack == project_->packsByName.end()) return {};
  // A known pack with an unknown animation gives a set pack and a null animation, so callers must
  // test the animation.
  return {pack->second, AnimationOf(*pack->second, shared::NormalizeName(animation_name))};
}

// A name with a colon, such as "a:b", is looked up only as pack and animation, with no fallback. A
// plain name is tried in the current pack, then as the name of a pack holding exactly one
// animation, then in the other packs in project order.
SAnimeRef CArticulated::FindAnimation(const std::string& name) const {
  if (const size_t colon = FirstColon(name); colon != std::string::npos)
    return FindPackAnimation(name.substr(0, colon), name.substr(colon + 1));
  const std::string normalized = shared::NormalizeName(name);
  if (current_.pack) {
    if (const SsAnimation* animation = AnimationOf(*current_.pack, normalized)) return {current_.pack, animation};
  }
  if (const auto pack = project_->packsByName.find(normalized); pack != project_->packsByName.end()) {
    if (pack->second->animeList.size() == 1) return {pack->second, &pack->second->animeList.front()};
  }
  for (const std::unique_ptr<SsAnimePack>& pack : project_->packs) {
    if (pack.get() == current_.pack) continue;
    if (const SsAnimation* animation = AnimationOf(*pack, normalized)) return {pack.get(), animation};
  }
  return {};
}

void CArticulated::EvaluatePose() {
  if (current_.pack && current_.animation)
    pose_.EvaluatePose(*current_.pack, *current_.animation, currentFrame_, baseColor_);
}

}  // namespace articulated
