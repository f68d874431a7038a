/*
 * Loads a two-level tree of texts into one process-wide store and composes messages from it.
 * Lookups call load_bt_text first and then search the store, giving a shared empty text when
 * nothing matches. A message starts as a wide copy of a template with its markers removed; the
 * fill functions then replace placeholders in place and return the same message, so calls can be
 * chained, and a narrowing function ends the work. Wide conversions and scratch strings are kept
 * per thread to save repeated work.
 */
#include "battle_records/bt_text.h"

#include <array>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "platform/codepage/codepage.h"
#include "vlib/files/data_file.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/files/resource_names.h"

namespace {

using velkor::string_t;

constexpr const char* kSourceName = "battle\\btText";
constexpr std::size_t kFillCapacity = 4096;

struct text_store_t {
  std::map<int32_t, bt_text_group_t> groups;
  bool not_loaded = true;
};

text_store_t& store() {
  static text_store_t instance;
  return instance;
}

// Lookups return references, so a miss needs a text that outlives the call.
const string_t& empty_text() {
  static const string_t text;
  return text;
}

void warn(const char* message, const string_t* key = nullptr) {
  std::ostream& log = GetLogStream();
  log << kSourceName << '(' << -1 << "): warning: " << message;
  if (key != nullptr) log << *key;
  log << velkor::LOG::log_endl;
}

// atoi: optional sign, digits up to the first non-digit.
int32_t key_number(const string_t& key) { return static_cast<int32_t>(std::atoi(key.c_str())); }

// Equal texts of one load share one buffer.
class intern_pool_t {
 public:
  string_t intern(const string_t& text) { return *pool_.insert(text).first; }

 private:
  std::unordered_set<string_t> pool_;
};

// A node that has no string form becomes an empty text rather than being skipped, so the elements
// after it keep their index in a text array.
string_t scalar_text(const packed_node_t& node, intern_pool_t& pool) {
  const packed_result_t<string_t> text = node.as_string();
  return text.ok ? pool.intern(text.value) : string_t();
}

void load_group(bt_text_group_t& group, const packed_node_t::object_t& entries, intern_pool_t& pool) {
  for (const auto& [key, value] : entries) {
    const int32_t id = key_number(key);
    if (const packed_node_t::array_t* elements = value.array()) {
      if (elements->empty()) continue;
      // The first element also serves as the single text, which is where index 0 is looked up. An
      // array of "a" and "b" fills both maps; an array of "a" alone fills only texts, so its index
      // 1 reads as empty.
      group.texts[id] = scalar_text((*elements)[0], pool);
      if (elements->size() > 1) {
        std::vector<string_t> texts;
        texts.reserve(elements->size());
        for (const packed_node_t& element : *elements) texts.push_back(scalar_text(element, pool));
        group.text_arrays[id] = std::move(texts);
      }
      continue;
    }
    if (value.is_string()) {
      const packed_result_t<string_t> text = value.as_string();
      if (text.ok && !text.value.empty()) {
        group.texts[id] = pool.intern(text.value);
        continue;
      }
    }
    // An empty string ends up here as well, and nothing is stored for its id; an empty array is
    // skipped above without a warning.
    warn("btText unknown value type. ", &key);
  }
}

// Indexed by bt_tag_t, so the order here must follow that enum.
constexpr std::array<std::wstring_view, 8> kPlaceholders = {L"<unit>", L"<skill>", L"<item>", L"<item2>",
                                                            L"<trap>", L"<num>",  L"<str>",  L"<col>"};

// Room a message keeps beyond its template, so that its fills seldom grow it again.
constexpr std::size_t kFillRoom = 128;

// "<wText>" becomes "Text" (at least one character, up to the first '>').
void unwrap(std::wstring_view text, std::wstring& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == L'<' && at + 1 < text.size() && text[at + 1] == L'w') {
      const std::size_t close = text.find(L'>', at + 2);
      // Without a closing bracket nothing more can be unwrapped; the append after the loop copies
      // the rest as it is.
      if (close == std::wstring_view::npos) break;
      // A bare "<w>" holds no text, so it is copied through and left for drop_markers.
      if (close > at + 2) {
        out.append(text.substr(at + 2, close - at - 2));
        at = close + 1;
        continue;
      }
    }
    out.push_back(text[at++]);
  }
  out.append(text.substr(std::min(at, text.size())));
}

// Drops the display markers "<d>", "<s>", "<w>", "<i>", each with at most one character before
// its '>' ("<s1>").
void drop_markers(std::wstring_view text, std::wstring& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == L'<' && at + 2 < text.size()) {
      const wchar_t kind = text[at + 1];
      if (kind == L'd' || kind == L's' || kind == L'w' || kind == L'i') {
        if (text[at + 2] == L'>') {
          at += 3;
          continue;
        }
        // Looking no further than one character keeps the placeholders: "<skill>" and "<item>"
        // also begin with marker letters, but their bracket closes later.
        if (at + 3 < text.size() && text[at + 3] == L'>') {
          at += 4;
          continue;
        }
      }
    }
    out.push_back(text[at++]);
  }
}

