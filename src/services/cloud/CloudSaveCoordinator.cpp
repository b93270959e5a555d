/*
 * Moves the active slot's save to and from its cloud archive and decides which side may replace
 * the other. Uploads, downloads and syncs first pass refusal(); where the archive is not given,
 * they list the archives and pick the slot's entry. drift() compares both summaries with the one
 * stored at the last sync, and a success goes through remember_sync(), which sets that base for
 * the next comparison. Replies may arrive after the node is gone, so callbacks check lifetime()
 * before touching members. The bases and declined archives live in memory only.
 */
#include "services/cloud/CloudSaveCoordinator.h"

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/ProjectSettings.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/PlatformService.h"

namespace tv {

namespace {

constexpr const char* NOT_READY = "服务未就绪";
constexpr const char* PLATFORM_NOT_READY = "平台服务未就绪";
constexpr const char* CLOUD_OFF = "公开 Demo 首发暂未开放云存档";
constexpr const char* NO_ACCOUNT = "未登录 TapTap 账号，云存档不可用";
constexpr const char* UPLOAD_CONFLICT = "检测到云端与本地存档冲突，禁止静默覆盖";
constexpr const char* SYNC_CONFLICT = "检测到云端与本地存档冲突，等待玩家选择";
constexpr const char* CLOUD_NEWER = "云端存档比本地更新，未覆盖云端";
constexpr const char* BACKUP_FAILED = "下载前备份失败";
constexpr const char* NO_ARCHIVE = "云端无归档";
constexpr const char* BUNDLE_REFUSED = "云端账本校验失败";
constexpr const char* LOAD_FAILED = "恢复存档失败";
constexpr const char* TOO_LARGE = "云存档过大，无法上传";
constexpr const char* SLOT_HELD = "本地存档尚未载入，暂不上传";

int64_t now() { return static_cast<int64_t>(Clock::unix_time()); }

const Node* top_of(const Node* node) {
  while (node->get_parent() != nullptr) node = node->get_parent();
  return node;
}

// The days are a fixed list, not every seventh day: 21 is followed by 30, so day 28 uploads
// nothing.
bool is_auto_upload_day(int64_t day) { return day == 7 || day == 14 || day == 21 || day == 30; }

// An archive entry's slot: its top-level slot_id, else its summary's; "" for none.
std::string slot_of(const Value& entry) {
  std::string id = get_string(entry, "slot_id");
  if (id.empty()) id = get_string(dict_ref(entry, "summary"), "slot_id");
  return id;
}

}  // namespace

CloudSaveCoordinator::CloudSaveCoordinator() : Node(NODE_NAME) {}

CloudSaveCoordinator* CloudSaveCoordinator::find_under(const Node* root) {
  return root == nullptr ? nullptr : dynamic_cast<CloudSaveCoordinator*>(root->find_child(NODE_NAME, false));
}

PlatformService* CloudSaveCoordinator::platform() const { return PlatformService::find_under(top_of(this)); }

GameSession* CloudSaveCoordinator::session() const { return GameSession::find_under(top_of(this)); }

// ============================================================================
// Reading
// ============================================================================

std::string CloudSaveCoordinator::get_account_hash() const {
  // The hash made from the platform's open_id wins; the session's is used only when that one is
  // empty or no platform node is found. The result can be empty, which refusal() reports as
  // NOT_LOGGED_IN.
  if (const PlatformService* p = platform()) {
    const std::string hash = SaveRepository::account_hash_for_account(p->account());
    if (!hash.empty()) return hash;
  }
  if (const GameSession* s = session()) return s->current_account_hash();
  return "";
}

std::string CloudSaveCoordinator::active_slot_id() const {
  const GameSession* s = session();
  return SaveRepository::normalize_slot_id(s != nullptr ? s->active_slot_id() : "");
}

// Prefers the state in memory, which can be ahead of the file. An unreadable save gives the
// summary of an empty state (day 1, playtime 0), while a missing session gives {}. read_save_file
// may repair the slot or set a damaged file aside, so this reading can change the disk.
Value CloudSaveCoordinator::get_local_summary() const {
  GameSession* s = session();
  if (s == nullptr) return Value::object();
  if (const GameDataCenter* center = s->center()) return SaveRepository::summary_from_state(center->state());
  const Value read = SaveRepository::read_save_file(s->save_path());
  if (get_bool(read, "ok")) return SaveRepository::summary_from_save(dict_ref(read, "save"));
  return SaveRepository::summary_from_state(Value::object());
}

// True when day, route, playtime_seconds, updated_at, guide_completed or planted_plots differs as
// text. slot_id is not compared, so adding it to a summary causes no conflict. A missing field
// reads as empty text, so {} conflicts with a full summary.
bool CloudSaveCoordinator::compare_summaries(const Value& local, const Value& cloud) {
  return SaveRepository::summaries_conflict(local, cloud);
}

bool CloudSaveCoordinator::create_download_backup() const {
  const GameSession* s = session();
  if (s == nullptr || s->save_path().empty()) return false;
  return get_bool(SaveRepository::create_download_backup(s->save_path()), "ok");
}

Value CloudSaveCoordinator::archive_for_slot(const Value& archives, const std::string& slot_id) {
  if (!archives.is_array()) return Value::object();
  for (const Value& entry : archives) {
    if (!entry.is_object()) continue;
    const std::string id = slot_of(entry);
    if (!id.empty() && id == slot_id) return entry;
  }
  return Value::object();
}

// The key holds the account hash as well as the slot, so two accounts using the same slot keep
// separate entries. Unknown slot ids fold into the default slot and share its entry.
std::string CloudSaveCoordinator::slot_key(const std::string& slot_id) const {
  return get_account_hash() + "/" + SaveRepository::normalize_slot_id(slot_id);
}

Value CloudSaveCoordinator::last_synced_summary(const std::string& slot_id) const {
  const auto it = synced_.find(slot_key(slot_id));
  return it == synced_.end() ? Value(nullptr) : it->second;
}

// Leaves synced_ and declined_ in place: their keys contain the account hash, so another account
// does not match them, and the first one finds its entries again if it returns in the same run.
void CloudSaveCoordinator::clear_account_cache() {
  last_conflict_ = Value::object();
  last_error_.clear();
}

// ============================================================================
// Rules shared by the operations
// ============================================================================

Value CloudSaveCoordinator::refusal(bool needs_session) const {
  const PlatformService* p = platform();
  if (p == nullptr)
    return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE,
                                needs_session ? NOT_READY : PLATFORM_NOT_READY);
  if (needs_session && session() == nullptr)
    return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, NOT_READY);
  if (!p->is_cloud_save_enabled())
    return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, CLOUD_OFF,
                                Value{{"cloud_save_enabled", false}});
  // Without an owner a bundle could be read into anyone's game.
  if (!SaveRepository::is_valid_account_hash(get_account_hash()))
    return PlatformResult::fail(PlatformResult::NOT_LOGGED_IN, NO_ACCOUNT);
  return nullptr;
}

