#pragma once
// The record kinds of the game's FLD tables, laid out byte for byte as in the files. Records
// are used in place inside the file block at any byte offset, so every kind is packed
// (alignment 1). Fields that no owner has named yet are kept as opaque bytes.
#include <cstddef>
#include <cstdint>

namespace velkor::fld_detail {

// Orders records by Record::key_of; also compares a record with a bare key, for lookups.
template <class Record, class Key>
struct key_order {
  bool operator()(const Record& left, const Record& right) const {
    return Record::key_of(left) < Record::key_of(right);
  }
  bool operator()(const Record& record, Key key) const { return Record::key_of(record) < key; }
  bool operator()(Key key, const Record& record) const { return key < Record::key_of(record); }
};

// The post-load step that stores each record's position in the file in its order field.
struct store_file_order {
  template <class Record>
  void operator()(Record* first, Record* last) const {
    int32_t position = 0;
    for (Record* record = first; record != last; ++record) record->order = position++;
  }
};

}  // namespace velkor::fld_detail

#pragma pack(push, 1)

namespace velkor::info {

// Drop-rate record; the nine drop tables share this layout.
struct droppedinf_t {
  int32_t id;  // top byte: the id kind
  int16_t level_lo;
  int16_t level_hi;
  int32_t level_step;
  uint8_t unknown_12[4];
  int16_t curve1[4];  // lo, hi, rate_lo, rate_hi
  int16_t curve2[4];
  uint8_t mode_bits;
  uint8_t unknown_33[3];

  static int32_t key_of(const droppedinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<droppedinf_t, int32_t>;
};
struct droppedinf_veryeasy_t : droppedinf_t {};
struct droppedinf_easy_t : droppedinf_t {};
struct droppedinf_normal_t : droppedinf_t {};
struct droppedinf_hard_t : droppedinf_t {};
struct droppedinf_nightmare_t : droppedinf_t {};
struct droppedinf_kaeraz1_t : droppedinf_t {};
struct droppedinf_kaeraz2_t : droppedinf_t {};
struct droppedinf_kodoku1_t : droppedinf_t {};
struct droppedinf_nml_dungeon_t : droppedinf_t {};

// Race-number record, ordered by (race, kind) as one unsigned 64-bit number.
struct racenoinf_t {
  uint32_t kind;
  int32_t race;
  int32_t number;

  static uint64_t key_of(const racenoinf_t& record) {
    return static_cast<uint64_t>(static_cast<uint32_t>(record.race)) << 32 | record.kind;
  }
  using fld_less = fld_detail::key_order<racenoinf_t, uint64_t>;
};

struct expansioninf_t {
  int32_t value;
};

// Unit and item record. Units and items share the layout; item readers use the item names.
struct unitinf_t {
  int32_t id;
  int32_t price_word;  // items: the low 21 bits, signed, are the price in tens
  int32_t family_id;
  int32_t kind;  // for items the item type (6 to 11)
  uint8_t unknown_16[4];
  int32_t race_mask;  // of a race record
  int32_t stack_limit;  // for item type 7 a race mask; its low byte is the flag byte
  uint8_t unknown_28[4];
  uint8_t value_switch;  // items: the use kind (7 a storage expansion)
  int8_t minimum_level;
  uint8_t unknown_34[2];
  int32_t value;
  int32_t growth_id;  // items: four 4-bit status modifier codes in the low 16 bits
  float base[4];      // items: the base value, then modifier values 1 to 3
  float modifier_value4;
  int32_t order;  // position in the file, stored at load
  uint32_t flags1;
  uint32_t flags2;

  // flags1 bits of item kinds.
  static constexpr uint32_t kIdentifiedByDefault = 0x01;
  static constexpr uint32_t kInnatelyCursed = 0x04;
  static constexpr uint32_t kTwoAbilitySlots = 0x08;
  static constexpr uint32_t kSharesPassives = 0x20;
  static constexpr uint32_t kCarried = 0x40;
  static constexpr uint32_t kAlwaysAnAbility = 0x200;
  static constexpr uint32_t kFeedsKind61 = 0x400;
  static constexpr uint32_t kNeverIdentifiedByRoll = 0x80000000u;

