// GameSession. Sections: life and start; merged options; save triggers; the
// save machinery; slots, accounts and binding.

#include "services/session/GameSession.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/core/Timer.h"
#include "services/save/SaveRepository.h"
#include "services/session/ISessionCloudSync.h"
#include "services/session/ISessionPlatform.h"
#include "services/session/ISessionRewards.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/liveops/ReleaseFeatureService.h"

namespace tv {

static_assert(SaveRepository::WHOLE_RECORD_SEAL_VERSION == static_cast<int64_t>(SaveVersion::SealedRecord),
              "the repository seals whole records from the version the codec names for it");
static_assert(GameSaveCodec::MAX_RECORD_BYTES == SaveRepository::MAX_SAVE_BYTES,
              "a loaded game fits the save file the repository writes");

namespace {

bool command_forces_save(const std::string& type) {
  for (const char* family : {"calendar.", "period.", "mainline.", "run."}) {
    if (starts_with(type, family)) return true;
  }
  for (const char* story : {"story.select_branch_choice", "story.mark_script_read", "story.skip_script",
                            "story.complete_side_arc"}) {
    if (type == story) return true;
  }
  return false;
}

Value closed_ads_config() {
  return Value{{"ads", Value{{"enabled", false},
                             {"rewarded_rewind_enabled", false},
                             {"rewarded_rewind_max_per_run", 1},
                             {"rewarded_placement_id", "run_rewind_once"},
                             {"suihua_refill_enabled", false},
                             {"suihua_refill_placement_id", "suihua_refill_daily"},
                             {"xinhuo_relief_enabled", false},
                             {"xinhuo_relief_placement_id", "xinhuo_relief_daily"}}}};
}

std::string parent_folder(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string perf_line(const char* reason, const char* ok, double elapsed_ms) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "[PERF][SAVE] reason=%s ok=%s elapsed_ms=%.2f", reason, ok,
                elapsed_ms);
  return buffer;
}

double elapsed_ms_since(uint64_t start_usec) {
  return static_cast<double>(Clock::ticks_usec() - start_usec) / 1000.0;
}

}  // namespace

// ============================================================================
// Life and start
// ============================================================================

GameSession::GameSession() : Node(NODE_NAME) {
  // The debounce timer also carries the retry delays.
  auto timer = std::make_unique<Timer>("AutoSaveTimer");
  timer->set_one_shot(true);
  timer->set_wait_time(AUTO_SAVE_DEBOUNCE_SECONDS);
  timer_ = add_child(std::move(timer));
  timer_->timeout.connect(this, [this] { flush_debounced_save(); });
}

GameSession::~GameSession() {
  end_lifetime();
  // A write still running finishes on its own; its completion is dropped with the pool's
  // callbacks once it sees this session gone.
  if (center_) {
    center_->state_changed.disconnect(state_connection_);
    center_->command_dispatched.disconnect(dispatch_connection_);
  }
  // The platform may have gone first (services are torn down in any order).
  if (ISessionPlatform* p = platform()) p->account_changed.disconnect(account_connection_);
}

GameSession* GameSession::find_under(const Node* root) {
  return root != nullptr ? dynamic_cast<GameSession*>(root->get_node(NODE_NAME)) : nullptr;
}

void GameSession::set_platform(ISessionPlatform* platform) {
  if (ISessionPlatform* old = this->platform()) old->account_changed.disconnect(account_connection_);
  platform_ = platform;
  platform_life_ = platform != nullptr ? platform->platform_lifetime() : std::weak_ptr<void>();
  account_connection_ = 0;
  if (platform_ != nullptr) {
    account_connection_ = platform_->account_changed.connect(
        this, [this](const Value& account) { handle_account_changed(account); });
  }
}

ISessionPlatform* GameSession::platform() const { return platform_life_.expired() ? nullptr : platform_; }

ISessionCloudSync* GameSession::cloud() const { return cloud_life_.expired() ? nullptr : cloud_; }

ISessionRewards* GameSession::rewards() const { return rewards_life_.expired() ? nullptr : rewards_; }

namespace {

GameDataCenter::RewardCheckSource reward_source_of(ISessionRewards* rewards) {
  if (rewards == nullptr) return {};
  return [rewards, life = rewards->rewards_lifetime()](const std::string& kind) {
    return life.expired() ? std::function<bool(const std::string&)>() : rewards->reward_check(kind);
  };
}

}  // namespace

