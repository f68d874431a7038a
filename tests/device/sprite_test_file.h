/*
 * Builds a sprite animation file as a byte string from plain fields that a test fills in. Bytes
 * writes the header counts, textures, anchor lists, cells, optional transforms, animation records
 * and scripts in that order, and the signature's fourth character decides which of these parts
 * appear and in what form. It notes where each section begins in a Layout, so a test can later
 * overwrite chosen bytes in place with Set16 or Set32. The Put helpers append and the Set helpers
 * overwrite, both low byte first whatever the host's byte order.
 */
#pragma once
// Tiny sprite animation files built in memory, in any of the eight versions, with the helpers
// the sprite tests use to damage them.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace sprite_test {

struct Cell {
  uint16_t texture = 0;
  uint16_t frame = 0;
  int16_t left = 0, top = 0, width = 0, height = 0, x = 0, y = 0;
};

struct Transform {
  int16_t frame = 0;
  uint16_t ordinal = 0;
  float angle[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
};

struct Animation {
  std::string name;
  std::string script;
};

struct File {
  std::string signature = "SPA4";
  std::vector<std::pair<std::string, int32_t>> textures;  // name, blend
  // Counted form: the words as they are; fixed form: exactly two words per list.
  std::vector<std::vector<uint32_t>> anchors;
  std::vector<Cell> cells;
  std::vector<Transform> transforms;  // version 5 only
  std::vector<Animation> animations;

  // These three tests read the fourth character, so a signature must have at least four.
  bool Indexed() const { return signature[3] == '5'; }
  bool HasAnchors() const { return signature[3] != '2' && signature[3] != '0'; }
  bool FixedAnchors() const { return signature[3] == '3'; }

  // Offsets the layout put the sections at (the section table's values for version 5).
  struct Layout {
    // An offset of 0 in transforms means the section was not written. Anchors equals cells when no
    // anchor words were written.
    uint32_t textures = 0, anchors = 0, cells = 0, transforms = 0, animations = 0, scripts = 0;
  };

  std::string Bytes(Layout* layoutOut = nullptr) const {
    std::string out = signature.substr(0, 4);
    Put16(out, static_cast<uint16_t>(textures.size()));
    Put16(out, static_cast<uint16_t>(cells.size()));
    // The count goes in even for versions whose anchor lists are skipped below.
    Put16(out, static_cast<uint16_t>(anchors.size()));
    Put16(out, static_cast<uint16_t>(animations.size()));
    // Room for the six table offsets, which are known only once the sections are written. With it,
    // textures start at 36 instead of 12.
    if (Indexed()) out.append(24, '\0');
    Layout layout;
    layout.textures = Size(out);
    for (const auto& [name, blend] : textures) {
      std::string field = name;
      // Pads or cuts to 252 bytes, so a record is 256 with its blend. A name of 252 bytes or more
      // leaves no closing zero.
      field.resize(252, '\0');
      out += field;
      Put32(out, static_cast<uint32_t>(blend));
    }
    layout.anchors = Size(out);
    if (HasAnchors()) {
      for (const auto& list : anchors) {
        if (!FixedAnchors()) Put32(out, static_cast<uint32_t>(list.size()));
        for (uint32_t word : list) Put32(out, word);
      }
    }
    layout.cells = Size(out);
    for (const Cell& c : cells) {
      for (uint16_t v : {c.texture, c.frame, static_cast<uint16_t>(c.left),
                         static_cast<uint16_t>(c.top), static_cast<uint16_t>(c.width),
                         static_cast<uint16_t>(c.height), static_cast<uint16_t>(c.x),
                         static_cast<uint16_t>(c.y)}) {
        Put16(out, v);
      }
    }
    if (Indexed() && !transforms.empty()) {
      layout.transforms = Size(out);
      Put32(out, static_cast<uint32_t>(transforms.size()));
      for (const Transform& t : transforms) {
        Put16(out, static_cast<uint16_t>(t.frame));
        Put16(out, t.ordinal);
        for (float f : t.angle) PutFloat(out, f);
        for (float f : t.scale) PutFloat(out, f);
      }
    }
    layout.animations = Size(out);
    // An animation record is 32 + 2 + 2 = 36 bytes, so two animations at offset 100 put the
    // scripts at 172.
    layout.scripts = layout.animations + 36 * static_cast<uint32_t>(animations.size());
    uint32_t scriptAt = layout.scripts;
    for (const Animation& a : animations) {
      std::string field = a.name;
      field.resize(32, '\0');
      out += field;
      // Script offset and length are kept in 16 bits, so a test file has to stay below 64 KiB for
      // them to hold.
      Put16(out, static_cast<uint16_t>(scriptAt));
      Put16(out, static_cast<uint16_t>(a.script.size()));
      scriptAt += static_cast<uint32_t>(a.script.size());
    }
    for (const Animation& a : animations) out += a.script;
    if (Indexed()) {
      const uint32_t table[6] = {24, layout.textures, layout.anchors, layout.cells,
                                 layout.transforms, layout.animations};
      // Fills the reserved bytes 12 to 35, one offset every four bytes.
      for (int i = 0; i < 6; ++i) Set32(out, 12 + 4 * i, table[i]);
    }
    if (layoutOut) *layoutOut = layout;
    return out;
  }

  static uint32_t Size(const std::string& s) { return static_cast<uint32_t>(s.size()); }
  static void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  static void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v));
    Put16(s, static_cast<uint16_t>(v >> 16));
  }
  static void PutFloat(std::string& s, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(s, v);
  }
  // Overwrites without growing the string, so both bytes must already exist.
  static void Set16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
  }
  static void Set32(std::string& s, size_t at, uint32_t v) {
    Set16(s, at, static_cast<uint16_t>(v));
    Set16(s, at + 2, static_cast<uint16_t>(v >> 16));
  }
};

// Packs x into the low half and y into the high half: Point(-1, 2) gives 0x0002FFFF. Without the
// 16-bit casts a negative x would spread its sign over y.
inline uint32_t Point(int16_t x, int16_t y) {
  return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

}  // namespace sprite_test
