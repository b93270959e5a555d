#pragma once
// GameSession: the process-wide node "GameSession" that owns the one live hub,
// decides which save file belongs to the current player and slot, loads it when
// play starts and saves after every change.
//
// Invariants:
//  - At most one background write runs at a time; a flush asked for meanwhile
//    is remembered and run after a good completion.
//  - Every write started (background or synchronous) raises the generation; a
//    completion older than the latest write is ignored.
//  - A synchronous save waits for a running background write first, so two
//    writes never overlap and no write to an old path runs after a switch.
//  - The write works only on what it was handed (the path text and a payload
//    copied on the main thread); the hub is never touched off the main thread.
//  - Without a platform the session plays as a guest with cloud save off.
//  - A service handed in may be destroyed before the session: the session
//    reads each one through its lifetime and never touches one that has gone
//    (a gone platform is no platform).
//  - The start never waits long on the slot's lock: when another holder keeps
//    it (a second instance, a hung disk), the session holds a stand-in game,
//    says so in the load result, writes nothing over the slot and loads it at
//    the next start attempt once the lock is free ("held back").
// Main thread only, like every node.
//
// Sections of the source: life and start; merged options; save triggers; the
// save machinery; slots, accounts and binding.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/core/WorkerPool.h"

namespace tv {

class GameDataCenter;
class ISessionCloudSync;
class ISessionPlatform;
class ISessionRewards;
class Timer;

class GameSession : public Node {
 public:
  static constexpr const char* NODE_NAME = "GameSession";
  static constexpr const char* DEFAULT_SLOT_ID = "slot_01";
  static constexpr const char* DEFAULT_SLOT_SAVE_PATH = "user://saves/unbound/slot_01/chapter1_save.json";
  static constexpr double AUTO_SAVE_DEBOUNCE_SECONDS = 0.75;
  static constexpr std::array<double, 3> SAVE_RETRY_DELAYS = {5.0, 15.0, 30.0};
  static constexpr const char* ASYNC_SAVE_DISABLE_ENV = "QUORVEL_DISABLE_ASYNC_SAVE";
  static constexpr const char* CLOUD_SYNC_DISABLE_ENV = "QUORVEL_DISABLE_CLOUD_SYNC";
  static constexpr const char* ASYNC_SAVE_SETTING = "quorvel/save/async_enabled";
  static constexpr const char* SAVE_TASK_DESCRIPTION = "Quorvel save flush";
  static constexpr const char* RECOVERED_EVENT = "save_recovered_from_backup";

  static constexpr const char* SAVE_FAILED_FALLBACK = "账本暂时没有写入，请稍后重试。";
  static constexpr const char* READ_FAILED_FALLBACK = "主档无法读取";
  static constexpr const char* LOAD_FAILED_FALLBACK = "旧账无法恢复";
  static constexpr const char* MIGRATION_FAILED_FALLBACK = "旧档迁移失败";
  /// Told to the player when an unreadable file was kept aside and play starts over.
  static constexpr const char* NOTICE_UNREADABLE = "存档无法读取，原档已另存保留，本章从头开始。";
  /// The load result of a save that could not be read at all (damaged, or no
  /// file in its place): play starts over on a new chapter.
  static constexpr const char* DAMAGED_TITLE = "账本受损";
  static constexpr const char* DAMAGED_EMPHASIS = "另存保留";
  /// Follows a refusal body: the refused file is kept before the next save replaces it.
  static constexpr const char* NOTICE_REFUSED_SUFFIX = "原档会另存保留，不会被覆盖。";
  static constexpr const char* NOTICE_RECOVERED = "主档受损，已从备份恢复。";
  /// The main file was gone (not damaged) and the backup took its place.
  static constexpr const char* NOTICE_RECOVERED_MISSING = "主档缺失，已从备份恢复。";
  /// The load result while the slot's lock is held elsewhere.
  static constexpr const char* HELD_TITLE = "账本被占用";
  static constexpr const char* NOTICE_HELD = "这格存档正被另一处打开，暂未载入；稍后再试，原档不会被覆盖。";
  static constexpr const char* HELD_EMPHASIS = "暂未载入";
  /// How long the start waits for the slot's lock before it holds the slot back.
  static constexpr double START_LOCK_WAIT_SECONDS = 0.5;

  GameSession();
  ~GameSession() override;

  /// The session mounted directly under `root`, or nullptr.
  static GameSession* find_under(const Node* root);

  // --- Services (optional) ------------------------------------------------------
  /// The platform service; connects to its `account_changed`. nullptr: guest.
  void set_platform(ISessionPlatform* platform);
  void set_cloud_sync(ISessionCloudSync* cloud);
  /// The ad service's transaction record: every hub's rewarded commands check against it.
  void set_rewards(ISessionRewards* rewards);

  // --- Life ---------------------------------------------------------------------
  /// Creates and loads the hub when there is none; otherwise returns it.
  GameDataCenter* ensure_started(const Value& options = Value::object());
  GameDataCenter* center() const { return center_.get(); }
  /// A new chapter from the merged options, saved at once.
  GameDataCenter* reset_chapter1(const Value& options = Value::object());
  /// The hub's save record (no playtime or time stamp added).
  Value save_current();
  /// Marks dirty and saves synchronously now; true when the write succeeded.
  bool persist_current();
  /// Writes a save record of a game played outside the session (the runner's)
  /// to the slot's file of the current owner, once, stamped like the session's
  /// own saves; the session's hub is saved first and then let go, and the slot
  /// becomes the active one. {"ok", "message", "slot_id", "save_path"}.
  Value save_record_to_slot(const std::string& slot_id, const Value& record);
  /// Saves, loads the record into the current hub, saves again on success.
  Value load_saved(const Value& record);
  /// {"ok", "path", "message"}: copies the main file to its ".prereset.bak.json" name;
  /// for a reset load result, only the first time (later calls keep that copy).
  Value backup_current_save();
  void update_guide_state(const Value& record);
  void update_system_guide_state(const Value& record);
  Value guide_state();
  Value system_guide_state();
  /// The app lost focus: save now and, with cloud save on, upload.
  void on_focus_lost();