void GameSession::set_cloud_sync(ISessionCloudSync* cloud) {
  cloud_ = cloud;
  cloud_life_ = cloud != nullptr ? cloud->cloud_lifetime() : std::weak_ptr<void>();
}

void GameSession::set_rewards(ISessionRewards* rewards) {
  rewards_ = rewards;
  rewards_life_ = rewards != nullptr ? rewards->rewards_lifetime() : std::weak_ptr<void>();
  if (center_) center_->set_reward_checks(reward_source_of(this->rewards()));
}

void GameSession::_enter_tree() {
  // SEAM (cloud coordinator, guide director): they are handed in with
  // set_cloud_sync and mounted by the app until their nodes exist.
  ensure_started();
}

void GameSession::_process(double delta) {
  if (delta > 0.0 && std::isfinite(delta)) playtime_accumulator_ += delta;
}

namespace {

// The slot's lock could not be had: what stands there is not to be read as
// "no save", nor written over.
bool held_back(const Value& read) { return get_bool(read, "busy") || get_bool(read, "lock_unavailable"); }

}  // namespace

GameDataCenter* GameSession::ensure_started(const Value& options_in) {
  run_migrations_once();
  if (center_ && !slot_held_back_) return center_.get();

  // A stand-in is in place: the slot is tried again without waiting, since
  // screens ask for the hub often (the menu, each page's set-up).
  const Value read = SaveRepository::read_save_file(save_path_, center_ ? 0.0 : start_lock_wait_);
  // Still held: the stand-in stays, and the next attempt reads again.
  if (center_ && held_back(read)) return center_.get();

  const Value options = options_in.is_object() ? options_in : Value::object();
  load_notice_.clear();
  playtime_base_ = 0;
  Value save;
  Value damaged;  // the load result of a file that could not be read
  if (get_bool(read, "ok")) {
    save = get_dict(read, "save");
    last_save_error_.clear();
    if (get_bool(read, "recovered")) {
      load_notice_ = get_bool(read, "main_missing") ? NOTICE_RECOVERED_MISSING : NOTICE_RECOVERED;
      // The slot id, never a path: paths hold the account hash and the device's folders.
      if (ISessionPlatform* p = platform())
        p->track_event(RECOVERED_EVENT, Value{{"slot_id", get_string(read, "slot_id")}});
    }
  } else if (get_bool(read, "missing")) {
    last_save_error_.clear();  // no save yet is not damage
  } else if (held_back(read)) {
    last_save_error_ = get_string(read, "message");
    load_notice_ = NOTICE_HELD;
    damaged = Value{
        {"success", false},           {"blocked", true},     {"busy", true},
        {"title", HELD_TITLE},        {"body", NOTICE_HELD}, {"emphasis", Value::array({HELD_EMPHASIS})},
        {"message", last_save_error_}};
  } else {
    const std::string message = get_string(read, "message");
    last_save_error_ = message.empty() ? READ_FAILED_FALLBACK : message;
    const bool kept = !array_ref(read, "set_aside").empty();
    load_notice_ = kept ? std::string(NOTICE_UNREADABLE) : last_save_error_;
    damaged = Value{{"success", false},
                    {"blocked", true},
                    {"damaged", true},
                    {"title", DAMAGED_TITLE},
                    {"body", load_notice_},
                    {"emphasis", Value::array({kept ? DAMAGED_EMPHASIS : last_save_error_.c_str()})},
                    {"message", last_save_error_}};
  }

  const bool have_save = save.is_object() && !save.empty();
  Value start = have_save && options.empty() ? GameDataCenter::chapter1_options_from_save(save) : options;
  replace_center(GameDataCenter::new_chapter1(merged_default_options(start)));
  slot_held_back_ = held_back(read);

  if (have_save) {
    // The record is handed over (its state moves into the game): what is read
    // of it afterwards is read first.
    const int64_t saved_playtime = get_int(dict_ref(save, "state"), "playtime_seconds", 0);
    last_load_result_ = GameSaveCodec::load_save(*center_, std::move(save), &achieved_milestones_);
    hand_milestones_to_detector();
    if (!get_bool(last_load_result_, "success")) {
      const std::string body = get_string(last_load_result_, "body");
      last_save_error_ = body.empty() ? LOAD_FAILED_FALLBACK : body;
      load_notice_ = last_save_error_ + NOTICE_REFUSED_SUFFIX;
      // A save too large to go on from is kept before the new chapter's
      // first write; until it is, nothing is written over it.
      if (get_bool(last_load_result_, "too_large") &&
          !get_bool(SaveRepository::keep_refused_copy(save_path_), "ok"))
        slot_held_back_ = true;
    } else {
      playtime_base_ = std::max<int64_t>(0, saved_playtime);
      if (get_bool(last_load_result_, "reset")) last_save_error_.clear();
      const std::string told = get_string(last_load_result_, "notice");
      if (!told.empty() && load_notice_.empty()) load_notice_ = told;
    }
  } else {
    last_load_result_ = damaged.is_object() ? damaged : Value::object();
  }
  if (!load_notice_.empty() && !last_load_result_.empty()) last_load_result_["notice"] = load_notice_;
  return center_.get();
}

