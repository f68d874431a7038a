/*
 * Answers drawing settings through replaceable links, with built-in values (scale 1.0, mipmapping
 * on, own shader flag) for links left empty.
 */
#include "device/graphics/graphic_settings.h"

#include <utility>

namespace velkor::graphic {
namespace {

int ownShaderUse = 1;

settings_links_t& Links() {
  static settings_links_t links;
  return links;
}

}  // namespace

void set_settings_links(settings_links_t links) { Links() = std::move(links); }

double content_scale() {
  const settings_links_t& links = Links();
  return links.content_scale ? links.content_scale() : 1.0;
}

bool mipmap_enabled() {
  const settings_links_t& links = Links();
  return links.mipmap ? links.mipmap() : true;
}

// Callers write through the reference, so a linked int must outlive its use.
int& shader_use_flag() {
  int* flag = Links().shader_use;
  return flag != nullptr ? *flag : ownShaderUse;
}

}  // namespace velkor::graphic