  uint16_t modifier_codes() const { return static_cast<uint16_t>(growth_id); }
  // Modifier value k (0 to 3).
  float modifier_value(int k) const { return k < 3 ? base[k + 1] : modifier_value4; }

  // True for kind 6, and for kind 7 while bit 0x10 of the flag byte at offset 24 is clear.
  bool is_kind6_or_plain_kind7() const;

  static int32_t key_of(const unitinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<unitinf_t, int32_t>;
  using recorde_order_t = fld_detail::store_file_order;
};

struct captureinf_t {
  int32_t id;
  uint8_t unknown_4[28];

  static int32_t key_of(const captureinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<captureinf_t, int32_t>;
};

struct conditioninf_t {
  int32_t id;
  int32_t cancels[3];     // removed from a unit that takes this condition; 0 empty
  int32_t reflects[2];    // a first entry makes the condition reflectable
  int16_t durations[2][3][2];  // slot, target side, {minimum, maximum}; 0x7fff and above endless
  int8_t side_bonus[2];   // the user's side, the other side
  uint8_t flags_50;
  uint8_t flags_51;
  uint8_t flags_52;
  uint8_t flags_53;

  static int32_t key_of(const conditioninf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<conditioninf_t, int32_t>;
};

struct passiveinf_t {
  int32_t owner_id;
  int32_t selector;
  int32_t required_id;  // a learned id the unit must have (or, with flag 0x04, lack); 0 none
  int32_t kind;
  int32_t value_id;
  uint8_t unknown_20[12];
  float addend;
  float scale;
  uint8_t unknown_40[4];
  uint32_t flags;

  static int32_t key_of(const passiveinf_t& record) { return record.owner_id; }
  using fld_less = fld_detail::key_order<passiveinf_t, int32_t>;
};

struct mazeinf_t {
  int32_t id;
  uint8_t unknown_4[132];

  static int32_t key_of(const mazeinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<mazeinf_t, int32_t>;
};

struct floorinf_t {
  int32_t id;
  int32_t level;
  int32_t floor_id;  // kind 0x25; bits 20 to 23 select a derived terrain
  uint16_t floor_no;
  uint16_t floor_flags;  // the kind half-word of the mode word: the kind in the low byte
  // A hand-made floor's raw number, or a generated floor's size as x and z (two int16).
  int32_t raw_number;
  char stage_path[16];  // the stage's model path, not always terminated
  int16_t plus_level_kind7[2];  // lower, upper
  int16_t plus_level_kind8[2];
  uint8_t unknown_44[26];
  int8_t trap_count[2];  // minimum, maximum
  int8_t stop_count1[2];
  int8_t stop_count2[2];
  uint8_t unknown_76[10];
  int8_t enemy_count[2];
  // Reinforcements every `spawn_interval` world turns (0: none) while the living enemies stay
  // within a cap drawn from [spawn_min, spawn_max].
  int16_t spawn_interval;
  int8_t spawn_min;
  int8_t spawn_max;
  float weights[16];
  uint8_t flags;  // bits 0 and 1 select the weight cap, bit 2 forbids floor events
  uint8_t unknown_157[3];

  uint32_t mode_word() const { return static_cast<uint32_t>(floor_no) | static_cast<uint32_t>(floor_flags) << 16; }
  int16_t size_x() const { return static_cast<int16_t>(raw_number & 0xFFFF); }
  int16_t size_z() const { return static_cast<int16_t>(static_cast<uint32_t>(raw_number) >> 16); }

  static int32_t key_of(const floorinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<floorinf_t, int32_t>;
  // Caps the configured floor weight; run on the records in file order before sorting.
  struct modify_t {
    void operator()(floorinf_t* first, floorinf_t* last) const;
  };
};

struct difficultyinf_t {
  int32_t id;
  uint8_t unknown_4[8];
  float damage_factor[2];
  uint8_t unknown_20[120];
  float bonus_chance[4];
  uint8_t unknown_156[36];
  uint8_t flags;
  uint8_t unknown_193[3];