// Works as a three-way comparison with the last synced summary as the common base. With the base
// at day 5, local at day 6 and cloud at day 5, only local moved and the result is LocalOnly; with
// cloud at day 7 it is Both.
CloudSaveCoordinator::Drift CloudSaveCoordinator::drift(const Value& local, const Value& cloud,
                                                        const std::string& slot_id) const {
  if (!compare_summaries(local, cloud)) return Drift::Same;
  const Value synced = last_synced_summary(slot_id);
  // Without a sync this run, any difference may be the other side's progress.
  if (synced.is_null()) return Drift::Both;
  const bool local_moved = compare_summaries(local, synced);
  const bool cloud_moved = compare_summaries(cloud, synced);
  if (local_moved && cloud_moved) return Drift::Both;
  // Local and cloud differ here, so they cannot both equal the base: if the cloud did not move,
  // the local side did.
  return cloud_moved ? Drift::CloudOnly : Drift::LocalOnly;
}

// Call it only once both sides hold the same save, since the summary becomes the base for drift().
// A wrong base could make a moved cloud look untouched and let an upload replace it.
void CloudSaveCoordinator::remember_sync(const std::string& slot_id, const Value& summary) {
  synced_[slot_key(slot_id)] = summary;
  declined_.erase(slot_key(slot_id));  // both sides agree again: nothing is left declined
  last_sync_time_ = now();
}

