#pragma once
// The user's graphics settings that field drawing reads. They live with the application shell;
// start-up hands the field layer a way to read each of them.
#include <functional>

namespace velkor::field {

struct render_settings_links_t {
  std::function<int()> field_reduce;   // "FieldReduce": 0 full, 1 half, 2 quarter size
  std::function<int()> reflect_level;  // "ReflectLevel"
  std::function<bool()> bump_enable;   // "BumpEnable"
  std::function<bool()> shader_enable; // "ShaderEnable"
  std::function<bool()> glare_enable;  // "GlareEnable"
  std::function<bool()> shadow_enable; // "ShadowEnable"
  std::function<bool()> pixel_shader2;  // the device draws pixel shader 2.0 and "ShaderEnable"
  std::function<bool()> vertex_shader2;
};

// Replaces the links; a link left empty reads the setting's default (FieldReduce 0,
// ReflectLevel 1, every switch on).
void set_render_settings_links(render_settings_links_t links);

int field_reduce();
int reflect_level();
bool bump_enable();
bool shader_enable();
bool glare_enable();
bool shadow_enable();
// Without a link: from the device's capabilities (and "ShaderEnable" for pixel shaders).
bool can_use_pixel_shader2();
bool can_use_vertex_shader2();

// 2^"FieldReduce" as a texture divisor, at least 1.
unsigned field_reduce_divisor();

}  // namespace velkor::field
