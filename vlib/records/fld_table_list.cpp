/*
 * Lists the record tables as plain constant rows, so that code holding only a name can learn a
 * table's record size and type. The rows are built at compile time from the same traits that
 * fld_table uses, which keeps the names in step. Reading the list or searching it neither creates
 * a table object nor loads a file.
 */
#include "vlib/records/fld_table_list.h"

#include <strings.h>

namespace velkor {

namespace {

// Name and size follow from Record, but the type text is passed by hand and nothing checks that it
// matches.
template <class Record>
constexpr fld_table_entry_t Entry(const char* record_type) {
  return {fld_table_traits<Record>::name, sizeof(Record), record_type};
}

// A new record kind needs its own row here as well as its traits: without the row its table still
// works through fld_table, but a search by name does not find it.
constexpr fld_table_entry_t kTables[] = {
    Entry<info::droppedinf_veryeasy_t>("velkor::info::droppedinf_veryeasy_t"),
    Entry<info::droppedinf_easy_t>("velkor::info::droppedinf_easy_t"),
    Entry<info::droppedinf_normal_t>("velkor::info::droppedinf_normal_t"),
    Entry<info::droppedinf_hard_t>("velkor::info::droppedinf_hard_t"),
    Entry<info::droppedinf_nightmare_t>("velkor::info::droppedinf_nightmare_t"),
    Entry<info::droppedinf_kaeraz1_t>("velkor::info::droppedinf_kaeraz1_t"),
    Entry<info::droppedinf_kaeraz2_t>("velkor::info::droppedinf_kaeraz2_t"),
    Entry<info::droppedinf_kodoku1_t>("velkor::info::droppedinf_kodoku1_t"),
    Entry<info::droppedinf_nml_dungeon_t>("velkor::info::droppedinf_nml_dungeon_t"),
    Entry<info::racenoinf_t>("velkor::info::racenoinf_t"),
    Entry<info::expansioninf_t>("velkor::info::expansioninf_t"),
    Entry<info::unitinf_t>("velkor::info::unitinf_t"),
    Entry<info::captureinf_t>("velkor::info::captureinf_t"),
    Entry<info::conditioninf_t>("velkor::info::conditioninf_t"),
    Entry<info::passiveinf_t>("velkor::info::passiveinf_t"),
    Entry<info::mazeinf_t>("velkor::info::mazeinf_t"),
    Entry<info::floorinf_t>("velkor::info::floorinf_t"),
    Entry<info::difficultyinf_t>("velkor::info::difficultyinf_t"),
    Entry<info::exchangeinf_t>("velkor::info::exchangeinf_t"),
    Entry<info::shopinf_t>("velkor::info::shopinf_t"),
    Entry<info::deviltryinf_t>("velkor::info::deviltryinf_t"),
    Entry<info::masterinf_t>("velkor::info::masterinf_t"),
    Entry<info::skillinf_t>("velkor::info::skillinf_t"),
    Entry<info::removerinf_t>("velkor::info::removerinf_t"),
    Entry<info::levelinf_t>("velkor::info::levelinf_t"),
    Entry<info::growinf_t>("velkor::info::growinf_t"),
    Entry<imageinf_t>("velkor::imageinf_t"),
    Entry<Interface::actorinf_t>("velkor::Interface::actorinf_t"),
    Entry<charcodeinf_t>("velkor::charcodeinf_t"),
    Entry<Interface::effectinf_t>("velkor::Interface::effectinf_t"),
    Entry<Interface::singlyinf_t>("velkor::Interface::singlyinf_t"),
    Entry<stratum::roominf_t>("velkor::stratum::roominf_t"),
    Entry<stratum::fieldinf_t>("velkor::stratum::fieldinf_t"),
    Entry<sound::voiceinf_t>("velkor::sound::voiceinf_t"),
};

}  // namespace

std::span<const fld_table_entry_t> fld_table_list() { return kTables; }

const fld_table_entry_t* find_fld_table_entry(const char* name) {
  if (!name) return nullptr;
  // The whole name must match, so "BTDROPPED" finds the btDropped row and not btDroppedeasy, which
  // only begins the same way.
  for (const fld_table_entry_t& entry : kTables)
    if (strcasecmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

}  // namespace velkor