  static int32_t key_of(const difficultyinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<difficultyinf_t, int32_t>;
};

// A goods group: a key and four unit or item ids; the shop and exchange tables share it.
struct goods_groupinf_t {
  int32_t id;
  int32_t unit_ids[4];

  static int32_t key_of(const goods_groupinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<goods_groupinf_t, int32_t>;
};
struct exchangeinf_t : goods_groupinf_t {};
struct shopinf_t : goods_groupinf_t {};

struct deviltryinf_t {
  int32_t id;
  uint8_t unknown_4[24];

  static int32_t key_of(const deviltryinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<deviltryinf_t, int32_t>;
};

struct masterinf_t {
  struct entry_t {
    int32_t skill_id;  // 0: unused
    int16_t from;
    int16_t to;
    float rate;
  };
  int32_t id;
  uint8_t unknown_4[4];
  entry_t entries[10];

  static int32_t key_of(const masterinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<masterinf_t, int32_t>;
};

// A skill is a head record under its id and effect records under the id with bit 23 set.
struct skillinf_t {
  int32_t id;
  int8_t mp_cost;   // 127: all of the player's MP, at least 1
  int8_t tp_cost;
  int16_t dp_cost;  // also the skill's value in the devil-skill list
  int32_t motion_key;  // 0x23FFFFFF: the record's own id
  int32_t attack_id;   // the range id; 0x22FFFFFF the user's standard attack
  int32_t area_id;     // 0 counts as 0x220000F1
  uint8_t unknown_20[4];
  int32_t order;  // position in the file, stored at load
  int32_t effect_kind;  // item-use records: 14 a plus-level change, 15 an added ability
  int32_t params[5];
  float factors[4];
  uint8_t unknown_68[4];
  uint8_t target_mask;  // tested against a unit's side flags
  uint8_t unknown_73[3];
  uint8_t flags_76;
  uint8_t unknown_77;
  uint8_t flags_78;
  uint8_t unknown_79;
  uint8_t flags_80;
  uint8_t flags_81;
  uint8_t flags_82;
  uint8_t flags_83;
  uint8_t flags_84;  // effect records: bit 2 condition only, bit 5 reflectable
  uint8_t flags_85;  // effect records: bit 4 needs a hit check
  uint8_t flags_86;  // head record: bit 1 never reflected
  uint8_t flags_87;

  // Whether the effect of this record counts as an attack on its target.
  bool is_offensive() const;

  static int32_t key_of(const skillinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<skillinf_t, int32_t>;
  using recorde_order_t = fld_detail::store_file_order;
};

struct removerinf_t {
  int32_t skill_id;
  int32_t superseding_id;

  static int32_t key_of(const removerinf_t& record) { return record.skill_id; }
  using fld_less = fld_detail::key_order<removerinf_t, int32_t>;
};

// Level record, indexed by level in file order.
struct levelinf_t {
  uint8_t unknown_0[8];
  int32_t experience;
};

// Status growth: per level a status gains base x rate plus increment x level.
struct growinf_t {
  int32_t id;
  uint8_t unknown_4[4];
  double rate[4];
  double increment[4];

  static int32_t key_of(const growinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<growinf_t, int32_t>;
};

}  // namespace velkor::info

namespace velkor {

struct imageinf_t {
  int32_t id;
  int32_t icon_number;  // the inline icon of item texts
  float anchor_x;  // NaN: centred
  float anchor_y;
  float left;
  float top;
  float right;  // NaN: the full image width
  float bottom;
  char name[32];

  static int32_t key_of(const imageinf_t& record) { return record.id; }
  using fld_less = fld_detail::key_order<imageinf_t, int32_t>;
};

// Image-font record: a font id and six entries, each a glyph or (code -1) a kerning pair.
struct charcodeinf_t {
  struct entry_t {
    int32_t code;
    int32_t image_id;
    float bearing;
    float advance;
    float width;
  };
  int32_t font_id;
  entry_t entries[6];

