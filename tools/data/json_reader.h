#pragma once
// A small JSON reader for the data tool: the whole document into a tree of json_value_t,
// object members in document order, strings as UTF-8. Nesting is bounded, and every error
// names the line and column where it was found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct json_member_t;

struct json_value_t {
  enum class kind_t { null, boolean, integer, unsigned_integer, real, string, array, object };

  kind_t kind = kind_t::null;
  bool boolean = false;
  std::int64_t integer = 0;            // integers that fit a signed 64-bit number
  std::uint64_t unsigned_integer = 0;  // larger integers that fit an unsigned one
  double real = 0.0;                   // numbers with a fraction or exponent, or beyond 64 bits
  std::string text;                    // UTF-8
  std::vector<json_value_t> items;
  std::vector<json_member_t> members;  // in document order
};

struct json_member_t {
  std::string name;
  json_value_t value;
};

// Parses text as one JSON document (white space around it allowed). On failure returns false
// with error set to "line L, column C: what"; arrays and objects nested deeper than max_depth
// are an error.
bool ParseJson(std::string_view text, std::size_t max_depth, json_value_t& out, std::string& error);
