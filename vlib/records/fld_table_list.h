/*
 * Binds record structs to their tables at compile time. A specialisation of fld_table_traits gives
 * the name, the order and the post-load step, fld_table_t builds the matching fld_t from them, and
 * fld_table owns its single instance. Creating that instance reads nothing: the first begin, end
 * or records call loads the file, runs the post-load step on the records in file order and then
 * sorts them. The entry rows are a separate view without types, holding names and sizes but no way
 * to reach the table object.
 */
#pragma once
// The game's record tables: for each record kind its data-file name, order and post-load
// step, and the one process-wide table object (`velkor::fld_table<Record>()`).
#include <cstdint>
#include <span>

#include "vlib/records/fld_table.h"
#include "vlib/records/fld_table_records.h"

namespace velkor {

// Declared but not defined, so fld_table for a kind without a specialisation fails to compile
// instead of opening a wrong file.
template <class Record>
struct fld_table_traits;

// An argument must not contain a bare comma, which the preprocessor would take as a separator.
// Orders such as key_order with its two template arguments are therefore passed through their
// fld_less alias.
#define MARROWEN_FLD_TABLE(RECORD, NAME, LESS, OPERATE) \
  template <>                                           \
  struct fld_table_traits<RECORD> {                     \
    static constexpr const char* name = NAME;           \
    using less = LESS;                                  \
    using operate = OPERATE;                            \
  };

// The drop kinds are distinct structs over one layout, so each has its own table while the base's
// fld_less orders them all; shop and exchange do the same. An order of no_operate keeps file
// order, which btLevel needs because it is indexed by level. Units and skills store their file
// position before the sort would lose it: a record sixth in the file keeps order 5 wherever its id
// places it. Field names are changed before sorting because the sort compares those names.
MARROWEN_FLD_TABLE(info::droppedinf_veryeasy_t, "btDroppedveryeasy", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_easy_t, "btDroppedeasy", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_normal_t, "btDroppednormal", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_hard_t, "btDroppedhard", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_nightmare_t, "btDroppednightmare", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_kaeraz1_t, "btDroppedkaeraz1", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_kaeraz2_t, "btDroppedkaeraz2", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_kodoku1_t, "btDroppedkodoku1", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::droppedinf_nml_dungeon_t, "btDropped", info::droppedinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::racenoinf_t, "btRaceNo", info::racenoinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::expansioninf_t, "btExpansion", fld_detail::no_operate, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::unitinf_t, "btUnit", info::unitinf_t::fld_less, info::unitinf_t::recorde_order_t)
MARROWEN_FLD_TABLE(info::captureinf_t, "btCapture", info::captureinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::conditioninf_t, "btCondition", info::conditioninf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::passiveinf_t, "btPassive", info::passiveinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::mazeinf_t, "btMaze", info::mazeinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::floorinf_t, "btFloor", info::floorinf_t::fld_less, info::floorinf_t::modify_t)
MARROWEN_FLD_TABLE(info::difficultyinf_t, "btDifficulty", info::difficultyinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::exchangeinf_t, "btExchange", info::goods_groupinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::shopinf_t, "btShop", info::goods_groupinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::deviltryinf_t, "btDeviltry", info::deviltryinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::masterinf_t, "btMaster", info::masterinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::skillinf_t, "btSkill", info::skillinf_t::fld_less, info::skillinf_t::recorde_order_t)
MARROWEN_FLD_TABLE(info::removerinf_t, "btRemover", info::removerinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::levelinf_t, "btLevel", fld_detail::no_operate, fld_detail::no_operate)
MARROWEN_FLD_TABLE(info::growinf_t, "btGrow", info::growinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(imageinf_t, "btImage", imageinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(Interface::actorinf_t, "btActor", Interface::actorinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(charcodeinf_t, "btChCode", charcodeinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(Interface::effectinf_t, "btEffect", Interface::effectinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(Interface::singlyinf_t, "btSingly", Interface::singlyinf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(stratum::roominf_t, "btRoom", stratum::roominf_t::fld_less, fld_detail::no_operate)
MARROWEN_FLD_TABLE(stratum::fieldinf_t, "btField", stratum::fieldinf_t::fld_less, stratum::fieldinf_t::presort_t)
MARROWEN_FLD_TABLE(sound::voiceinf_t, "btVoice", sound::voiceinf_t::fld_less, fld_detail::no_operate)

#undef MARROWEN_FLD_TABLE

template <class Record>
using fld_table_t =
    fld_t<Record, typename fld_table_traits<Record>::less, typename fld_table_traits<Record>::operate>;

// The process-wide table of a record kind; it frees its block and lock at process exit.
template <class Record>
fld_table_t<Record>& fld_table() {
  // The table keeps the name pointer without copying it, which works because the traits names are
  // string literals. A load that yields no block still marks the table as loaded, so the file is
  // not tried again until unload is called.
  static fld_table_t<Record> table(fld_table_traits<Record>::name);
  return table;
}

// One row of the table list, for tools that handle tables by name.
struct fld_table_entry_t {
  // Spelled as in the traits; find_fld_table_entry ignores case, but a direct comparison does not.
  const char* name;         // data-file name: data\<name>.dat
  // In bytes, and also the distance between records, as they are packed: with 76 for btUnit,
  // record 2 starts 152 bytes after the first.
  uint32_t record_size;
  const char* record_type;  // qualified name of the record kind
};

// The rows are constants that live as long as the process, so the span and pointers into it can be
// kept. They stand in the order of the list, not sorted by name.
std::span<const fld_table_entry_t> fld_table_list();
// The row whose data-file name equals name without regard to case, or null.
const fld_table_entry_t* find_fld_table_entry(const char* name);

}  // namespace velkor