GameDataCenter* GameSession::reset_chapter1(const Value& options) {
  last_load_result_ = Value::object();
  load_notice_.clear();
  playtime_base_ = 0;
  replace_center(GameDataCenter::new_chapter1(merged_default_options(options)));
  persist_current();
  return center_.get();
}

Value GameSession::save_current() {
  ensure_started();
  return GameSaveCodec::to_save(*center_, current_milestones());
}

// The hub's detector holds the milestones reached since the last load; the
// session's list alone would lose them and a reload would pay them again.
Value GameSession::current_milestones() const {
  if (center_ && center_->modules().milestone_detector)
    return center_->modules().milestone_detector->get_achieved_ids();
  return achieved_milestones_;
}

void GameSession::hand_milestones_to_detector() {
  if (!center_ || !center_->modules().milestone_detector) return;
  if (!achieved_milestones_.empty())
    center_->modules().milestone_detector->load_achieved(achieved_milestones_);
  // What the detector kept: ids no milestone names are dropped, not saved again.
  achieved_milestones_ = center_->modules().milestone_detector->get_achieved_ids();
}

bool GameSession::persist_current() {
  ensure_started();
  dirty_ = true;
  return flush_save_sync();
}

Value GameSession::load_saved(const Value& record) {
  persist_current();
  GameDataCenter* hub = ensure_started();
  Value result = GameSaveCodec::load_save(*hub, record, &achieved_milestones_);
  hand_milestones_to_detector();
  last_load_result_ = result;
  if (get_bool(result, "success")) {
    if (!get_bool(result, "reset")) {
      // The hub now holds the game the player chose: it may take the slot.
      slot_held_back_ = false;
      playtime_base_ = std::max<int64_t>(0, get_int(dict_ref(record, "state"), "playtime_seconds", 0));
    }
    persist_current();
  }
  return result;
}

Value GameSession::backup_current_save() {
  Value r = Value::object();
  if (!files::exists(save_path_)) {
    r["ok"] = false;
    r["path"] = "";
    r["message"] = "当前没有可备份的存档";
    return r;
  }
  const std::string path = SaveRepository::prereset_backup_path_for(save_path_);
  // The old save a reset replaces is copied once: by a second look the file
  // may already hold the fresh chapter, and copying it would lose the old one.
  const bool for_reset = get_bool(last_load_result_, "reset");
  if (for_reset && get_bool(last_load_result_, "reset_backed_up") && files::exists(path)) {
    r["ok"] = true;
    r["path"] = path;
    r["message"] = "";
    return r;
  }
  const bool ok = files::copy_file(save_path_, path);
  if (ok && for_reset) last_load_result_["reset_backed_up"] = true;
  r["ok"] = ok;
  r["path"] = path;
  r["message"] = ok ? "" : "备份写入失败";
  return r;
}

void GameSession::update_guide_state(const Value& record) {
  GameDataCenter* hub = ensure_started();
  // SEAM (hub guide records): until the hub offers set_guide_state, the record
  // travels as an ordinary state write through the load path's access.
  Value& state = const_cast<Value&>(hub->state());
  state["guide_state"] = record.is_object() ? record : Value::object();
  hub->wrote_all();
  persist_current();
}

void GameSession::update_system_guide_state(const Value& record) {
  GameDataCenter* hub = ensure_started();
  Value& state = const_cast<Value&>(hub->state());
  state["system_guide_state"] = record.is_object() ? record : Value::object();
  hub->wrote_all();
  persist_current();
}

