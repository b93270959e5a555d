#pragma once
// Everything about save files on disk: where each owner's and slot's file lies,
// the checksummed envelope around a save record, the crash-safe write through a
// temporary file with a backup, recovery from the backup on read, the one-time
// moves of files from older layouts, slot summaries and the cloud bundle.
//
// Invariants:
// - Every operation touches only its arguments and the files, so the write may
//   run on a worker thread. The one thing kept between calls is, per path, the
//   bytes of the last file a write placed (under a lock): a main file with
//   exactly those bytes is known valid without parsing it again; any other
//   bytes are judged in full.
// - Paths are "user://..." texts (or absolute paths under the user data folder);
//   any other path is refused, and an account hash in a path must be 32
//   lower-case hex digits.
// - The backup always holds the last main file that was valid before the current
//   write; an invalid main file never overwrites a good backup. A write first
//   makes and checks its temporary file, then the valid main file becomes the
//   backup (renamed, so a full disk cannot cut it short), then the temporary
//   file becomes the main file: a kill in between leaves the slot to be read
//   from the backup, and a failed write leaves the good files as they were.
// - A file that fails validation, or one whose version a newer game wrote, is
//   copied aside ("<name>.corrupt-<unix>.json" / "<name>.refused-<unix>.json")
//   before anything replaces it; copies are never overwritten. What cannot be
//   copied (a folder, a symlink, a FIFO, an unreadable file) is moved aside.
// - Save files are read without following symlinks or waiting on FIFOs, and
//   written only by creating the temporary file anew and renaming it: nothing
//   is ever written through a symlink.
// - From WHOLE_RECORD_SEAL_VERSION on the checksum seals the whole record
//   (version, milestones, checkpoints and any other member); older versions
//   seal the state alone and are still read that way.
// - One writer or repairing reader per slot at a time: every write and every
//   read of an existing slot folder holds the slot's lock file
//   ("<main>.lock"), across threads and processes, so two writers never
//   touch each other's files and a save answered ok is on disk. The lock is
//   waited for a bounded time only (LOCK_WAIT_SECONDS unless the caller names
//   less); then the call refuses ("busy"). Without a lock nothing is written:
//   a write refuses, a read only reads a valid main file.
// - Under the lock, the temporary files of writers that were killed are
//   removed from the slot folder.
// - No file past MAX_SAVE_BYTES is read or written: a larger one is moved
//   aside from its size alone, never opened for reading.
// - The folders of a save path are real folders under the user data folder:
//   a file, a symlink (to a folder or dangling) or anything else standing
//   where one of them belongs is moved aside, never followed.
// - At most MAX_KEPT_COPIES kept copies per file and kind; older ones go.
// - Every failure is a result record with a Chinese "message"; nothing throws.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class SaveRepository {
 public:
  static constexpr const char* DEFAULT_SAVE_PATH = "user://saves/unbound/chapter1_save.json";
  static constexpr const char* LEGACY_SAVE_PATH = "user://chapter1_save.json";
  /// Fixed for the life of the save format: changing it invalidates every save.
  static constexpr const char* CHECKSUM_SALT = "tolvash-ledger-salt-v1!";
  static constexpr const char* CLOUD_BUNDLE_KIND = "back_to_tolvash_cloud_bundle";
  static constexpr int BUNDLE_VERSION = 1;
  static constexpr int SAVE_SCHEMA_VERSION = 2;
  /// The first save version whose checksum covers the whole record.
  static constexpr int64_t WHOLE_RECORD_SEAL_VERSION = 13;
  static constexpr const char* DEFAULT_SLOT_ID = "slot_01";
  static constexpr std::array<const char*, 3> SLOT_IDS = {"slot_01", "slot_02", "slot_03"};
  static constexpr const char* UNBOUND_OWNER = "unbound";
  static constexpr const char* DOWNLOAD_BACKUP_NAME = "cloud_download_backup.json";
  /// The largest save file read or written: a long game's save is well under
  /// 1 MiB, and the runner refuses request lines past the same size.
  static constexpr int64_t MAX_SAVE_BYTES = 16LL << 20;
  /// Kept copies of damaged or refused files, per file and kind: the newest stay.
  static constexpr int MAX_KEPT_COPIES = 5;
  /// The largest cloud bundle the game reads back: a bundle carries the save
  /// twice (the envelope and its state), with room for its own members.
  static constexpr int64_t MAX_BUNDLE_BYTES = 2 * MAX_SAVE_BYTES + (1LL << 20);
  /// How long a save's read or write waits for another holder of the slot's
  /// lock (a second instance, a hung disk) before it refuses.
  static constexpr double LOCK_WAIT_SECONDS = 3.0;
  /// The wait of a slot list: a held slot reads as busy, the others as they are.
  static constexpr double LIST_LOCK_WAIT_SECONDS = 0.5;
  /// Told when the slot's lock stayed held past the wait.
  static constexpr const char* MSG_SLOT_BUSY = "存档正被另一处占用，请稍后再试";
  /// Told when no lock file can be had (the slot folder takes no new file).
  static constexpr const char* MSG_LOCK_UNAVAILABLE = "存档无法加锁，未写入";

  // --- Owners, slots and paths ------------------------------------------------

  /// MD5 hex of the account's "open_id", or "" when it is empty or missing.
  static std::string account_hash_for_account(const Value& account);
  /// True for exactly 32 lower-case hex digits.
  static bool is_valid_account_hash(std::string_view hash);
  /// The owner's file of the layout before slots.
  static std::string save_path_for_account(const Value& account,
                                           const std::string& default_path = DEFAULT_SAVE_PATH);
  static std::string slot_save_path_for_account(const Value& account, const std::string& slot_id,
                                                const std::string& default_path = DEFAULT_SAVE_PATH);
  /// "" when the hash is neither blank nor a valid account hash.
  static std::string slot_save_path_for_account_hash(const std::string& account_hash,
                                                     const std::string& slot_id,
                                                     const std::string& default_path = DEFAULT_SAVE_PATH);
  static std::string normalize_slot_id(const std::string& slot_id);
  /// The slot folder a path lies in ("slot_02"), or "" for a path outside the slot layout.
  static std::string slot_id_for_path(const std::string& path);
  /// True for a "user://" path that stays under the user data folder (or an
  /// absolute path under it).
  static bool is_user_save_path(const std::string& path);
  /// Path without extension followed by ".bak.json".
  static std::string backup_path_for(const std::string& path);
  /// Path without extension followed by ".prereset.bak.json".
  static std::string prereset_backup_path_for(const std::string& path);
  /// Main path followed by ".tmp".
  static std::string temp_path_for(const std::string& path);
  /// Main path followed by ".lock": the slot's lock file.
  static std::string lock_path_for(const std::string& path);

  // --- Envelope ---------------------------------------------------------------

  /// MD5 hex of the canonical state text followed by CHECKSUM_SALT (the seal
  /// of versions before WHOLE_RECORD_SEAL_VERSION).
  static std::string calculate_checksum(const Value& state);
  /// MD5 hex of the canonical text of every member but "checksum", in order,
  /// followed by CHECKSUM_SALT.
  static std::string calculate_record_checksum(const Value& envelope);
  /// The checksum the envelope's own version calls for.
  static std::string checksum_for(const Value& envelope);
  /// Deep copy with a dictionary "state", its "checksum" and a whole "version" (2 when absent).
  static Value ensure_save_envelope(const Value& record);
  /// The same, built in the record itself (no copy of the state).
  static Value ensure_save_envelope(Value&& record);
  /// {"ok", "message"}.
  static Value validate_save_envelope(const Value& envelope);

  // --- Files ------------------------------------------------------------------

  /// {"ok", "save", "message", "recovered", "missing", "main_missing", "slot_id",
  /// "set_aside", "busy", "lock_unavailable"}: reads the main file, else
  /// recovers from the backup and repairs the main file. "missing" is true
  /// when neither file exists (no save yet), "main_missing" when the main file
  /// alone was absent; "set_aside" lists the copies kept of files that failed
  /// validation. "busy": another holder kept the slot's lock past
  /// `lock_wait_seconds`, nothing was read; "lock_unavailable": no lock could
  /// be had and the main file needed more than a read.
  static Value read_save_file(const std::string& path, double lock_wait_seconds = LOCK_WAIT_SECONDS);
  /// {"ok", "save", "message", "set_aside", "busy"}: the one write routine.
  static Value write_save_file(const std::string& path, const Value& record);
  /// The same, with the envelope built in the record handed over (the
  /// auto-save's own copy): no copy of the state.
  static Value write_save_file(const std::string& path, Value&& record);
  /// Moves the oldest layout's top-level file to `default_path`.
  static void migrate_legacy_save(const std::string& default_path = DEFAULT_SAVE_PATH);
  /// Moves an owner's file of the layout before slots into its slot 1.
  static Value migrate_account_save_to_slots(const Value& account,
                                             const std::string& default_path = DEFAULT_SAVE_PATH);
  /// Gives a file with "state" but no "checksum" its envelope.
  static void harden_file(const std::string& path);
  /// {"ok", "path", "message"}: copies the main file before a cloud download replaces it.
  static Value create_download_backup(const std::string& main_path);
  /// {"ok", "path", "message"}: keeps the main file aside as refused
  /// ("<name>.refused-<unix>.json"), as a write does with a file a newer game
  /// wrote, for a save the game would not load; ok with an empty path when
  /// there is no main file.
  static Value keep_refused_copy(const std::string& path);

  // --- Summaries --------------------------------------------------------------

  /// Three slot rows {"slot_id", "path", "exists", "summary", "busy"} in
  /// SLOT_IDS order; a slot whose lock is held reads as busy, not as empty.
  static Value list_slot_summaries(const Value& account, const std::string& default_path = DEFAULT_SAVE_PATH);
  static Value summary_from_save(const Value& save);
  static Value summary_from_state(const Value& state);
  static bool summaries_conflict(const Value& local, const Value& cloud);

  // --- Cloud bundle -----------------------------------------------------------

  static Value build_cloud_bundle(const Value& record, const std::string& account_hash,
                                  const std::string& game_version = "");
  /// {"ok", "message", "save"}.
  static Value extract_save_from_bundle(const Value& bundle, const std::string& expected_account_hash = "");
};

}  // namespace tv
