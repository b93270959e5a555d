#pragma once
// GameSaveCodec: the hub's side of persistence. Turns the hub's state into a
// save record (`to_save`), takes a record back (`load_save`), judges save
// versions (load, reset, refuse) and runs the defaults-and-migration pass every
// loaded state goes through before play resumes.
// It knows the hub through ISaveCodecHub alone.
//
// Invariants:
//  - `to_save` never changes the live state; the record always carries
//    "version" SAVE_VERSION, so a written file is never mistaken for an old one.
//  - A record without a usable whole "version" is refused, never reset: only an
//    explicit old version (1..10) restarts the chapter.
//  - Refusals and resets leave the hub's state exactly as it was.
//  - Values of the wrong kind inside a loadable state never fail the load: the
//    defaults pass replaces them.
//  - Reached milestones and run checkpoints travel beside "state"; a record
//    without them counts them as empty. Since SaveVersion::SealedRecord the
//    file's checksum seals them too.
//  - A loaded state holds no wall-clock stamps (session_stamp_keys), and no
//    list past its cap (bound_loaded_lists).
//  - Kinds are repaired against a whole new game, with what the set-up adds
//    after the builder.
//  - A loaded game always fits a save file (MAX_RECORD_BYTES): an upgrade
//    that would outgrow it leaves the stored texts' people unnamed, and a
//    state that still does not fit is refused, never loaded to fail every save.
//
// Sections of the source: versions and their upgrades; outcomes; to_save;
// load_save; the defaults pass.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class ISaveCodecHub;
struct EffectApplyContext;
struct GameModules;

/// Every save version the game has written, oldest first, with why it changed.
enum class SaveVersion : int64_t {
  FirstLedger = 1,         // the first chapter-1 saves: grain kept as dated batches
  LastBatchLedger = 10,    // versions 2..10 reshaped the batch ledger; all restart the chapter
  SingleGrainLedger = 11,  // grain became one sheng count; squad members listed only by the squad
  RosterHoldsSquad = 12,   // the roster lists the squad's members itself
  SealedRecord = 13,       // the checksum seals the whole record, not the state alone
  OwnMemberIds = 14,       // the hired hunter and the boy leave the household's ids; texts name people
};

/// How the upgrades run (see GameSaveCodec::upgrade_state).
struct SaveUpgradeOptions {
  /// Name the people in stored texts (the upgrade to OwnMemberIds).
  bool name_people_in_texts = true;
};

class GameSaveCodec {
 public:
  static constexpr int64_t SAVE_VERSION = static_cast<int64_t>(SaveVersion::OwnMemberIds);
  static constexpr int64_t OLDEST_LOADABLE_VERSION = static_cast<int64_t>(SaveVersion::SingleGrainLedger);
  static constexpr int64_t MISSING_VERSION = -1;

  enum class Outcome { Loaded, Reset, RefusedVersion, RefusedContent, RefusedSize };

  /// The largest save record a loaded game may make: the save file's cap
  /// (SaveRepository::MAX_SAVE_BYTES), which the session checks is the same.
  static constexpr int64_t MAX_RECORD_BYTES = 16LL << 20;

  // Texts of the four outcomes.
  static constexpr const char* RESET_TITLE = "粮账量纲已经升级";
  static constexpr const char* RESET_BODY = "旧章节使用批次粮账，已为你重开本章；成就与局外记录仍然保留。";
  static constexpr const char* REFUSED_VERSION_TITLE = "旧档不可用";
  static constexpr const char* REFUSED_VERSION_BODY = "这份账本的年代对不上，不能直接续写。";
  static constexpr const char* REFUSED_CONTENT_TITLE = "账本损坏";
  static constexpr const char* REFUSED_CONTENT_BODY = "存档里缺了沈家的主账页，无法恢复。";
  static constexpr const char* LOADED_TITLE = "账本续上";
  static constexpr const char* LOADED_BODY = "沈家的旧账重新摊开，荒年的日子接着往下走。";
  /// A state that would not fit a save file once loaded.
  static constexpr const char* REFUSED_SIZE_TITLE = "账本过大";
  static constexpr const char* REFUSED_SIZE_BODY = "这份账本续上后超出存档上限，不能直接续写。";
  /// Told with a loaded game whose upgrade left the people of old records unnamed.
  static constexpr const char* NOTICE_NAMES_KEPT = "旧账篇幅过大，旧记录里的人名保持原样，进度照常保存。";

  /// The record's "version" as a whole number (12.0 counts); MISSING_VERSION
  /// when absent or not a whole number (a text "12" included).
  static int64_t save_version_of(const Value& save);
  /// What `load_save` would do with the record.
  static Outcome judge(const Value& save);
  /// The load result of an outcome: {"success", "blocked"/"reset", "title",
  /// "body", "emphasis"}; a size refusal carries "too_large".
  static Value outcome_result(Outcome outcome);

  /// The save record of the hub's state: {"version", "state", "achieved_milestones",
  /// "run_checkpoints"}. The state loses its release keys and its checkpoints,
  /// which move to "run_checkpoints". `achieved_milestones` is the list the
  /// milestone holder keeps (texts; anything else is dropped).
  static Value to_save(const ISaveCodecHub& hub, const Value& achieved_milestones = Value::array());