// Read from the state itself: the records are written outside the effect
// road, so a cached snapshot may still hold the previous record.
Value GameSession::guide_state() {
  GameDataCenter* hub = ensure_started();
  return get_dict(hub->state(), "guide_state");
}

Value GameSession::system_guide_state() {
  GameDataCenter* hub = ensure_started();
  return get_dict(hub->state(), "system_guide_state");
}

void GameSession::on_focus_lost() {
  persist_current();
  // A stand-in is nobody's game: it never goes to the cloud either.
  if (slot_held_back_) return;
  if (ISessionCloudSync* c = cloud(); c != nullptr && cloud_save_enabled()) c->upload_local_to_cloud(false);
}

// ============================================================================
// Merged options
// ============================================================================

Value GameSession::merged_default_options(const Value& options) const {
  Value merged = options.is_object() ? options : Value::object();
  if (!has(merged, "release_config")) {
    const Node* root = get_tree() != nullptr ? get_tree()->root() : nullptr;
    merged["release_config"] = ReleaseFeatureService::release_config_snapshot(root);
  }
  // A loaded or boot game plays under the installed ad rules too, not only a new one from the menu.
  if (!has(merged, "ads_config")) {
    const ISessionRewards* r = rewards();
    merged["ads_config"] = r != nullptr ? r->config_snapshot() : closed_ads_config();
  }
  if (!has(merged, "build_profile")) {
    // The platform configuration names the profile a release build plays.
    const ISessionPlatform* p = platform();
    const std::string configured = p != nullptr ? trim(p->gameplay_build_profile()) : "";
    merged["build_profile"] =
        configured.empty() ? std::string(GameDataCenter::DEFAULT_BUILD_PROFILE) : configured;
  }
  return merged;
}

void GameSession::replace_center(std::unique_ptr<GameDataCenter> hub, bool notify) {
  if (center_) {
    center_->state_changed.disconnect(state_connection_);
    center_->command_dispatched.disconnect(dispatch_connection_);
  }
  state_connection_ = dispatch_connection_ = 0;
  // A new hub is a new game: its milestones come only from the save it loads.
  if (hub) achieved_milestones_ = Value::array();
  center_ = std::move(hub);
  slot_held_back_ = false;  // the start that built a stand-in says so again
  dirty_ = false;
  force_next_ = false;
  if (!center_) return;
  center_->set_reward_checks(reward_source_of(rewards()));
  state_connection_ = center_->state_changed.connect(this, [this] { on_state_changed(); });
  dispatch_connection_ = center_->command_dispatched.connect(
      this, [this](const Value& command, const Value& result) { on_command_dispatched(command, result); });
  if (notify) center_changed.emit(center_.get());
}

// ============================================================================
// Save triggers
// ============================================================================

void GameSession::on_command_dispatched(const Value& command, const Value& result) {
  if (ISessionRewards* r = rewards()) r->observe_command(command, result);
  // A failed attempt is saved at once when it changed the state (the hub then
  // says so): a roll that missed must not be taken back by closing the game.
  if (get_bool(result, "success")) {
    if (command_forces_save(get_string(command, "type"))) force_next_ = true;
  } else if (get_string(result, "execution_status") == "error") {
    force_next_ = true;
  }
}

void GameSession::on_state_changed() {
  if (!center_) return;
  dirty_ = true;
  pending_cloud_day_ = std::max<int64_t>(1, get_int(center_->state(), "day", 1));
  if (force_next_) {
    force_next_ = false;
    flush_debounced_save();
    return;
  }
  timer_->start(AUTO_SAVE_DEBOUNCE_SECONDS);
}

// ============================================================================
// The save machinery
// ============================================================================

bool GameSession::background_saving_enabled() const {
  if (env::get(ASYNC_SAVE_DISABLE_ENV).has_value()) return false;
  if (project_settings::has(ASYNC_SAVE_SETTING)) return project_settings::get_bool(ASYNC_SAVE_SETTING, true);
  return !project_settings::is_headless();
}

bool GameSession::cloud_save_enabled() const {
  if (env::get(CLOUD_SYNC_DISABLE_ENV).has_value()) return false;
  const ISessionPlatform* p = platform();
  return p != nullptr && p->is_cloud_save_enabled();
}

WorkerPool* GameSession::worker_pool() const {
  // Completions come back through the tree's frame poll; outside a tree no
  // frame would ever deliver them, so saving is synchronous there.
  return get_tree() != nullptr ? &get_tree()->worker_pool() : nullptr;
}