  // --- Slots, accounts and binding -----------------------------------------------
  Value select_slot(const std::string& slot_id);
  Value slot_summaries();
  std::string current_account_hash() const;
  std::string get_save_path_for_account(const Value& account) const;
  /// A guest game with real progress waits and the account has no slot 1 yet.
  bool should_bind_on_login(const std::string& account_hash) const;
  /// Whether a saved state was played: a successful command in its log, or a
  /// day past the first. A game opened and never played holds nothing to bind.
  static bool holds_played_progress(const Value& state);
  Value bind_unbound_to_account(const std::string& account_hash);
  Value reload_active_slot();
  /// Makes `slot_id` active for the current owner and loads it again (a bound guest save lands in slot 1).
  Value reload_slot(const std::string& slot_id);
  void handle_account_changed(const Value& account);

  // --- Reading ------------------------------------------------------------------
  const std::string& active_slot_id() const { return active_slot_id_; }
  const std::string& save_path() const { return save_path_; }
  /// Sets a path outside the slot layout (played as slot 1). Takes effect on the next start.
  void set_save_path(const std::string& path) { save_path_ = path; }
  const std::string& last_save_error() const { return last_save_error_; }
  /// The hub is a stand-in: the slot's save could not be read for its lock
  /// and is never written over until it loads.
  bool slot_held_back() const { return slot_held_back_; }
  /// The start's wait for the slot's lock (the runner's load waits as long as a save).
  void set_start_lock_wait(double seconds) { start_lock_wait_ = seconds; }
  const Value& last_load_result() const { return last_load_result_; }
  /// What the player should be told about the last load ("" for nothing).
  const std::string& load_notice() const { return load_notice_; }
  const Value& achieved_milestones() const { return achieved_milestones_; }
  /// Whole seconds played on this game: the loaded save's and this session's.
  int64_t playtime_seconds() const;
  bool background_saving_enabled() const;
  bool cloud_save_enabled() const;
  bool is_dirty() const { return dirty_; }
  bool write_in_flight() const { return in_flight_; }
  int64_t save_generation() const { return generation_; }
  int failure_streak() const { return failure_streak_; }
  Timer* debounce_timer() const { return timer_; }

  Signal<GameDataCenter*> center_changed;
  Signal<const std::string&> save_failed;

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  Value merged_default_options(const Value& options) const;
  void replace_center(std::unique_ptr<GameDataCenter> hub, bool notify = true);
  void on_command_dispatched(const Value& command, const Value& result);
  void on_state_changed();
  Value prepare_payload();
  /// Adds the play time and the save time to a record's state: the stamps
  /// live in the file only, never in the hub's state.
  void stamp_payload(Value& record);
  /// Makes the slot active with its path, without starting a hub.
  void switch_slot(const std::string& slot_id);
  bool flush_debounced_save();
  bool flush_save_sync();
  void on_async_complete(int64_t generation, const Value& write_result);
  void schedule_retry();
  bool refuse_held_back();
  void offer_cloud_upload();
  void report_save_failure(const std::string& message);
  void run_migrations_once();
  void migrate_account(const Value& account);
  Value current_account() const;
  bool has_custom_path() const;
  std::string guest_file() const;
  WorkerPool* worker_pool() const;
  /// Each service handed in, or nullptr once it has gone.
  ISessionPlatform* platform() const;
  ISessionCloudSync* cloud() const;
  ISessionRewards* rewards() const;

  std::unique_ptr<GameDataCenter> center_;
  ISessionPlatform* platform_ = nullptr;
  std::weak_ptr<void> platform_life_;
  ISessionCloudSync* cloud_ = nullptr;
  std::weak_ptr<void> cloud_life_;
  ISessionRewards* rewards_ = nullptr;
  std::weak_ptr<void> rewards_life_;
  uint64_t account_connection_ = 0;
  uint64_t state_connection_ = 0;
  uint64_t dispatch_connection_ = 0;
  Timer* timer_ = nullptr;

  std::string active_slot_id_ = DEFAULT_SLOT_ID;
  std::string save_path_ = DEFAULT_SLOT_SAVE_PATH;
  std::string last_save_error_;
  Value last_load_result_ = Value::object();
  std::string load_notice_;
  Value achieved_milestones_ = Value::array();
  Value current_milestones() const;
  void hand_milestones_to_detector();

  bool migrated_ = false;
  bool slot_held_back_ = false;
  double start_lock_wait_ = START_LOCK_WAIT_SECONDS;
  double playtime_accumulator_ = 0.0;
  int64_t playtime_base_ = 0;  // whole seconds of the loaded save and earlier payloads
  bool dirty_ = false;
  bool force_next_ = false;
  int64_t pending_cloud_day_ = -1;
  bool in_flight_ = false;
  WorkerPool::TaskId task_id_ = -1;
  WorkerPool* task_pool_ = nullptr;
  bool pending_again_ = false;
  int64_t generation_ = 0;
  int failure_streak_ = 0;
};

}  // namespace tv