// The wide forms of recently used narrow texts (the names and templates of a fight recur turn
// after turn), converted once each.
class wide_texts_t {
 public:
  // A miss overwrites the slots in turn, so the oldest conversion goes first even if it was used
  // lately. The returned reference keeps its content only until 64 further misses on this thread;
  // use it at once.
  const std::wstring& find(const string_t& text) {
    const std::string_view narrow = text.view();
    for (entry_t& entry : entries_) {
      if (entry.used && entry.narrow.view() == narrow) return entry.wide;
    }
    entry_t& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry.narrow = text;
    entry.used = true;
    entry.wide = velkor::to_wstring(text);
    return entry.wide;
  }

 private:
  struct entry_t {
    string_t narrow;
    bool used = false;
    std::wstring wide;
  };

  std::array<entry_t, 64> entries_;
  std::size_t next_ = 0;
};

wide_texts_t& wide_texts() {
  thread_local wide_texts_t texts;
  return texts;
}

const string_t& group1_name(int32_t id) { return get_bt_text(1, id); }

}  // namespace

// The mutex is not recursive and the text lookups take it through load_bt_text, so a thread that
// already holds it must not call them.
std::mutex& GetBtTextLock() {
  static std::mutex lock;
  return lock;
}

void load_bt_text() {
  std::lock_guard<std::mutex> guard(GetBtTextLock());
  text_store_t& texts = store();
  if (!texts.not_loaded) return;
  // Cleared before any of the returns below, so a missing file or a wrong root also counts as the
  // one try.
  texts.not_loaded = false;

  const char* path = GetResourcePathA(4, "btText");
  uint32_t size = 0;
  // The block is freed on each way out. The tree is declared after it and so is destroyed before
  // the bytes it was read from.
  std::unique_ptr<void, decltype(&std::free)> block(path != nullptr ? LoadWholeFile(path, &size, 0) : nullptr,
                                                    &std::free);
  if (!block) {
    warn("btText load error.");
    return;
  }
  const auto* first = static_cast<const std::uint8_t*>(block.get());
  const packed_node_t root = ReadDataTree(first, first + size, {"btText", false, false});
  const packed_node_t::object_t* groups = root.object();
  if (groups == nullptr) {
    warn("btText unknown root type.");
    return;
  }
  intern_pool_t pool;
  for (const auto& [key, value] : *groups) {
    const packed_node_t::object_t* entries = value.object();
    if (entries == nullptr) {
      warn("btText unknown group type.");
      continue;
    }
    // Keys that give the same number share one group, and a key that does not begin with a number
    // goes to group 0.
    load_group(texts.groups[key_number(key)], *entries, pool);
  }
}

void reset_bt_text() {
  std::lock_guard<std::mutex> guard(GetBtTextLock());
  store().groups.clear();
  store().not_loaded = true;
}

const string_t& get_bt_text(int32_t group, int32_t id) {
  load_bt_text();
  const auto& groups = store().groups;
  const auto found_group = groups.find(group);
  if (found_group == groups.end()) return empty_text();
  const auto found = found_group->second.texts.find(id);
  return found != found_group->second.texts.end() ? found->second : empty_text();
}

const string_t& get_bt_text_at(int32_t group, int32_t id, int32_t index) {
  if (index == 0) return get_bt_text(group, id);
  load_bt_text();
  const auto& groups = store().groups;
  const auto found_group = groups.find(group);
  if (found_group == groups.end()) return empty_text();
  const auto found = found_group->second.text_arrays.find(id);
  if (found == found_group->second.text_arrays.end()) return empty_text();
  // A negative index turns into a huge unsigned one and gives the empty text like an index past
  // the end.
  const uint32_t at = static_cast<uint32_t>(index);
  return at < found->second.size() ? found->second[at] : empty_text();
}

int32_t get_bt_text_count(int32_t group, int32_t id) {
  load_bt_text();
  const auto& groups = store().groups;
  const auto found_group = groups.find(group);
  if (found_group == groups.end()) return 0;
  const auto array = found_group->second.text_arrays.find(id);
  if (array != found_group->second.text_arrays.end()) return static_cast<int32_t>(array->second.size());
  return found_group->second.texts.count(id) != 0 ? 1 : 0;
}

// The map is the store's own, so a change made through it shows in later lookups.
std::map<int32_t, string_t>& get_bt_text_group(int32_t group) {
  load_bt_text();
  return store().groups[group].texts;
}

std::map<int32_t, std::vector<string_t>>& get_bt_text_arrays(int32_t group) {
  load_bt_text();
  return store().groups[group].text_arrays;
}

bt_message_t get_bt_message(int32_t id, int32_t index) {
  bt_message_t message;
  get_bt_message_into(message, id, index);
  return message;
}

void get_bt_message_into(bt_message_t& message, int32_t id, int32_t index) {
  thread_local std::wstring unwrapped;
  // Unwrapping must come before the markers are dropped: "<wA>" would otherwise match a marker
  // with one extra character and lose its text. "<wHit> <unit><s1>" becomes "Hit <unit><s1>" here
  // and "Hit <unit>" after drop_markers.
  unwrap(wide_texts().find(get_bt_text_at(2, id, index)), unwrapped);
  message.text.reserve(unwrapped.size() + kFillRoom);
  // A reused message must count its item fills anew, or its first item would look for "<item2>".
  message.item_fills = 0;
  drop_markers(unwrapped, message.text);
}