void GameSession::stamp_payload(Value& record) {
  Value& state = record["state"];
  if (!state.is_object()) state = Value::object();
  const auto whole_seconds = static_cast<int64_t>(std::floor(playtime_accumulator_));
  playtime_base_ += whole_seconds;
  playtime_accumulator_ = 0.0;  // the fraction of a second is dropped
  state["playtime_seconds"] = playtime_base_;
  state["updated_at"] = static_cast<int64_t>(std::floor(Clock::unix_time()));
}

Value GameSession::prepare_payload() {
  Value payload = GameSaveCodec::to_save(*center_, current_milestones());
  stamp_payload(payload);
  return payload;
}

int64_t GameSession::playtime_seconds() const {
  return playtime_base_ + static_cast<int64_t>(std::floor(playtime_accumulator_));
}

bool GameSession::flush_debounced_save() {
  if (!center_ || !dirty_) return true;
  if (slot_held_back_) return refuse_held_back();
  timer_->stop();
  WorkerPool* pool = worker_pool();
  if (!background_saving_enabled() || pool == nullptr) return flush_save_sync();
  if (in_flight_) {
    pending_again_ = true;
    return true;
  }
  const uint64_t start = Clock::ticks_usec();
  dirty_ = false;
  Value payload = prepare_payload();
  const int64_t generation = ++generation_;
  in_flight_ = true;
  task_pool_ = pool;
  const std::string path = save_path_;
  std::weak_ptr<void> alive = lifetime();
  task_id_ = pool->add_task(
      // The work runs once: the record is handed over, so the write builds its
      // envelope in it instead of copying the state.
      [path, payload = std::move(payload)]() mutable {
        return SaveRepository::write_save_file(path, std::move(payload));
      },
      [this, alive, generation](Value result) {
        if (alive.expired()) return;
        on_async_complete(generation, result);
      },
      SAVE_TASK_DESCRIPTION);
  log::info(perf_line("flush_async_main", "pending", elapsed_ms_since(start)));
  return true;
}

void GameSession::on_async_complete(int64_t generation, const Value& write_result) {
  if (generation == generation_) {
    in_flight_ = false;
    task_id_ = -1;
    task_pool_ = nullptr;
  }
  // A newer write (or a synchronous one) already speaks for the file.
  if (generation < generation_) return;
  if (!get_bool(write_result, "ok")) {
    dirty_ = true;
    last_save_error_ = get_string(write_result, "message");
    schedule_retry();
    report_save_failure(last_save_error_);
    return;
  }
  last_save_error_.clear();
  failure_streak_ = 0;
  offer_cloud_upload();
  if (pending_again_) {
    pending_again_ = false;
    flush_debounced_save();
  }
}

bool GameSession::flush_save_sync() {
  if (!center_ || !dirty_) return true;
  if (slot_held_back_) return refuse_held_back();
  timer_->stop();
  // Raised before waiting, so the running write's completion (handed back by
  // the wait) is already stale and dropped.
  ++generation_;
  if (in_flight_ && task_pool_ != nullptr && task_id_ >= 0) task_pool_->wait_for(task_id_);
  in_flight_ = false;
  task_id_ = -1;
  task_pool_ = nullptr;
  pending_again_ = false;

  const uint64_t start = Clock::ticks_usec();
  dirty_ = false;
  const Value result = SaveRepository::write_save_file(save_path_, prepare_payload());
  const bool ok = get_bool(result, "ok");
  last_save_error_ = ok ? "" : get_string(result, "message");
  if (!ok) report_save_failure(last_save_error_);
  log::info(perf_line("flush_sync", ok ? "true" : "false", elapsed_ms_since(start)));
  if (!ok) {
    dirty_ = true;
    schedule_retry();
    return false;
  }
  failure_streak_ = 0;
  offer_cloud_upload();
  return true;
}

bool GameSession::refuse_held_back() {
  // The stand-in is never written over the slot's real save; the next start
  // attempt loads that save once its lock is free.
  timer_->stop();
  last_save_error_ = SaveRepository::MSG_SLOT_BUSY;
  return false;
}

void GameSession::schedule_retry() {
  failure_streak_ = std::min(failure_streak_ + 1, static_cast<int>(SAVE_RETRY_DELAYS.size()));
  timer_->start(SAVE_RETRY_DELAYS[static_cast<size_t>(failure_streak_ - 1)]);
}