  static int32_t key_of(const charcodeinf_t& record) { return record.font_id; }
  using fld_less = fld_detail::key_order<charcodeinf_t, int32_t>;
};

}  // namespace velkor

namespace velkor::Interface {

struct actorinf_t {
  int32_t key;  // race id
  int32_t figure_kind;
  int32_t image_number;
  char model_name[24];
  char idle_motion[12];
  float folder_selector;
  float figure_parameter2;
  float size_factor;
  float depth_value;
  float centre_offset;
  float centre_depth;
  float base_lift;
  float width_cells;
  float height;
  float hug[5];
  float flat_x;
  float flat_y;
  float flat_scale;
  uint8_t unknown_116[4];
  uint32_t flags;

  static int32_t key_of(const actorinf_t& record) { return record.key; }
  using fld_less = fld_detail::key_order<actorinf_t, int32_t>;
};

struct effectinf_t {
  int32_t key;
  int32_t effect_id;
  uint8_t flags[3];
  uint8_t reserved_11;
  float size;
  float height;
  float start_angle;
  float start_radius;
  float start_level;
  uint8_t reserved_32[4];
  float end_angle;
  float end_radius;
  float end_level;
  uint8_t reserved_48[4];
  float param1;
  float param2;
  double travel_time;
  double times[3];

  static int32_t key_of(const effectinf_t& record) { return record.key; }
  using fld_less = fld_detail::key_order<effectinf_t, int32_t>;
};

struct singlyinf_t {
  int32_t key;
  int32_t effect_id;
  float height;
  float size;
  float relative_height;
  float relative_size;
  uint32_t depth;
  uint8_t flags;
  uint8_t reserved_29[3];

  static int32_t key_of(const singlyinf_t& record) { return record.key; }
  using fld_less = fld_detail::key_order<singlyinf_t, int32_t>;
};

}  // namespace velkor::Interface

namespace velkor::stratum {

// Random floor parameters; several records may share a key, compared unsigned.
struct roominf_t {
  uint32_t key;
  int32_t cell_columns;
  int32_t cell_rows;
  int32_t room_width_min;
  int32_t room_height_min;
  int32_t room_width_max;
  int32_t room_height_max;
  int32_t room_count_a;
  int32_t room_count_b;
  int32_t column_size_min;
  int32_t row_size_min;
  int32_t column_size_max;
  int32_t row_size_max;
  int32_t room_tiles_x_min;
  int32_t room_tiles_y_min;
  int32_t plain_width;
  int32_t plain_height;

  static uint32_t key_of(const roominf_t& record) { return record.key; }
  using fld_less = fld_detail::key_order<roominf_t, uint32_t>;
};

// Stage field record, ordered by its name.
struct fieldinf_t {
  uint32_t terrain;
  char name[16];
  double value;  // NaN: the default record's value
  int32_t stage_values[3];
  uint32_t stage_flags;

  // The multibyte (code page 932) comparison of the names, bounded to the name field.
  struct fld_less {
    bool operator()(const fieldinf_t& left, const fieldinf_t& right) const;
  };
  // Renames the terrain marker record to ":" and upper-cases every other name.
  struct presort_t {
    void operator()(fieldinf_t* first, fieldinf_t* last) const;
  };
};

}  // namespace velkor::stratum

namespace velkor::sound {

struct voiceinf_t {
  uint32_t key;  // bits 31-24 group, 23-16 sub-number, 15-0 line number
  int16_t order;
  uint8_t flags;
  uint8_t unused_7;
  char names[3][12];

