/*
 * Reads one dotted section of a figure at a time into the figure's entry, chosen by its letter.
 * Attach-point names and shadow indices are appended to what the entry holds, while accessory
 * slots, trail ends and faces replace it. Accessory slots or trail ends that come out unset clear
 * their field, but a face value that is not a filled array leaves the earlier faces in place.
 */
#include "puppet/table/figure_sections.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vlib/tree/value_cursor.h"

namespace velkor::puppet {
namespace {

using entry_t = implement_t::table_entry_t;
using face_table_t = implement_t::face_table_t;

// Marks an unset index. Cast to a signed 32-bit integer it becomes -1.
constexpr std::uint32_t no_index = 0xFFFFFFFFu;

// An array appends the text of each value that has one; a single value is appended as it reads.
void append_texts(const packed_node_t& value, std::vector<velkor::string_t>& names) {
  if (const auto* items = value.array()) {
    // An item without text leaves no gap, so the names after it move down one place; indices into
    // this list count the kept names, not the items of the array.
    for (const packed_node_t& item : *items) {
      const auto text = scalar_text(item);
      if (text.ok) names.push_back(text.value);
    }
    return;
  }
  names.push_back(scalar_text(value).value);
}

void read_shadows(const packed_node_t& value, entry_t& entry) {
  if (const auto* items = value.array()) {
    for (const packed_node_t& item : *items) {
      const auto index = item.as_uint();
      if (index.ok) entry.shadows.push_back(index.value);
    }
    return;
  }
  entry.shadows.push_back(value.as_uint().value);
}

// Only the unset run at the end goes; one in the middle stays so that later values keep their
// positions. {5, unset, 7, unset} becomes {5, unset, 7}.
void drop_trailing_unset(std::vector<std::uint32_t>& indices) {
  while (!indices.empty() && indices.back() == no_index) indices.pop_back();
}

void read_accessories(const packed_node_t& value, entry_t& entry) {
  std::vector<std::uint32_t> slots;
  if (const auto* items = value.array()) {
    // An item that does not convert is stored as unset instead of being skipped, because the
    // position in the list carries meaning.
    for (const packed_node_t& item : *items) slots.push_back(item.as_uint_or(no_index));
    drop_trailing_unset(slots);
  } else {
    const auto slot = value.as_uint();
    if (slot.ok && slot.value != no_index) slots.push_back(slot.value);
  }
  // A null pointer is the form for no accessories, so a list stored here holds at least one set
  // slot.
  if (slots.empty()) {
    entry.accessories.reset();
  } else {
    entry.accessories = std::make_unique<std::vector<std::uint32_t>>(std::move(slots));
  }
}

void read_locus_default(const packed_node_t& value, entry_t& entry) {
  const auto* items = value.array();
  value_cursor_t cursor(items);
  std::vector<std::uint32_t> ends;
  ends.push_back(cursor.read_uint(no_index));
  ends.push_back(cursor.read_uint(no_index));
  drop_trailing_unset(ends);
  // A missing second end is trimmed away, leaving fewer than two values, and the trail is cleared:
  // [3] reads as {3, unset}, shrinks to {3} and is dropped.
  if (ends.size() < 2) {
    entry.locus.reset();
    return;
  }
  // A record that already exists is reused, so a section with just the two ends changes those and
  // keeps the texture fields as they were.
  if (!entry.locus) entry.locus = std::make_unique<implement_t::locus_default_t>();
  entry.locus->first_end = static_cast<std::int32_t>(ends[0]);
  entry.locus->second_end = static_cast<std::int32_t>(ends[1]);
  if (items == nullptr || items->size() < 3) return;
  entry.locus->texture = cursor.read_string_only();
  entry.locus->texture_mode = static_cast<std::int32_t>(cursor.read_uint(0));
  entry.locus->unused_real = cursor.read_float(1.0f);
}

// Each key frame [duration, image, image ...] with a positive duration adds one frame per image.
std::unique_ptr<implement_t::face_animation_t> read_face_animation(const packed_node_t::array_t& items) {
  auto animation = std::make_unique<implement_t::face_animation_t>();
  // The first two items are used unchecked here; the caller has to make sure that there are at
  // least two.
  append_texts(items[0], animation->images);
  if (const auto* key_frames = items[1].array()) {
    for (const packed_node_t& key_frame : *key_frames) {
      const auto* values = key_frame.array();
      if (values == nullptr || values->size() < 2) continue;
      value_cursor_t cursor(values);
      const double duration = cursor.read_double(0.0);
      // Written as a negation so that NaN is refused along with zero and negative durations.
      if (!(duration > 0.0)) continue;
      while (const packed_node_t* image = cursor.next()) {
        const auto index = image->as_uint();
        // Each image gets the full duration, not a share of it: [0.1, 0, 1] adds two frames of 0.1
        // seconds. An image that does not convert still adds its frame, with index -1, so the
        // timing of the animation holds.
        animation->frames.push_back({duration, index.ok ? static_cast<std::int32_t>(index.value) : -1});
      }
    }
  }
  // Without frames there is nothing to play, and the null result makes the caller leave the slot
  // empty.
  if (animation->frames.empty()) return nullptr;
  return animation;
}

face_table_t::slot_t read_face_slot(const packed_node_t& value) {
  if (const auto* items = value.array()) {
    if (items->size() < 2) return {};
    auto animation = read_face_animation(*items);
    if (!animation) return {};
    return animation;
  }
  if (value.type() == packed_null) return {};
  const auto image = scalar_text(value);
  if (!image.ok || image.value.empty()) return {};
  return image.value;
}

void read_faces(const packed_node_t& value, entry_t& entry) {
  const auto* items = value.array();
  if (items == nullptr || items->empty()) return;
  auto faces = std::make_unique<face_table_t>();
  faces->material = scalar_text((*items)[0]).value;
  // Every item after the material adds a slot, even an empty one, so a face's slot number is its
  // place in the array minus one.
  for (std::size_t i = 1; i < items->size(); ++i) faces->slots.push_back(read_face_slot((*items)[i]));
  entry.faces = std::move(faces);
}

}  // namespace

void read_figure_section(char letter, const packed_node_t& value, implement_t::table_entry_t& entry) {
  switch (letter) {
    case 'a':
      read_accessories(value, entry);
      break;
    case 'f':
      read_faces(value, entry);
      break;
    case 'l':
      append_texts(value, entry.locaters);
      break;
    case 'r':
      read_locus_default(value, entry);
      break;
    case 's':
      read_shadows(value, entry);
      break;
    default:
      break;
  }
}

}  // namespace velkor::puppet