Value CloudSaveCoordinator::report_conflict(const Value& local, const Value& archive, const char* message) {
  // Stored even when the environment variable suppresses the signal, so last_conflict() and the
  // returned data still describe the choice.
  last_conflict_ = Value{
      {"local_summary", local}, {"cloud_summary", get_dict(archive, "summary")}, {"cloud_archive", archive}};
  if (!env::is_set(CLOUD_SYNC_DISABLE_ENV)) conflict_detected.emit(last_conflict_);
  return PlatformResult::fail(PlatformResult::USER_CANCELLED, message, last_conflict_);
}

// Both paths refuse with USER_CANCELLED and differ in whether the player is asked. If an archive
// was declined at day 8 and its summary is unchanged, the result carries declined=true, no signal
// is emitted and last_conflict_ stays as it was. Once it is listed with day 9, report_conflict
// asks again.
Value CloudSaveCoordinator::offer_archive(const Value& local, const Value& archive, const char* message) {
  const auto declined = declined_.find(slot_key(slot_of(archive)));
  if (declined == declined_.end() || compare_summaries(declined->second, dict_ref(archive, "summary")))
    return report_conflict(local, archive, message);
  // Asked already: the player keeps the local save until the archive changes.
  return PlatformResult::fail(PlatformResult::USER_CANCELLED, message,
                              Value{{"local_summary", local},
                                    {"cloud_summary", get_dict(archive, "summary")},
                                    {"cloud_archive", archive},
                                    {"declined", true}});
}

void CloudSaveCoordinator::dismiss_conflict(const Value& cloud_archive) {
  const std::string slot = slot_of(cloud_archive);
  // Without a slot or a valid account hash there is nothing to key the choice to, so it is not
  // remembered and the archive can be offered again.
  if (slot.empty() || !SaveRepository::is_valid_account_hash(get_account_hash())) return;
  declined_[slot_key(slot)] = get_dict(cloud_archive, "summary");
}

// ============================================================================
// Upload
// ============================================================================

void CloudSaveCoordinator::upload_local_to_cloud(bool force, const Value& cloud_archive, Done on_done) {
  if (Value refused = refusal(true); !refused.is_null()) {
    if (on_done) on_done(refused);
    return;
  }
  // Counted before save_current(), so a check_auto_upload reached while the save is being made
  // sees an upload waiting and starts no second one.
  ++uploads_waiting_;
  // Answers below go through this wrapper, which lowers the count. A new path that returned
  // without calling it would leave uploads_waiting_ above 0 and block automatic uploads. It also
  // accepts an empty on_done, so the calls in this method need no check.
  Done done = [this, life = lifetime(), on_done](const Value& result) {
    if (!life.expired()) --uploads_waiting_;
    if (on_done) on_done(result);
  };
  GameSession* s = session();
  const Value save = s->save_current();
  // A stand-in for a slot whose save could not be read is nobody's game.
  if (s->slot_held_back()) {
    done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, SLOT_HELD));
    return;
  }
  const std::string slot = active_slot_id();
  Value bundle = SaveRepository::build_cloud_bundle(save, get_account_hash(),
                                                    project_settings::get_string(GAME_VERSION_SETTING, ""));
  Value summary = get_dict(bundle, "summary");
  // The summary built from the state has no slot_id, so it is added both to the summary sent
  // beside the bundle and to the copy inside. slot_of can then find it in the archive's summary.
  summary["slot_id"] = slot;
  bundle["summary"] = summary;
  // What the download could not read back is never uploaded.
  if (static_cast<int64_t>(compact_json(bundle).size()) > SaveRepository::MAX_BUNDLE_BYTES) {
    done(PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, TOO_LARGE));
    return;
  }
  // A given uuid goes straight to an update, with no listing and no drift check, whatever force
  // says. sync_with_cloud has compared the sides already, and resolve_conflict_use_local carries
  // the player's choice.
  const std::string uuid = get_string(cloud_archive, "uuid");
  if (!uuid.empty()) {
    upload_to(uuid, summary, bundle, std::move(done));
    return;
  }
  PlatformService* p = platform();
  p->list_archives([this, life = lifetime(), force, slot, summary, bundle, done](const Value& listed) {
    if (life.expired()) return;
    // Without the listing the slot's archive is unknown: uploading now could
    // overwrite a newer cloud save without asking.
    if (!get_bool(listed, "ok")) {
      done(listed);
      return;
    }
    const Value archive = archive_for_slot(array_ref(dict_ref(listed, "data"), "archives"), slot);
    // An empty uuid means no archive was found for the slot, and upload_to then creates one. force
    // skips the drift check but not the listing.
    const std::string found = get_string(archive, "uuid");
    if (!found.empty() && !force) {
      switch (drift(summary, dict_ref(archive, "summary"), slot)) {
        case Drift::Both:
          done(offer_archive(summary, archive, UPLOAD_CONFLICT));
          return;
        case Drift::CloudOnly:
          // Never overwritten by an older local save; the player may take it.
          done(offer_archive(summary, archive, CLOUD_NEWER));
          return;
        case Drift::Same:
        case Drift::LocalOnly:
          break;
      }
    }
    upload_to(found, summary, bundle, done);
  });
}