void GameSession::report_save_failure(const std::string& message) {
  const std::string trimmed = trim(message);
  save_failed.emit(trimmed.empty() ? std::string(SAVE_FAILED_FALLBACK) : trimmed);
}

void GameSession::offer_cloud_upload() {
  ISessionCloudSync* c = cloud();
  if (!cloud_save_enabled() || pending_cloud_day_ < 0 || !is_inside_tree() || c == nullptr) return;
  c->check_auto_upload(pending_cloud_day_);
  pending_cloud_day_ = -1;
}

// ============================================================================
// Slots, accounts and binding
// ============================================================================

Value GameSession::current_account() const {
  const ISessionPlatform* p = platform();
  if (p == nullptr) return Value::object();
  const Value account = p->current_account();
  return account.is_object() ? account : Value::object();
}

std::string GameSession::current_account_hash() const {
  return platform() != nullptr ? SaveRepository::account_hash_for_account(current_account()) : std::string();
}

std::string GameSession::get_save_path_for_account(const Value& account) const {
  return SaveRepository::slot_save_path_for_account(account, active_slot_id_);
}

bool GameSession::has_custom_path() const {
  return !save_path_.empty() && save_path_.find("/slot_0") == std::string::npos;
}

std::string GameSession::guest_file() const {
  const std::string slot_file = SaveRepository::slot_save_path_for_account_hash("", DEFAULT_SLOT_ID);
  return files::exists(slot_file) ? slot_file : std::string(SaveRepository::DEFAULT_SAVE_PATH);
}

void GameSession::run_migrations_once() {
  if (migrated_) return;
  migrated_ = true;
  SaveRepository::migrate_legacy_save(SaveRepository::DEFAULT_SAVE_PATH);
  migrate_account(current_account());
}

void GameSession::migrate_account(const Value& account) {
  const Value r = SaveRepository::migrate_account_save_to_slots(account, SaveRepository::DEFAULT_SAVE_PATH);
  if (!get_bool(r, "ok")) {
    const std::string message = get_string(r, "message");
    last_save_error_ = message.empty() ? MIGRATION_FAILED_FALLBACK : message;
  }
}

void GameSession::switch_slot(const std::string& id) {
  const std::string custom = id == DEFAULT_SLOT_ID && has_custom_path() ? save_path_ : std::string();
  if (center_) persist_current();
  active_slot_id_ = id;
  replace_center(nullptr, false);
  const Value account = current_account();
  migrate_account(account);
  save_path_ = !custom.empty() ? custom : get_save_path_for_account(account);
}

Value GameSession::select_slot(const std::string& slot_id) {
  const std::string id = SaveRepository::normalize_slot_id(slot_id);
  if (id != active_slot_id_ || !center_) {
    switch_slot(id);
    ensure_started();
  }
  return Value{{"success", true}, {"slot_id", active_slot_id_}, {"save_path", save_path_}};
}

Value GameSession::save_record_to_slot(const std::string& slot_id, const Value& record) {
  run_migrations_once();
  switch_slot(SaveRepository::normalize_slot_id(slot_id));
  Value payload = record.is_object() ? record : Value::object();
  // The record carries its own play time; the session adds what it played.
  playtime_base_ = std::max<int64_t>(0, get_int(dict_ref(payload, "state"), "playtime_seconds", 0));
  stamp_payload(payload);
  ++generation_;
  const Value written = SaveRepository::write_save_file(save_path_, std::move(payload));
  const bool ok = get_bool(written, "ok");
  last_save_error_ = ok ? "" : get_string(written, "message");
  if (!ok) report_save_failure(last_save_error_);
  return Value{
      {"ok", ok}, {"message", last_save_error_}, {"slot_id", active_slot_id_}, {"save_path", save_path_}};
}

Value GameSession::slot_summaries() {
  if (has_custom_path()) {
    const Value read = SaveRepository::read_save_file(save_path_, SaveRepository::LIST_LOCK_WAIT_SECONDS);
    const bool exists = get_bool(read, "ok");
    Value rows = Value::array();
    rows.push_back(Value{
        {"slot_id", DEFAULT_SLOT_ID},
        {"path", save_path_},
        {"exists", exists},
        {"summary", exists ? SaveRepository::summary_from_save(get_dict(read, "save")) : Value::object()}});
    for (const char* other : {"slot_02", "slot_03"}) {
      rows.push_back(
          Value{{"slot_id", other}, {"path", ""}, {"exists", false}, {"summary", Value::object()}});
    }
    return rows;
  }
  const Value account = current_account();
  migrate_account(account);
  return SaveRepository::list_slot_summaries(account);
}