  /// Loads the record into the hub and answers the load result. On "loaded"
  /// the state is replaced and brought up to date; the other outcomes change no
  /// state. When `achieved_milestones` is given it is replaced by the record's
  /// list on "loaded" and "reset" whenever that list is not empty.
  static Value load_save(ISaveCodecHub& hub, const Value& save, Value* achieved_milestones = nullptr);
  /// The same for a record handed over, whose state and checkpoints are moved
  /// into the game instead of copied (the record is left emptied of them).
  static Value load_save(ISaveCodecHub& hub, Value&& save, Value* achieved_milestones = nullptr);

  /// The state a loadable record resumes with, after the defaults pass (pure:
  /// the hub is only read). `modules` may be null (the hub's modules are not
  /// reachable from outside it); module rows whose module is absent are skipped.
  using UpgradeOptions = SaveUpgradeOptions;
  static Value loaded_state(const ISaveCodecHub& hub, const Value& save, const GameModules* modules = nullptr,
                            const UpgradeOptions& options = {});
  /// The bytes of the save record a state and milestone list make (the file
  /// text less its checksum and version), as the writer prints it.
  static int64_t record_bytes(const Value& state, const Value& milestones);

  /// The defaults pass over a state written by version 11 or 12.
  static void ensure_loaded_state_defaults(Value& state, const ISaveCodecHub& hub, const GameModules* modules,
                                           int64_t loading_version);

  /// The load's rebuild of the quest, mainline and evidence sections from the
  /// whole state (with the completed quests' flags and unlocks). A failed
  /// attempt that changed the state goes through it too, so the unbroken game
  /// holds what a reload of its save would.
  static void rebuild_story_sections(Value& state, const ISaveCodecHub& hub);
  static void rebuild_story_sections(EffectApplyContext& ctx, const GameModules& modules);
  /// The same rebuild on the hub's live state, whose quest section may be
  /// known to stand as its rebuild (the quests' kept objectives follow it).
  static void rebuild_live_story_sections(Value& state, const ISaveCodecHub& hub);
  static void rebuild_story_sections(EffectApplyContext& ctx, const GameModules& modules, bool live);

  /// Upgrades chained by version, from `from_version` up to SAVE_VERSION (the
  /// one place that knows what each version changed).
  static void upgrade_state(Value& state, int64_t from_version, const GameModules* modules,
                            const UpgradeOptions& options = {});

  /// Member ids a state written before SaveVersion::OwnMemberIds gave the
  /// hired hands, and the ids they have now: the old ones are the household's
  /// ("doz" the little sister, "zu" the player).
  static const std::vector<std::pair<std::string, std::string>>& MOVED_MEMBER_IDS();
  /// The upgrade to SaveVersion::OwnMemberIds, on a state and on each of its
  /// checkpoints: the moved member ids wherever members are kept (roster,
  /// squad, farm managers, the wasteland station, the raid's defenders), and
  /// every stored text a player reads with the boy under his new name and the
  /// people named by id ("vuz看着…") under their catalogue names (one pass
  /// per text; skipped when `name_people_in_texts` is false).
  static void move_member_ids(Value& state, bool name_people_in_texts = true);

  /// Applies the action director's story fix ({} changes nothing).
  static void apply_action_director_migration(Value& state, const Value& fix);

  /// The milestone list of a record: its texts, in order (empty when absent).
  static Value milestones_of(const Value& save);

  /// What the session stamps on the state it writes (time played, the clock
  /// of the save): they travel in the file only, and loading takes them out
  /// of the state and of its checkpoints, so a game plays the same whenever
  /// it was saved.
  static const std::vector<std::string>& session_stamp_keys();

  /// Puts back, from `fresh` (a new game's state), every member whose kind
  /// (number, text, boolean, list, dictionary) differs from the new game's,
  /// dictionary by dictionary through every section (a number where a switch
  /// belongs counts as on when it is not 0); money that is not whole and at
  /// least 0 too. Members a new game lacks, and list elements, are left
  /// to the sections' own defaults.
  static void repair_kinds(Value& loaded, const Value& fresh);

  /// The longest list a loaded state keeps anywhere: a long game's longest is
  /// a 50-entry log. Longer ones are cut to their first entries.
  static constexpr size_t MAX_LOADED_LIST_LENGTH = 1000;
  /// Cuts the logs kept oldest first (event, action, reputation, milestone
  /// gossip and narration logs, also in the stored checkpoints) to their caps,
  /// keeping the newest entries, and every other list to MAX_LOADED_LIST_LENGTH.
  static void bound_loaded_lists(Value& state);

  /// Loaded numbers beyond this are pulled back to it: no count of the game
  /// comes near, and sums on int64's ends would overflow.
  static constexpr int64_t LOADED_NUMBER_LIMIT = 9007199254740992LL;  // 2^53
  /// Clamps every number of `value` (recursively) to +-LOADED_NUMBER_LIMIT,
  /// except numbers under keys ending in "seed" or "rng_state" (bit patterns,
  /// kept as written).
  static void clamp_loaded_numbers(Value& value);

 private:
  /// load_save; `owned` is the record when it was handed over (else null).
  static Value load_record(ISaveCodecHub& hub, const Value& save, Value* owned, Value* achieved_milestones);
};

}  // namespace tv
