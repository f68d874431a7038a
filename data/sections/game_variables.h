#pragma once
// The numbered variables that scripts and the engine share and that the game saves: integer,
// real and string stores, each one save section. An index at or beyond a store's end reads as
// zero, and a store is never longer than its highest non-zero variable.
#include <cstdint>
#include <vector>

#include "data/sections/lazy_section.h"
#include "vlib/text/basic_string.h"

namespace velkor::data {

// Sets at this index or above change nothing: the stores are dense and saved whole, so a
// script index near 2^32 would otherwise grow a store and every save by gigabytes; 4,096
// entries leave the scripts' numbered variables ample room.
inline constexpr std::uint32_t kVariableIndexLimit = 4096;
// The index that the script bindings give for numbers that name no index.
inline constexpr std::uint32_t kAbsentVariableIndex = 4294967295u;

struct int_store_codec {
  static void clear(std::vector<std::int32_t>& store) { store.clear(); }
  static void decode(std::vector<std::int32_t>& store, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const std::vector<std::int32_t>& store);
  static void encode_into(const std::vector<std::int32_t>& store, std::vector<std::uint8_t>& out);
};
struct real_store_codec {
  static void clear(std::vector<double>& store) { store.clear(); }
  static void decode(std::vector<double>& store, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const std::vector<double>& store);
};
struct string_store_codec {
  static void clear(std::vector<string_t>& store) { store.clear(); }
  static void decode(std::vector<string_t>& store, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const std::vector<string_t>& store);
};

using int_store_section_t = lazy_section_t<std::vector<std::int32_t>, int_store_codec>;
using real_store_section_t = lazy_section_t<std::vector<double>, real_store_codec>;
using string_store_section_t = lazy_section_t<std::vector<string_t>, string_store_codec>;

// The sections "ivalue", "fvalue" and "svalue".
int_store_section_t& ivalue_section();
real_store_section_t& fvalue_section();
string_store_section_t& svalue_section();

std::vector<std::int32_t>& ivalues();
std::vector<double>& fvalues();
std::vector<string_t>& svalues();

std::int32_t get_signed(std::uint32_t index);
double get_real(std::uint32_t index);
// The element, or a program-wide empty handle when the index is at or beyond the end.
const string_t& get_svalue(std::uint32_t index);

// The set rules: nothing changes (the section stays unchanged) when the value equals the
// current one; otherwise the store grows to the index or drops its trailing zeros. Setting
// integer variable 0, 15 or 16 invalidates the player's passives.
void set_ivalue(std::uint32_t index, std::int32_t value);
void set_real(std::uint32_t index, double value);
// Stores a non-empty text, or clears the variable for the empty text.
void set_string(std::uint32_t index, const char* text, std::size_t length);
// The string rule's store step on a decoded store whose section the caller marked changed.
void set_svalue(std::vector<string_t>& store, std::uint32_t index, string_t&& value);

// Counter that every invalidation of the player's passive cache advances (never 0 after one).
std::int32_t player_passives_change_count();
void invalidate_player_passives();

}  // namespace velkor::data