void CloudSaveCoordinator::upload_to(const std::string& uuid, const Value& summary, const Value& bundle,
                                     Done done) {
  PlatformService* p = platform();
  if (p == nullptr) {
    if (done) done(PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, NOT_READY));
    return;
  }
  const std::string slot = get_string(summary, "slot_id");
  // done is called even when the node is gone; only the members are guarded by lifetime(). A
  // failed upload changes neither the base nor last_upload_time_, so the time guard in
  // check_auto_upload does not delay a retry.
  auto finished = [this, life = lifetime(), slot, summary, done](const Value& result) {
    if (!life.expired() && get_bool(result, "ok")) {
      last_upload_time_ = now();
      remember_sync(slot, summary);
    }
    if (done) done(result);
  };
  if (uuid.empty()) {
    p->create_archive(summary, bundle, finished);
  } else {
    p->update_archive(uuid, summary, bundle, finished);
  }
}

// The environment switch stops only the uploads started here; a direct upload_local_to_cloud does
// not test it.
void CloudSaveCoordinator::check_auto_upload(int64_t day) {
  if (env::is_set(CLOUD_SYNC_DISABLE_ENV)) return;
  const PlatformService* p = platform();
  if (p == nullptr || !p->is_cloud_save_enabled()) return;
  if (!is_auto_upload_day(day)) return;
  if (uploads_waiting_ > 0) return;  // that one carries this day's save already
  // 0 means no upload has succeeded in this run. After a success at second 100, second 104 is
  // turned away (4 < 5) and second 105 passes.
  if (last_upload_time_ != 0 && now() - last_upload_time_ < UPLOAD_GUARD_SECONDS) return;
  upload_local_to_cloud(false, Value::object(), {});
}

// ============================================================================
// Download
// ============================================================================

void CloudSaveCoordinator::download_archive(const std::string& uuid, const std::string& file_id, Done done) {
  if (Value refused = refusal(true); !refused.is_null()) {
    if (done) done(refused);
    return;
  }
  // The backup comes before any cloud call and its failure stops the download, so a copy exists
  // before load_saved runs. With no main file yet, the backup is written as "{}" and still counts
  // as made.
  const Value backup = SaveRepository::create_download_backup(session()->save_path());
  if (!get_bool(backup, "ok")) {
    const std::string message = get_string(backup, "message");
    if (done)
      done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, message.empty() ? BACKUP_FAILED : message));
    return;
  }
  const std::string backup_path = get_string(backup, "path");
  if (!uuid.empty() && !file_id.empty()) {
    apply_download(uuid, file_id, backup_path, std::move(done));
    return;
  }
  const std::string slot = active_slot_id();
  platform()->list_archives([this, life = lifetime(), slot, backup_path, done](const Value& listed) {
    if (life.expired()) return;
    if (!get_bool(listed, "ok")) {
      if (done) done(listed);
      return;
    }
    const Value archive = archive_for_slot(array_ref(dict_ref(listed, "data"), "archives"), slot);
    if (archive.empty()) {
      if (done) done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, NO_ARCHIVE));
      return;
    }
    apply_download(get_string(archive, "uuid"), get_string(archive, "file_id", DEFAULT_FILE_ID), backup_path,
                   done);
  });
}