bool GameSession::should_bind_on_login(const std::string& account_hash) const {
  const std::string guest = guest_file();
  if (!files::exists(guest)) return false;
  const std::string target = SaveRepository::slot_save_path_for_account_hash(account_hash, DEFAULT_SLOT_ID);
  // Only a real account can take a guest game (a blank or malformed hash is no owner).
  if (!SaveRepository::is_valid_account_hash(account_hash) || target.empty() || files::exists(target))
    return false;
  const std::optional<std::string> text = files::read_regular_file(guest);
  if (!text) return false;
  const std::optional<Value> parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return false;
  return holds_played_progress(value_ref(*parsed, "state"));
}

bool GameSession::holds_played_progress(const Value& state) {
  if (!state.is_object() || state.empty()) return false;
  if (get_int(state, "day", 1) > 1 || get_int(dict_ref(state, "calendar_clock"), "absolute_day", 1) > 1)
    return true;
  for (const Value& entry : array_ref(state, "action_log"))
    if (entry.is_object() && get_bool(entry, "success")) return true;
  return false;
}

Value GameSession::bind_unbound_to_account(const std::string& account_hash) {
  auto refuse = [](const std::string& message) { return Value{{"success", false}, {"message", message}}; };
  const std::string guest = guest_file();
  if (!files::exists(guest)) return refuse("游客账本不存在");
  const Value read = SaveRepository::read_save_file(guest);
  if (!get_bool(read, "ok")) {
    const std::string message = get_string(read, "message");
    return refuse(message.empty() ? "游客账本无法读取" : message);
  }
  const std::string target =
      SaveRepository::is_valid_account_hash(account_hash)
          ? SaveRepository::slot_save_path_for_account_hash(account_hash, DEFAULT_SLOT_ID)
          : std::string();
  if (target.empty() || !files::make_dirs(parent_folder(target))) return refuse("无法创建账号账本目录");
  if (!files::copy_file(guest, target)) return refuse("游客账本复制失败");
  const std::string guest_backup = SaveRepository::backup_path_for(guest);
  if (files::exists(guest_backup)) files::copy_file(guest_backup, SaveRepository::backup_path_for(target));
  const Value check = SaveRepository::read_save_file(target);
  if (!get_bool(check, "ok")) {
    const std::string message = get_string(check, "message");
    return refuse(message.empty() ? "绑定后的账本校验失败" : message);
  }
  return Value{{"success", true}, {"slot_id", DEFAULT_SLOT_ID}, {"save_path", target}};
}

Value GameSession::reload_active_slot() {
  persist_current();
  const Value account = current_account();
  migrate_account(account);
  save_path_ = get_save_path_for_account(account);
  replace_center(nullptr, false);
  ensure_started();
  if (!center_) return Value{{"success", false}, {"message", "账号账本重新载入失败"}};
  return Value{{"success", true}, {"slot_id", active_slot_id_}, {"save_path", save_path_}};
}

Value GameSession::reload_slot(const std::string& slot_id) {
  const std::string id = SaveRepository::normalize_slot_id(slot_id);
  if (id == active_slot_id_) return reload_active_slot();
  switch_slot(id);
  ensure_started();
  if (!center_) return Value{{"success", false}, {"message", "账号账本重新载入失败"}};
  return Value{{"success", true}, {"slot_id", active_slot_id_}, {"save_path", save_path_}};
}

void GameSession::handle_account_changed(const Value& account_in) {
  const Value account = account_in.is_object() ? account_in : Value::object();
  if (center_) persist_current();
  if (ISessionCloudSync* c = cloud()) c->clear_account_cache();
  if (!get_string(account, "open_id").empty() &&
      should_bind_on_login(SaveRepository::account_hash_for_account(account))) {
    return;  // the guest game stays; the router offers the binding
  }
  replace_center(nullptr, false);
  migrate_account(account);
  save_path_ = SaveRepository::slot_save_path_for_account(account, active_slot_id_);
  ensure_started();
}

}  // namespace tv
