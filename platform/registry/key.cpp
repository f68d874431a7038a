/*
 * Provides registry-style keys and values on top of a settings document. A Key stores just its
 * normalised path and an open flag, never a pointer into the document, so each operation looks its
 * sections up again inside the function it passes to read_settings() or change_settings(). Paths
 * and names are compared in folded form. Several sections can stand for the same key and several
 * lines for the same value; the last line counts, and writing or deleting cleans up the others.
 */
#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/registry/registry.h"
#include "platform/registry/settings_store.h"

namespace platform::registry {
namespace {

// The empty path is the root and exists without a section. A key also exists when only a deeper
// one is listed: "a\b\c" makes "a\b" exist, but "a\bc" does not, because a backslash must follow
// the matched part.
bool key_exists(const SettingsDocument& document, const std::wstring& folded_path) {
  if (folded_path.empty()) return true;
  for (const SettingsSection& section : document.sections) {
    if (!section.addressable) continue;
    const std::wstring folded = fold_key_path(section.path);
    if (folded == folded_path) return true;
    if (folded.size() > folded_path.size() && folded.compare(0, folded_path.size(), folded_path) == 0 &&
        folded[folded_path.size()] == L'\\')
      return true;
  }
  return false;
}

// The path passed in must already be folded; only the section's side is folded here. The same
// holds for the name in same_name().
bool same_key(const SettingsSection& section, const std::wstring& folded_path) {
  return section.addressable && fold_key_path(section.path) == folded_path;
}

bool same_name(const SettingsEntry& entry, const std::string& folded_name) {
  return entry.has_name && fold_value_name(entry.name) == folded_name;
}

// The last entry of the key that carries the name (later lines win, as when the file is read
// from top to bottom).
const SettingsEntry* find_value(const SettingsDocument& document, const std::wstring& folded_path,
                                const std::string& folded_name) {
  // Points into the document, so it may be used only within the function that received the
  // document.
  const SettingsEntry* found = nullptr;
  for (const SettingsSection& section : document.sections) {
    if (!same_key(section, folded_path)) continue;
    for (const SettingsEntry& entry : section.entries)
      if (same_name(entry, folded_name)) found = &entry;
  }
  return found;
}

uint32_t open_key(Root root, std::wstring_view path, Key& key, std::wstring& normalised) {
  // Closed before any check, so a failed open() or create() leaves the key closed even if it was
  // open before.
  key.close();
  if (root != kCurrentUser) return kErrorInvalidHandle;
  normalised = normalise_key_path(path);
  // An empty conversion of a path that is not empty means it cannot be expressed in UTF-8. The
  // root path is left out of the test because its conversion is rightly empty.
  if (!normalised.empty() && platform::codepage::wide_to_utf8(normalised).empty()) return kErrorInvalidParameter;
  return kErrorSuccess;
}

}  // namespace

uint32_t Key::open(Root root, std::wstring_view path, Key& key) {
  std::wstring normalised;
  if (const uint32_t error = open_key(root, path, key, normalised)) return error;
  const std::wstring folded = fold_key_path(normalised);
  const uint32_t result = read_settings([&](const SettingsDocument& document) {
    return key_exists(document, folded) ? kErrorSuccess : kErrorFileNotFound;
  });
  if (result != kErrorSuccess) return result;
  // Set only after success, so an open key has a path that was found or created.
  key.path_ = normalised;
  key.open_ = true;
  return kErrorSuccess;
}

uint32_t Key::create(Root root, std::wstring_view path, Key& key) {
  std::wstring normalised;
  if (const uint32_t error = open_key(root, path, key, normalised)) return error;
  const std::wstring folded = fold_key_path(normalised);
  const uint32_t result = change_settings([&](SettingsDocument& document, bool& changed) {
    // An existing key is left as it is, changed included. That also covers a key implied by a
    // deeper section, which gets no section of its own.
    if (key_exists(document, folded)) return kErrorSuccess;
    SettingsSection section;
    section.path = normalised;
    document.sections.push_back(std::move(section));
    changed = true;
    return kErrorSuccess;
  });
  if (result != kErrorSuccess) return result;
  key.path_ = normalised;
  key.open_ = true;
  return kErrorSuccess;
}

// With data null this only asks for the type and size. Type and size may each be null, but a
// buffer without a size is refused.
uint32_t Key::query_value(std::string_view name, uint32_t* type, void* data, uint32_t* size) const {
  if (!open_) return kErrorInvalidHandle;
  if (data && !size) return kErrorInvalidParameter;
  const std::wstring folded_path = fold_key_path(path_);
  const std::string folded_name = fold_value_name(name);
  return read_settings([&](const SettingsDocument& document) {
    if (!key_exists(document, folded_path)) return kErrorFileNotFound;  // deleted meanwhile
    const SettingsEntry* entry = find_value(document, folded_path, folded_name);
    if (!entry) return kErrorFileNotFound;
    // A damaged last line is reported as such; an earlier intact line of the same name is not used
    // in its place.
    if (entry->damaged) return kErrorRegistryCorrupt;
    const auto needed = static_cast<uint32_t>(entry->data.size());
    if (type) *type = entry->type;
    if (!size) return kErrorSuccess;
    // Nothing is copied in part: a 12-byte value and an 8-byte buffer give kErrorMoreData with
    // *size set to 12. The type has been stored by then.
    if (data && *size < needed) {
      *size = needed;
      return kErrorMoreData;
    }
    if (data && needed) std::memcpy(data, entry->data.data(), needed);
    *size = needed;
    return kErrorSuccess;
  });
}

uint32_t Key::set_value(std::string_view name, uint32_t type, const void* data, uint32_t size) {
  if (!open_) return kErrorInvalidHandle;
  if (!data && size) return kErrorInvalidParameter;
  const std::wstring folded_path = fold_key_path(path_);
  const std::string folded_name = fold_value_name(name);
  SettingsEntry value;
  value.name = std::string(name);
  value.has_name = true;
  value.type = type;
  if (size) value.data.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  return change_settings([&](SettingsDocument& document, bool& changed) {
    // Set without comparing, so storing an identical value also counts as a change.
    changed = true;
    // The value takes the place of its last line; other lines of the same name go.
    SettingsEntry* last = nullptr;
    for (SettingsSection& section : document.sections)
      if (same_key(section, folded_path))
        for (SettingsEntry& entry : section.entries)
          if (same_name(entry, folded_name)) last = &entry;
    // Writing over the last line keeps its position. Lines a=1, b=2, a=3 with a set to 4 end as
    // b=2, a=4.
    if (last) {
      *last = value;
    } else {
      SettingsSection* home = nullptr;
      for (SettingsSection& section : document.sections)
        if (!home && same_key(section, folded_path)) home = &section;
      if (!home) {
        // An open key may have no section, being the root, implied by a deeper key, or removed
        // since it was opened. Writing a value then creates the section.
        document.sections.push_back(SettingsSection{path_, true, {}, {}});
        home = &document.sections.back();
      }
      home->entries.push_back(value);
      // Taken after the insertion, since growing the container can move its entries.
      last = &home->entries.back();
    }
    for (SettingsSection& section : document.sections) {
      if (!same_key(section, folded_path)) continue;
      std::erase_if(section.entries, [&](const SettingsEntry& entry) {
        // The entry to keep is told apart by address because its name matches too. Each entry is
        // tested in its original place before being moved up, so the address is still right at
        // that moment.
        return &entry != last && same_name(entry, folded_name);
      });
    }
    return kErrorSuccess;
  });
}

uint32_t Key::delete_value(std::string_view name) {
  if (!open_) return kErrorInvalidHandle;
  const std::wstring folded_path = fold_key_path(path_);
  const std::string folded_name = fold_value_name(name);
  return change_settings([&](SettingsDocument& document, bool& changed) {
    for (SettingsSection& section : document.sections) {
      if (!same_key(section, folded_path)) continue;
      // Each line of the name goes, in each section of the key; if one stayed, find_value() would
      // bring back an older value.
      changed |= std::erase_if(section.entries,
                               [&](const SettingsEntry& entry) { return same_name(entry, folded_name); }) > 0;
    }
    // This relies on changed being false on entry, as it also tells whether a line was found.
    return changed ? kErrorSuccess : kErrorFileNotFound;
  });
}

}  // namespace platform::registry