  static uint32_t key_of(const voiceinf_t& record) { return record.key; }
  using fld_less = fld_detail::key_order<voiceinf_t, uint32_t>;
};

}  // namespace velkor::sound

#pragma pack(pop)

namespace velkor::fld_detail {

// Record sizes as the files hold them.
static_assert(sizeof(info::droppedinf_t) == 36 && sizeof(info::droppedinf_nml_dungeon_t) == 36);
static_assert(sizeof(info::racenoinf_t) == 12);
static_assert(sizeof(info::expansioninf_t) == 4);
static_assert(sizeof(info::unitinf_t) == 76);
static_assert(sizeof(info::captureinf_t) == 32);
static_assert(sizeof(info::conditioninf_t) == 54);
static_assert(sizeof(info::passiveinf_t) == 48);
static_assert(sizeof(info::mazeinf_t) == 136);
static_assert(sizeof(info::floorinf_t) == 160);
static_assert(sizeof(info::difficultyinf_t) == 196);
static_assert(sizeof(info::exchangeinf_t) == 20 && sizeof(info::shopinf_t) == 20);
static_assert(sizeof(info::deviltryinf_t) == 28);
static_assert(sizeof(info::masterinf_t) == 128);
static_assert(sizeof(info::skillinf_t) == 88);
static_assert(sizeof(info::removerinf_t) == 8);
static_assert(sizeof(info::levelinf_t) == 12);
static_assert(sizeof(info::growinf_t) == 72);
static_assert(sizeof(imageinf_t) == 64);
static_assert(sizeof(Interface::actorinf_t) == 124);
static_assert(sizeof(charcodeinf_t) == 124);
static_assert(sizeof(Interface::effectinf_t) == 92);
static_assert(sizeof(Interface::singlyinf_t) == 32);
static_assert(sizeof(stratum::roominf_t) == 68);
static_assert(sizeof(stratum::fieldinf_t) == 44);
static_assert(sizeof(sound::voiceinf_t) == 44);

// Fields that the loaders and the shared code read at fixed offsets.
static_assert(offsetof(info::unitinf_t, kind) == 12 && offsetof(info::unitinf_t, stack_limit) == 24);
static_assert(offsetof(info::unitinf_t, order) == 64 && offsetof(info::unitinf_t, flags1) == 68);
static_assert(offsetof(info::unitinf_t, flags2) == 72 && offsetof(info::unitinf_t, modifier_value4) == 60);
static_assert(offsetof(info::unitinf_t, value_switch) == 32 && offsetof(info::unitinf_t, base) == 44);
static_assert(offsetof(info::skillinf_t, order) == 24 && offsetof(info::skillinf_t, attack_id) == 12);
static_assert(offsetof(info::floorinf_t, weights) == 92 && offsetof(info::floorinf_t, flags) == 156);
static_assert(offsetof(info::floorinf_t, trap_count) == 70 && offsetof(info::floorinf_t, enemy_count) == 86);
static_assert(offsetof(info::floorinf_t, spawn_interval) == 88 && offsetof(info::floorinf_t, spawn_max) == 91);
static_assert(offsetof(info::passiveinf_t, addend) == 32 && offsetof(info::passiveinf_t, flags) == 44);
static_assert(offsetof(info::conditioninf_t, flags_50) == 50);
static_assert(offsetof(info::difficultyinf_t, bonus_chance) == 140 && offsetof(info::difficultyinf_t, flags) == 192);
static_assert(offsetof(info::levelinf_t, experience) == 8);
static_assert(offsetof(info::droppedinf_t, mode_bits) == 32);
static_assert(offsetof(imageinf_t, name) == 32);
static_assert(offsetof(Interface::actorinf_t, hug) == 84 && offsetof(Interface::actorinf_t, flags) == 120);
static_assert(offsetof(Interface::effectinf_t, travel_time) == 60 && offsetof(Interface::effectinf_t, times) == 68);
static_assert(offsetof(Interface::singlyinf_t, flags) == 28);
static_assert(offsetof(stratum::roominf_t, plain_height) == 64);
static_assert(offsetof(stratum::fieldinf_t, value) == 20 && offsetof(stratum::fieldinf_t, stage_flags) == 40);
static_assert(offsetof(sound::voiceinf_t, names) == 8);

}  // namespace velkor::fld_detail
