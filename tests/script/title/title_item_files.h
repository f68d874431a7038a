/*
 * Turns plain structs into the packed records that the title loaders read, 252 bytes for an item
 * and 48 for a track. Each record starts as zeros, fields are copied to fixed offsets in the
 * host's byte order, and the records are joined with no header or count. The defaults describe one
 * 10 by 10 cell, with "*" for no text, so a test sets only what it checks.
 */
#pragma once
// Title item and track files built in memory, field by field.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace title_test {

struct ItemRecord {
  int32_t id = 0;
  std::string images[3] = {"normal", "*", "*"};
  int32_t layer = 0, look = 0, columns = 1, rows = 1, cell_limit = 1, order = 1;
  int32_t width = 10, height = 10, step_x = 0, step_y = 0, x = 0, y = 0;
  int32_t source[3][2] = {};
  std::string script = "*";
  std::string label = "*";
  int32_t left_result = -1, right_result = -1, flag_filter = -1, page_filter = 0;
};

struct Track {
  int32_t id = 0, state_mask = 1;
  float delay = 0.0f, duration = 0.0f, elapsed = 0.0f;
  int32_t kind = 0, curve = 1, reverse = 0;
  float p[4] = {};
};

inline void Put(std::string& out, size_t offset, const void* value, size_t size) {
  std::memcpy(out.data() + offset, value, size);
}

// Longer text is cut and shorter text leaves the zeros behind it. Text that fills the field gets
// no terminator.
inline void PutText(std::string& out, size_t offset, const std::string& text, size_t field) {
  std::memcpy(out.data() + offset, text.data(), text.size() < field ? text.size() : field);
}

inline std::string ItemFile(const std::vector<ItemRecord>& records) {
  std::string out;
  for (const ItemRecord& r : records) {
    std::string b(252, '\0');
    Put(b, 0, &r.id, 4);
    for (int k = 0; k < 3; ++k) PutText(b, 4 + 32 * k, r.images[k], 32);
    // Twelve numbers from 100 end at 148, where the 24 bytes of sources begin.
    const int32_t numbers[] = {r.layer, r.look, r.columns, r.rows, r.cell_limit, r.order, r.width,
                               r.height, r.step_x, r.step_y, r.x, r.y};
    Put(b, 100, numbers, sizeof numbers);
    Put(b, 148, r.source, sizeof r.source);
    PutText(b, 172, r.script, 32);
    PutText(b, 204, r.label, 32);
    const int32_t tail[] = {r.left_result, r.right_result, r.flag_filter, r.page_filter};
    Put(b, 236, tail, sizeof tail);
    out += b;
  }
  return out;
}

inline std::string AnimFile(const std::vector<Track>& tracks) {
  std::string out;
  for (const Track& t : tracks) {
    std::string b(48, '\0');
    Put(b, 0, &t.id, 4);
    Put(b, 4, &t.state_mask, 4);
    Put(b, 8, &t.delay, 4);
    Put(b, 12, &t.duration, 4);
    Put(b, 16, &t.elapsed, 4);
    Put(b, 20, &t.kind, 4);
    Put(b, 24, &t.curve, 4);
    Put(b, 28, &t.reverse, 4);
    Put(b, 32, t.p, 16);
    out += b;
  }
  return out;
}

}  // namespace title_test