string_t to_narrow_text(const bt_message_t& message) {
  // Straight into a kept buffer; text the code page cannot take goes the long way, which
  // converts character by character.
  thread_local std::string narrow;
  if (message.text.empty()) return {};
  if (!platform::codepage::from_wide(message.text, platform::codepage::kAnsi, narrow))
    return velkor::string_cast_t<char, wchar_t>::convert(message.text);
  return string_t(narrow);
}

std::string_view to_narrow_view(const bt_message_t& message) {
  // Separate from the buffer in to_narrow_text, so calling that function leaves an earlier view
  // intact.
  thread_local std::string narrow;
  if (message.text.empty()) return {};
  if (!platform::codepage::from_wide(message.text, platform::codepage::kAnsi, narrow))
    narrow = velkor::string_cast_t<char, wchar_t>::convert(message.text).c_str();
  return narrow.c_str();
}

// An unknown kind leaves the message as it is. A null text counts as empty, so the placeholder is
// removed.
bt_message_t& fill_tag(bt_message_t& message, int kind, const wchar_t* text, const wchar_t* colour) {
  if (kind < 0 || kind >= 8) return message;
  thread_local std::wstring inserted;
  inserted.assign(text != nullptr ? text : L"");
  if (colour != nullptr) {
    // The text is wrapped, as in "[ffff40]Sword[]"; the size limit below applies only to such
    // coloured text and counts the wrapping.
    inserted.insert(0, colour);
    inserted.append(L"[]");
    // The composed text must fit the fill buffer; one that does not is left empty.
    if (inserted.size() >= kFillCapacity) inserted.clear();
  }
  // The count rises with each tag_item fill, even when the template lacks the placeholder. Passing
  // tag_item2 directly does not touch it.
  if (kind == tag_item) kind = message.item_fills++ == 0 ? tag_item : tag_item2;
  const std::wstring_view tag = kPlaceholders[kind];
  for (std::size_t at = message.text.find(tag); at != std::wstring::npos; at = message.text.find(tag, at)) {
    message.text.replace(at, tag.size(), inserted);
    // The search resumes behind the inserted text; a text containing its own placeholder would
    // otherwise be filled again without end.
    at += inserted.size();
  }
  return message;
}

bt_message_t& fill_tag_narrow(bt_message_t& message, int kind, const string_t& text, const wchar_t* colour) {
  return fill_tag(message, kind, wide_texts().find(text).c_str(), colour);
}

bt_message_t& fill_unit_text(bt_message_t& message, int32_t id, const wchar_t* colour) {
  return fill_tag_narrow(message, tag_unit, group1_name(id), colour);
}

bt_message_t& fill_race_name(bt_message_t& message, int32_t race) {
  // These three ids differ from the others only in colour.
  if (race == 10 || race == 20 || race == 30) return fill_tag_narrow(message, tag_unit, group1_name(race), L"[80ffff]");
  return fill_unit_text(message, race, L"[ff8000]");
}

bt_message_t& fill_id_name(bt_message_t& message, int32_t id) {
  const uint32_t typed = static_cast<uint32_t>(id);
  if (typed >= 0x13000000u) return message;
  // The top byte picks the placeholder and colour: 0x01000005 gives 0x01 and fills "<trap>", while
  // 0x02 to 0x08 fill an item. Other bytes, such as 0x09 or 0x11, change nothing, and a negative
  // id has already left above as a large unsigned number.
  switch (typed >> 24) {
    case 0x00:
      return fill_race_name(message, id);
    case 0x01:
      return fill_tag_narrow(message, tag_trap, group1_name(id), L"[40ff40]");
    case 0x10:
    case 0x12:
      return fill_tag_narrow(message, tag_skill, group1_name(id), L"[ff80ff]");
    default:
      if (typed >= 0x02000000u && typed <= 0x08FFFFFFu)
        return fill_tag_narrow(message, tag_item, group1_name(id), L"[ffff40]");
      return message;
  }
}

// The top byte is not looked at here, so the id's name fills "<skill>" whatever its range.
bt_message_t& fill_skill_name(bt_message_t& message, int32_t id) {
  return fill_tag_narrow(message, tag_skill, group1_name(id), L"[ff80ff]");
}

bt_message_t& fill_num(bt_message_t& message, int32_t number) {
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
  wchar_t text[16];
  std::swprintf(text, std::size(text), L"%d", static_cast<int>(number));
  return fill_tag(message, tag_num, text, nullptr);
}

// Passed without a colour, so the text goes in unwrapped and without the size limit.
bt_message_t& fill_col_text(bt_message_t& message, const wchar_t* text) {
  return fill_tag(message, tag_col, text, nullptr);
}

namespace velkor {
basic_string_t<char> make_basic_string(const char* text) { return basic_string_t<char>(text); }
}  // namespace velkor
