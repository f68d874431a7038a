/*
 * Keeps one set of links to settings owned elsewhere and reads them on each call, falling back to
 * built-in values where a link is empty.
 */
#include "device/graphics/drawing/graphic_settings.h"

#include <utility>

#include "vlib/links_record.h"
namespace velkor::graphic {
namespace {

int ownShaderUse = 1;

// A function-local static, so the links are constructed by the first use, even from another file's
// static initialisation.
settings_links_t& Links() {
  static settings_links_t links;
  return links;
}

}  // namespace

void set_settings_links(settings_links_t links) {
  links_record::Installer install("graphic::settings_links_t");
  // The defaults given here repeat the accessors' fallbacks (1.0, true, 1 and 1), so change both
  // together. default_filter keeps its first answer, so a content scale linked after that call
  // does not alter it.
  install("content_scale", Links().content_scale, links.content_scale, std::function<double()>([] { return 1.0; }));
  install("mipmap", Links().mipmap, links.mipmap, std::function<bool()>([] { return true; }));
  install.Pointer("shader_use", Links().shader_use, links.shader_use);
  install("texture_filter_min", Links().texture_filter_min, links.texture_filter_min,
          std::function<int()>([] { return 1; }));
  install("texture_filter_mag", Links().texture_filter_mag, links.texture_filter_mag,
          std::function<int()>([] { return 1; }));
}
static_assert(sizeof(settings_links_t) == 4 * sizeof(std::function<void()>) + sizeof(int*),
              "every member is installed above");

double content_scale() {
  const settings_links_t& links = Links();
  return links.content_scale ? links.content_scale() : 1.0;
}

bool mipmap_enabled() {
  const settings_links_t& links = Links();
  return links.mipmap ? links.mipmap() : true;
}

// Callers write through the reference. Fetch it again after set_settings_links, since an older one
// still refers to the previous variable.
int& shader_use_flag() {
  int* flag = Links().shader_use;
  return flag != nullptr ? *flag : ownShaderUse;
}

int texture_filter_min() {
  const settings_links_t& links = Links();
  return links.texture_filter_min ? links.texture_filter_min() : 1;
}

int texture_filter_mag() {
  const settings_links_t& links = Links();
  return links.texture_filter_mag ? links.texture_filter_mag() : 1;
}

}  // namespace velkor::graphic
