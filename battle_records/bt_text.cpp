#include "battle_records/bt_text.h"

#include <cstdlib>
#include <memory>
#include <regex>
#include <unordered_set>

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

string_t scalar_text(const packed_node_t& node, intern_pool_t& pool) {
  const packed_result_t<string_t> text = node.as_string();
  return text.ok ? pool.intern(text.value) : string_t();
}

void load_group(bt_text_group_t& group, const packed_node_t::object_t& entries, intern_pool_t& pool) {
  for (const auto& [key, value] : entries) {
    const int32_t id = key_number(key);
    if (const packed_node_t::array_t* elements = value.array()) {
      if (elements->empty()) continue;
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
    warn("btText unknown value type. ", &key);
  }
}

const std::wregex& placeholder(int kind) {
  static const std::wregex patterns[] = {
      std::wregex(L"<unit>"), std::wregex(L"<skill>"), std::wregex(L"<item>"), std::wregex(L"<item2>"),
      std::wregex(L"<trap>"), std::wregex(L"<num>"),   std::wregex(L"<str>"),  std::wregex(L"<col>")};
  return patterns[kind];
}

const string_t& group1_name(int32_t id) { return get_bt_text(1, id); }

}  // namespace

std::mutex& GetBtTextLock() {
  static std::mutex lock;
  return lock;
}

void load_bt_text() {
  std::lock_guard<std::mutex> guard(GetBtTextLock());
  text_store_t& texts = store();
  if (!texts.not_loaded) return;
  texts.not_loaded = false;

  const char* path = GetResourcePathA(4, "btText");
  uint32_t size = 0;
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

std::map<int32_t, string_t>& get_bt_text_group(int32_t group) {
  load_bt_text();
  return store().groups[group].texts;
}

std::map<int32_t, std::vector<string_t>>& get_bt_text_arrays(int32_t group) {
  load_bt_text();
  return store().groups[group].text_arrays;
}

bt_message_t get_bt_message(int32_t id, int32_t index) {
  static const std::wregex wrapped(L"<w([^>]+)>");
  static const std::wregex markers(L"<[dswi][^>]?>");
  bt_message_t message;
  message.text = velkor::to_wstring(get_bt_text_at(2, id, index));
  message.text = std::regex_replace(message.text, wrapped, L"$1");
  message.text = std::regex_replace(message.text, markers, L"");
  return message;
}

string_t to_narrow_text(const bt_message_t& message) {
  return velkor::string_cast_t<char, wchar_t>::convert(message.text);
}

bt_message_t& fill_tag(bt_message_t& message, int kind, const wchar_t* text, const wchar_t* colour) {
  if (kind < 0 || kind >= 8) return message;
  std::wstring inserted = text != nullptr ? text : L"";
  if (colour != nullptr) {
    inserted = std::wstring(colour) + inserted + L"[]";
    // The composed text must fit the fill buffer; one that does not is left empty.
    if (inserted.size() >= kFillCapacity) inserted.clear();
  }
  if (kind == tag_item) kind = message.item_fills++ == 0 ? tag_item : tag_item2;
  // A '$' in the text must stay itself, not name a capture.
  std::wstring replacement;
  for (wchar_t c : inserted) {
    replacement += c;
    if (c == L'$') replacement += L'$';
  }
  message.text = std::regex_replace(message.text, placeholder(kind), replacement);
  return message;
}

bt_message_t& fill_tag_narrow(bt_message_t& message, int kind, const string_t& text, const wchar_t* colour) {
  const std::wstring wide = velkor::to_wstring(text);
  return fill_tag(message, kind, wide.c_str(), colour);
}

bt_message_t& fill_unit_text(bt_message_t& message, int32_t id, const wchar_t* colour) {
  return fill_tag_narrow(message, tag_unit, group1_name(id), colour);
}

bt_message_t& fill_race_name(bt_message_t& message, int32_t race) {
  if (race == 10 || race == 20 || race == 30) return fill_tag_narrow(message, tag_unit, group1_name(race), L"[80ffff]");
  return fill_unit_text(message, race, L"[ff8000]");
}

bt_message_t& fill_id_name(bt_message_t& message, int32_t id) {
  const uint32_t typed = static_cast<uint32_t>(id);
  if (typed >= 0x13000000u) return message;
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

bt_message_t& fill_skill_name(bt_message_t& message, int32_t id) {
  return fill_tag_narrow(message, tag_skill, group1_name(id), L"[ff80ff]");
}

bt_message_t& fill_num(bt_message_t& message, int32_t number) {
  const std::wstring text = std::to_wstring(number);
  return fill_tag(message, tag_num, text.c_str(), nullptr);
}

bt_message_t& fill_col_text(bt_message_t& message, const wchar_t* text) {
  return fill_tag(message, tag_col, text, nullptr);
}

namespace velkor {
basic_string_t<char> make_basic_string(const char* text) { return basic_string_t<char>(text); }
}  // namespace velkor
