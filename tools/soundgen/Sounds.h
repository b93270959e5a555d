#pragma once
// Sounds: how each kind of packaged sound is made. Every builder is a pure
// function of its seed; the catalogue (Catalogue.h) names the file each one
// becomes.

#include <cstdint>

#include "tools/soundgen/Dsp.h"

namespace tv::soundgen {

// --- interface and interaction effects (Effects.cpp), 44.1 kHz ---------------
Sound ui_click(uint64_t seed);
Sound ui_switch(uint64_t seed, bool rising);
Sound ui_blocked(uint64_t seed);
Sound ui_chime(uint64_t seed, double freq);
Sound coins(uint64_t seed);
Sound beads(uint64_t seed);
Sound metal_clash(uint64_t seed);
Sound wood_knock(uint64_t seed);
Sound page_riffle(uint64_t seed);
Sound page_turn(uint64_t seed);
Sound book_close(uint64_t seed);
Sound door_open(uint64_t seed);
Sound door_close(uint64_t seed);
Sound creak(uint64_t seed);
Sound belt_pickup(uint64_t seed);
Sound scroll_unfurl(uint64_t seed);
Sound stamp_thud(uint64_t seed);
Sound harvest(uint64_t seed);
Sound fire_crackle(uint64_t seed);
Sound water_splash(uint64_t seed);
Sound bin_clatter(uint64_t seed);
Sound pot_clang(uint64_t seed);
Sound pot_set_down(uint64_t seed);
Sound footstep_dirt(uint64_t seed);
/// `variant` 0..2: three swings that differ in sweep and length.
Sound sword_swing(uint64_t seed, int variant);
Sound sword_unsheathe(uint64_t seed, int variant);
Sound bow_release(uint64_t seed);
Sound spear_throw(uint64_t seed);
Sound grab_pounce(uint64_t seed);
Sound rabbit_squeal(uint64_t seed);
Sound pheasant_call(uint64_t seed);
Sound boar_grunt(uint64_t seed);
Sound xinhuo_arrive(uint64_t seed);

// --- ambience (Ambience.cpp): loops, the last sample running into the first -
Sound outdoor_air(uint64_t seed);
Sound wind_loop(uint64_t seed);
Sound rain_loop(uint64_t seed, double seconds, bool thunder, int rate);
Sound birds_loop(uint64_t seed);
Sound crickets_loop(uint64_t seed);
/// One thunder clap and its roll (played once).
Sound thunder(uint64_t seed);

// --- music (Music.cpp) --------------------------------------------------------
enum class Track { MainMenu, Dream, Hometown, Wasteland, Wilderness, TeaHouse, Battle, Fireworks };
/// One loop of the track, at least 60 seconds long.
Sound music(Track track);

}  // namespace tv::soundgen
