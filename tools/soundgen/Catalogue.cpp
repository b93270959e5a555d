/*
 * Ties the path of each generated audio file to a recipe for its sound and the settings for its
 * encoding, and turns an entry into the bytes of that file. The table is built on first use and
 * then kept, but building it makes no sound: an entry only holds a closure. Rendering calls that
 * closure and hands the result to the encoder that the path's extension selects. The path is
 * therefore the lookup key, the choice of format and, for effects and ambience, the source of the
 * seed, so renaming such a file also changes how it sounds.
 */
#include "tools/soundgen/Catalogue.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "tools/soundgen/Sounds.h"

namespace tv::soundgen {
namespace {

// Each file's seed and Ogg serial come from its path, so adding a file moves no other.
uint64_t seed_of(const std::string& path) { return stable_hash(path); }

// Takes a path relative to the effects folder: "ui/click2.ogg" is stored, and hashed for the seed,
// as "assets/audio/sfx/ui/click2.ogg". The encoding settings keep the defaults of Entry.
Entry sfx(const std::string& file, std::string what, std::function<Sound(uint64_t)> make) {
  const std::string path = "assets/audio/sfx/" + file;
  const uint64_t seed = seed_of(path);
  // The closure owns both the generator and the seed, so it stays valid after this call returns,
  // and calling it again passes the same seed.
  return {path, std::move(what), [make = std::move(make), seed] { return make(seed); }};
}

// Like sfx, but with its own encoding settings and a loop flag. Pass false for a sound that does
// not lead back into its own start, as the thunder entry does.
Entry ambient(const std::string& file, std::string what, std::function<Sound(uint64_t)> make,
              bool loop = true) {
  const std::string path = "assets/audio/ambient/" + file;
  const uint64_t seed = seed_of(path);
  Entry e{path, std::move(what), [make = std::move(make), seed] { return make(seed); }};
  // Both settings are filled in whatever the format, and encode reads the one that fits: wind.ogg
  // uses the quality, thunder.mp3 the bitrate, and rain.wav neither.
  e.ogg_quality = 0.0f;
  e.mp3_kbps = 48;
  e.loop = loop;
  return e;
}

// Takes no seed from the path, unlike the two helpers above: the music depends on the Track value
// alone, so renaming a track's file leaves its notes as they are. The closure copies t because it
// runs long after this call has ended.
Entry track(const std::string& file, std::string what, Track t) {
  Entry e{"assets/audio/music/mp3/" + file, std::move(what), [t] { return music(t); }};
  e.mp3_kbps = 48;
  return e;
}

// Paths must stay unique, since find_entry stops at the first match and a second entry with the
// same path could not be reached through it. The extension must be one that encode knows; a wrong
// one is not noticed here, only when the entry is encoded.
std::vector<Entry> build() {
  return {
      // The interface.
      sfx("ui/click2.ogg", "click: a 60 ms tick of three short partials and a breath of noise, soft",
          ui_click),
      sfx("ui/switch10.ogg", "switch and popup: two wooden ticks, the second higher",
          [](uint64_t s) { return ui_switch(s, true); }),
      sfx("ui/switch11.ogg", "dismiss: two wooden ticks, the second lower",
          [](uint64_t s) { return ui_switch(s, false); }),
      sfx("ui/message.ogg", "blocked: a dull double knock, falling, low-passed", ui_blocked),
      sfx("ui/snap.ogg", "success: a small bell on C6 with a pluck a fifth below",
          [](uint64_t s) { return ui_chime(s, 1046.5); }),
      sfx("ui/snap1.ogg", "level-up's first note: the bell a fourth lower, on G5",
          [](uint64_t s) { return ui_chime(s, 784.0); }),
      // Goods and money.
      sfx("inventory/coin3.ogg", "coins: four clinks of inharmonic partials near 3 kHz", coins),
      sfx("inventory/beads.ogg", "beads: 28 tiny high clicks thinning out", beads),
      sfx("inventory/metal-clash.ogg", "critical loss: two dissonant metal strikes and a hiss", metal_clash),
      sfx("inventory/wood-small.ogg", "wood knock: a mallet on a beam, low partials, short", wood_knock),
      // Paper, books, seals.
      sfx("interact/bookFlip1.ogg", "page flip: a riffle of five paper flicks", page_riffle),
      sfx("interact/turn_page.ogg", "page turn: a rising paper swoosh and its flap", page_turn),
      sfx("interact/bookClose.ogg", "book close: a low thump and a puff of air", book_close),
      sfx("interact/scroll_unfurl.ogg", "scroll unfurl: crackling paper over a falling swoosh, a soft flap",
          scroll_unfurl),
      sfx("interact/stamp_seal.ogg", "seal stamp: a thud, 160 to 70 Hz, and a pressed cushion", stamp_thud),
      // Doors and wood.
      sfx("interact/door.ogg", "door: a stick-slip creak through wooden resonances, then the latch",
          door_open),
      sfx("interact/doorClose.ogg", "door close: a short creak, a heavy thud and the latch", door_close),
      sfx("interact/creak2.ogg", "partial failure: a slow wooden creak", creak),
      // Handling things.
      sfx("interact/beltHandle1.ogg", "pickup: a leather rustle and a buckle's jingle", belt_pickup),
      sfx("interact/harvest_crop.ogg", "harvest: rustling leaves and the pop of a pulled root", harvest),
      sfx("interact/fire_crackle.ogg", "fire: a low roar with random crackles and pops", fire_crackle),
      sfx("interact/water_splash.ogg", "splash: noise closing from bright to dull, bubbles rising",
          water_splash),
      sfx("interact/dustbin.ogg", "failure: a hollow metal bin knocked over, rattling", bin_clatter),
      sfx("interact/metalPot1.ogg", "metal pot: an iron pot's clang", pot_clang),
      sfx("interact/metalPot2.ogg", "cooking pot set on the stove: a clank, a bounce, a scrape",
          pot_set_down),
      sfx("interact/dirt_footstep.ogg", "footstep on dirt: heel and toe, dull noise with grit",
          footstep_dirt),
      // Fighting.
      sfx("battle/swing.ogg", "sword swing: a band of noise sweeping up and down",
          [](uint64_t s) { return sword_swing(s, 0); }),
      sfx("battle/swing2.ogg", "sword swing, longer and lower", [](uint64_t s) { return sword_swing(s, 1); }),
      sfx("battle/swing3.ogg", "sword swing, short and bright", [](uint64_t s) { return sword_swing(s, 2); }),
      sfx("battle/sword-unsheathe.ogg", "unsheathe: a rising metal scrape and its ring",
          [](uint64_t s) { return sword_unsheathe(s, 0); }),
      sfx("battle/sword-unsheathe2.ogg", "unsheathe, quicker and higher",
          [](uint64_t s) { return sword_unsheathe(s, 1); }),
      // Hunting.
      sfx("hunting/bow_release.ogg", "bow: the string's twang (a low pluck), a thump, the arrow's hiss",
          bow_release),
      sfx("hunting/spear_throw.ogg", "spear: a heavy low whoosh", spear_throw),
      sfx("hunting/grab_pounce.ogg", "pounce: body thumps, rustle and dirt", grab_pounce),
      sfx("hunting/rabbit_squeal.ogg", "rabbit: two thin squeaks near 2.4 kHz", rabbit_squeal),
      sfx("hunting/pheasant_call.ogg", "pheasant: two harsh calls and a whirr of wings", pheasant_call),
      sfx("farm/MudchuteAnimals/Mudchute_pig_2.ogg", "boar: three grunts, a low pulse train through formants",
          boar_grunt),
      [] {
        // A lambda called on the spot, so that one entry can start from sfx and then change a
        // single setting inside the initializer list.
        Entry e = sfx("xinhuo/xinhuo_arrive.mp3", "xinhuo: rising pentatonic bells in a shimmer of air",
                      xinhuo_arrive);
        e.mp3_kbps = 64;
        return e;
      }(),
      // Ambience.
      ambient("outdoor_ambiance.mp3", "outdoor: distant air and dry grass stirring, 20 s loop", outdoor_air),
      ambient("wind.ogg", "wind: swept noise with gusts and a faint whistle, 20 s loop", wind_loop),
      // Plain PCM is large: the WAV loop is short and at half rate, which the mixer doubles exactly.
      ambient("rain.wav", "rain: hiss, separate drops and drips, 10 s loop at 22.05 kHz",
              [](uint64_t s) { return rain_loop(s, 10, false, 22050); }),
      ambient("rain_thunder.ogg", "rain with a distant roll of thunder, 20 s loop",
              [](uint64_t s) { return rain_loop(s, 20, true, 44100); }),
      ambient("birds.ogg", "birds: three kinds of call over faint air, 20 s loop", birds_loop),
      ambient("crickets.ogg", "crickets: three chirping at their own pace, 16 s loop", crickets_loop),
      ambient("thunder.mp3", "thunder: a crack and a long low roll, played once", thunder, false),
      // Music.
      track("归烬原bgm.mp3", "main menu: D yu, 66 bpm, slow guqin over a bowed drone", Track::MainMenu),
      track("烬原如梦bgm.mp3", "dream: E jue in 3/4, 72 bpm, high plucks with an echo over breath",
            Track::Dream),
      track("故乡bgm.mp3", "hometown: G gong, 84 bpm, warm walking plucks over a bowed drone",
            Track::Hometown),
      track("荒原bgm.mp3", "wasteland: A shang, 58 bpm, sparse low guqin over a windy breath",
            Track::Wasteland),
      track("旷野bgm.mp3", "wilderness: C zhi, 96 bpm, flowing arpeggios", Track::Wilderness),
      track("村头茶馆bgm.mp3", "tea house: F gong in 2/4, 112 bpm, bright pipa tremolo and a clapper",
            Track::TeaHouse),
      track("惊雷bgm.mp3", "battle: E yu, 138 bpm, fast tremolo over a frame drum and a pedal bass",
            Track::Battle),
      track("人间烟火bgm.mp3", "fireworks: B-flat gong, 92 bpm, plucks and a soft street drum",
            Track::Fireworks),
  };
}

// The match is case-sensitive, so ".WAV" is not ".wav".
bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  // The length test must come first: the subtraction is unsigned and would wrap for a string
  // shorter than the tail. For "rain.wav" and ".wav" it gives 8 - 4 = 4, and the four characters
  // from there are compared.
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

const std::vector<Entry>& catalogue() {
  // Built once, on the first call, and never changed afterwards, so references and pointers to its
  // entries hold until the program exits.
  static const std::vector<Entry> entries = build();
  return entries;
}

// Needs the full path with its "assets/audio/" prefix, matched exactly; "ui/click2.ogg" alone
// finds nothing. The entry belongs to the catalogue, so the caller must not delete it.
const Entry* find_entry(const std::string& path) {
  for (const Entry& e : catalogue())
    if (e.path == path) return &e;
  // An unknown path gives null, which callers have to check before they use the result.
  return nullptr;
}

// Takes the sound separately from the entry, so a caller that already holds the samples can encode
// them without synthesising them again.
Bytes encode(const Entry& entry, const Sound& sound) {
  if (ends_with(entry.path, ".wav")) return encode_wav(sound);
  if (ends_with(entry.path, ".ogg")) return encode_ogg(sound, entry.ogg_quality, stable_hash(entry.path));
  if (ends_with(entry.path, ".mp3")) return encode_mp3(sound, entry.mp3_kbps);
  // Any other extension, or none, throws instead of returning empty bytes that could be written
  // out as a file.
  throw std::runtime_error("no encoder for " + entry.path);
}

// Synthesises the sound anew on each call, as nothing is cached, and lets the exception from
// encode pass through. An unsupported extension is thus reported only after the sound has been
// made.
Bytes render(const Entry& entry) { return encode(entry, entry.make()); }

}  // namespace tv::soundgen
