/*
 * Defines the key texts of the saved data once and groups them into two lists, one for the game
 * data and one for the battle state. The lists hold pointers to these same objects, not copies of
 * the text. Each key stands in at least one list, and a new key has to be added to its list by
 * hand. The texts are matched against saved data, so odd spellings must stay as they are, or
 * entries in existing saves would no longer be found under them.
 */
#include "data/sections/save_keys.h"

namespace velkor::save_key {

const string_t inf("inf");
const string_t ivalue("ivalue");
const string_t fvalue("fvalue");
const string_t svalue("svalue");
// Listed in both game_data_keys() and battle_keys(), as is "result" below; the two lists share no
// other key.
const string_t pc("pc");
const string_t exist("exist");
const string_t dvalet("dvalet");
const string_t avalet("avalet");
const string_t cvalet("cvalet");
const string_t vyriki("vyriki");
const string_t ryriki("ryriki");
const string_t rdrp("rdrp");
const string_t items("items");
const string_t strage("strage");
const string_t delivery("delivery");
const string_t notimport("notimport");
const string_t build("build");
const string_t shortcut("shortcut");
const string_t kill("kill");
const string_t bexp("bexp");
const string_t status("status");
const string_t dungeon("dungeon");
const string_t dung2("dung2");
const string_t result("result");
const string_t battle("battle");
// The keys from here on stand in battle_keys() only.
const string_t turn("turn");
const string_t general("general");
const string_t gacnd("gacnd");
const string_t alert("alert");
const string_t anacoustic("anacoustic");
const string_t loss("loss");
const string_t hi("hi");
const string_t radar("radar");
const string_t lyki("lyki");
const string_t lyriki("lyriki");
const string_t dkfh("dkfh");
const string_t stw("stw");
const string_t seeds("seeds");
const string_t reloc("reloc");
const string_t rlocate("rlocate");
const string_t ritem("ritem");
const string_t rtrap("rtrap");
const string_t rbomb("rbomb");
const string_t renemy("renemy");
const string_t racqs("racqs");
const string_t stratum("stratum");
const string_t marker("marker");
const string_t units("units");
const string_t lowers("lowers");
const string_t type("type");
const string_t ver("ver");
const string_t name("name");
const string_t rank("rank");
const string_t x("x");
const string_t z("z");
const string_t unit("unit");
const string_t race("race");
const string_t dir("dir");
const string_t ai("ai");
const string_t hug2("hug2");
const string_t npc("npc");
const string_t valet("valet");
const string_t no("no");
const string_t ext("ext");
const string_t rem("rem");
const string_t item("item");

// The returned span owns nothing; it stays valid after the call because the array is static. Its
// length follows from the array, so adding a key needs no count to be updated.
std::span<const string_t* const> game_data_keys() {
  static const string_t* const keys[] = {
      &inf,
      &ivalue,
      &fvalue,
      &svalue,
      &pc,
      &exist,
      &dvalet,
      &avalet,
      &cvalet,
      &vyriki,
      &ryriki,
      &rdrp,
      &items,
      &strage,
      &delivery,
      &notimport,
      &build,
      &shortcut,
      &kill,
      &bexp,
      &status,
      &dungeon,
      &dung2,
      &result,
      &battle,
  };
  return keys;
}

// Holds "result" and "pc" as the same objects as the game data list, so a pointer to either does
// not tell which list it came from.
std::span<const string_t* const> battle_keys() {
  static const string_t* const keys[] = {
      &turn,
      &general,
      &gacnd,
      &alert,
      &anacoustic,
      &loss,
      &hi,
      &radar,
      &result,
      &lyki,
      &lyriki,
      &dkfh,
      &stw,
      &seeds,
      &reloc,
      &rlocate,
      &ritem,
      &rtrap,
      &rbomb,
      &renemy,
      &racqs,
      &stratum,
      &marker,
      &units,
      &lowers,
      &type,
      &ver,
      &name,
      &rank,
      &x,
      &z,
      &unit,
      &race,
      &dir,
      &pc,
      &ai,
      &hug2,
      &npc,
      &valet,
      &no,
      &ext,
      &rem,
      &item,
  };
  return keys;
}

}  // namespace velkor::save_key
