#pragma once
// The member names of the saved game state: the game-data block and the battle-state document.
// Each text exists once, so a key that both documents use ("pc", "result" ...) is one constant.
#include <span>

#include "vlib/text/basic_string.h"

namespace velkor::save_key {

extern const string_t inf;
extern const string_t ivalue;
extern const string_t fvalue;
extern const string_t svalue;
extern const string_t pc;
extern const string_t exist;
extern const string_t dvalet;
extern const string_t avalet;
extern const string_t cvalet;
extern const string_t vyriki;
extern const string_t ryriki;
extern const string_t rdrp;
extern const string_t items;
extern const string_t strage;
extern const string_t delivery;
extern const string_t notimport;
extern const string_t build;
extern const string_t shortcut;
extern const string_t kill;
extern const string_t bexp;
extern const string_t status;
extern const string_t dungeon;
extern const string_t dung2;
extern const string_t result;
extern const string_t battle;
extern const string_t turn;
extern const string_t general;
extern const string_t gacnd;
extern const string_t alert;
extern const string_t anacoustic;
extern const string_t loss;
extern const string_t hi;
extern const string_t radar;
extern const string_t lyki;
extern const string_t lyriki;
extern const string_t dkfh;
extern const string_t stw;
extern const string_t seeds;
extern const string_t reloc;
extern const string_t rlocate;
extern const string_t ritem;
extern const string_t rtrap;
extern const string_t rbomb;
extern const string_t renemy;
extern const string_t racqs;
extern const string_t stratum;
extern const string_t marker;
extern const string_t units;
extern const string_t lowers;
extern const string_t type;
extern const string_t ver;
extern const string_t name;
extern const string_t rank;
extern const string_t x;
extern const string_t z;
extern const string_t unit;
extern const string_t race;
extern const string_t dir;
extern const string_t ai;
extern const string_t hug2;
extern const string_t npc;
extern const string_t valet;
extern const string_t no;
extern const string_t ext;
extern const string_t rem;
extern const string_t item;

// The game-data block's members in the order the block writer emits them.
std::span<const string_t* const> game_data_keys();
// The battle-state document's and the floor objects' members.
std::span<const string_t* const> battle_keys();

}  // namespace velkor::save_key