void CloudSaveCoordinator::apply_download(const std::string& uuid, const std::string& file_id,
                                          const std::string& backup_path, Done done) {
  PlatformService* p = platform();
  if (p == nullptr) {
    if (done) done(PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, NOT_READY));
    return;
  }
  const std::string slot = active_slot_id();
  p->download_archive(
      uuid, file_id, [this, life = lifetime(), slot, backup_path, done](const Value& fetched) {
        if (life.expired()) return;
        if (!get_bool(fetched, "ok")) {
          if (done) done(fetched);
          return;
        }
        // The bundle's kind, versions, owner and checksum are checked before the session is
        // touched. A refusal leaves the running game alone, and its message is kept in
        // last_error_.
        const Value extracted =
            SaveRepository::extract_save_from_bundle(dict_ref(fetched, "data"), get_account_hash());
        if (!get_bool(extracted, "ok")) {
          const std::string message = get_string(extracted, "message");
          last_error_ = message.empty() ? BUNDLE_REFUSED : message;
          if (done) done(PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, last_error_));
          return;
        }
        GameSession* s = session();
        // The slot may have changed while the download ran; the save belongs to the one asked for.
        if (s == nullptr || active_slot_id() != slot) {
          if (done) done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, LOAD_FAILED));
          return;
        }
        // Only a successful load goes on to remember_sync. Recording the summary earlier would
        // make drift() treat a save that was never applied as the common base.
        const Value loaded = s->load_saved(dict_ref(extracted, "save"));
        if (!get_bool(loaded, "success")) {
          if (done) done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, LOAD_FAILED, loaded));
          return;
        }
        Value summary = SaveRepository::summary_from_save(dict_ref(extracted, "save"));
        summary["slot_id"] = slot;
        remember_sync(slot, summary);
        if (done) done(PlatformResult::ok("云存档应用成功", Value{{"backup_path", backup_path}}));
      });
}

// ============================================================================
// Comparison and conflict choices
// ============================================================================

void CloudSaveCoordinator::sync_with_cloud(Done done) {
  // No session is required to compare: get_local_summary then gives {}, which differs from a full
  // cloud summary. The upload branches check for a session themselves.
  if (Value refused = refusal(false); !refused.is_null()) {
    if (done) done(refused);
    return;
  }
  const std::string slot = active_slot_id();
  platform()->list_archives([this, life = lifetime(), slot, done](const Value& listed) {
    if (life.expired()) return;
    if (!get_bool(listed, "ok")) {
      if (done) done(listed);
      return;
    }
    Value local = get_local_summary();
    const Value archive = archive_for_slot(array_ref(dict_ref(listed, "data"), "archives"), slot);
    if (archive.empty()) {
      upload_local_to_cloud(true, Value::object(), done);
      return;
    }
    switch (drift(local, dict_ref(archive, "summary"), slot)) {
      case Drift::Both:
        if (done) done(offer_archive(local, archive, SYNC_CONFLICT));
        return;
      case Drift::CloudOnly:
        if (done) done(offer_archive(local, archive, CLOUD_NEWER));
        return;
      case Drift::LocalOnly:
        // Passing the archive hands over its uuid, so the upload updates it without a second
        // listing.
        upload_local_to_cloud(false, archive, done);
        return;
      case Drift::Same:
        break;
    }
    // Nothing is uploaded, but the agreed summary is recorded. Without a base, the next change on
    // either side would come out as Both and the player would be asked.
    local["slot_id"] = slot;
    remember_sync(slot, local);
    if (done) done(PlatformResult::ok("云端与本地摘要一致", Value{{"summary", local}}));
  });
}

void CloudSaveCoordinator::resolve_conflict_use_local(const Value& cloud_archive, Done done) {
  // The archive's uuid leads to a direct update; if it has none, force skips the drift check after
  // the listing. Success also clears a declined mark through remember_sync.
  upload_local_to_cloud(true, cloud_archive, std::move(done));
}

void CloudSaveCoordinator::resolve_conflict_use_cloud(const Value& cloud_archive, Done done) {
  // An empty uuid or file_id makes download_archive look up the active slot's archive instead. The
  // local file is backed up first in either case.
  download_archive(get_string(cloud_archive, "uuid"), get_string(cloud_archive, "file_id"), std::move(done));
}

}  // namespace tv
