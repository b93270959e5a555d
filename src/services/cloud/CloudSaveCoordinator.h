#pragma once
// CloudSaveCoordinator: the process-wide node "CloudSaveCoordinator" that keeps
// the active slot's save in step with its cloud archive. It uploads the
// current save as a cloud bundle, downloads an archive (after backing up the
// local file) and applies it, and never overwrites a side that changed on its
// own: when the archive moved since the last sync of that slot (alone, or with
// the local save) it offers the player both summaries and waits for a choice.
//
// It talks to the cloud only through PlatformService, builds and opens
// bundles only through SaveRepository, and reads and replaces the running
// game only through GameSession; both are found by name at the top of the
// tree at each call. Cloud calls answer through `done` (at once with the mock,
// later with the plugin). Nothing is written to disk.
//
// Invariants:
//  - No cloud operation runs without a 32 lower-case hex account hash.
//  - Automatic uploads follow a successful one by UPLOAD_GUARD_SECONDS at
//    least; a failed one may be tried again at once. None starts while an
//    upload still waits for the platform.
//  - A cloud archive the player declined is not offered again in this run
//    until it changes (the automatic uploads would ask after every save).
//  - A refused bundle or a failed load leaves the local game and save as they were.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "services/session/ISessionCloudSync.h"

namespace tv {

class GameSession;
class PlatformService;

class CloudSaveCoordinator : public Node, public ISessionCloudSync {
 public:
  static constexpr const char* NODE_NAME = "CloudSaveCoordinator";
  static constexpr const char* DEFAULT_FILE_ID = "chapter1_save.json";
  static constexpr const char* CLOUD_SYNC_DISABLE_ENV = "QUORVEL_DISABLE_CLOUD_SYNC";
  static constexpr const char* GAME_VERSION_SETTING = "application/config/version";
  static constexpr int64_t UPLOAD_GUARD_SECONDS = 5;
  using Done = std::function<void(const Value& result)>;

  CloudSaveCoordinator();

  /// The coordinator mounted directly under `root`, or nullptr.
  static CloudSaveCoordinator* find_under(const Node* root);

  // --- Operations (answer through `done`) ---------------------------------------
  void upload_local_to_cloud(bool force, const Value& cloud_archive, Done done);
  void download_archive(const std::string& uuid, const std::string& file_id, Done done);
  void sync_with_cloud(Done done);
  void resolve_conflict_use_local(const Value& cloud_archive, Done done);
  void resolve_conflict_use_cloud(const Value& cloud_archive, Done done);
  /// The player put the choice off: both saves stay, and this archive is not
  /// offered again while it stays as it is.
  void dismiss_conflict(const Value& cloud_archive);

  // --- ISessionCloudSync -------------------------------------------------------------
  void check_auto_upload(int64_t day) override;
  void upload_local_to_cloud(bool force = false) override {
    upload_local_to_cloud(force, Value::object(), {});
  }
  void clear_account_cache() override;

  // --- Reading -----------------------------------------------------------------
  std::string get_account_hash() const;
  Value get_local_summary() const;
  static bool compare_summaries(const Value& local, const Value& cloud);
  bool create_download_backup() const;
  std::string active_slot_id() const;
  /// The first archive entry of the active slot (top-level or summary slot_id), or {}.
  static Value archive_for_slot(const Value& archives, const std::string& slot_id);

  int64_t last_upload_time() const { return last_upload_time_; }
  /// Uploads started and not yet answered by the platform.
  int uploads_waiting() const { return uploads_waiting_; }
  int64_t last_sync_time() const { return last_sync_time_; }
  const Value& last_conflict() const { return last_conflict_; }
  const std::string& last_error() const { return last_error_; }
  /// The summary both sides agreed on at the last sync of a slot, or null.
  Value last_synced_summary(const std::string& slot_id) const;

  /// A choice that waits for the player: {"local_summary", "cloud_summary",
  /// "cloud_archive"}, both sides moved or only the cloud. The app shows the
  /// conflict dialog from it; nothing is emitted while cloud sync is switched
  /// off by the environment.
  Signal<const Value&> conflict_detected;

 private:
  enum class Drift { Same, LocalOnly, CloudOnly, Both };

  PlatformService* platform() const;
  GameSession* session() const;
  /// The failure that stops a cloud call here, or null.
  Value refusal(bool needs_session) const;
  Drift drift(const Value& local, const Value& cloud, const std::string& slot_id) const;
  Value report_conflict(const Value& local, const Value& archive, const char* message);
  /// Offers the archive when the player has not declined it, else refuses quietly.
  Value offer_archive(const Value& local, const Value& archive, const char* message);
  std::string slot_key(const std::string& slot_id) const;
  void remember_sync(const std::string& slot_id, const Value& summary);
  void upload_to(const std::string& uuid, const Value& summary, const Value& bundle, Done done);
  void apply_download(const std::string& uuid, const std::string& file_id, const std::string& backup_path,
                      Done done);

  int64_t last_upload_time_ = 0;
  int uploads_waiting_ = 0;
  int64_t last_sync_time_ = 0;
  Value last_conflict_ = Value::object();
  std::string last_error_;
  /// account hash + "/" + slot id -> the summary of the last sync.
  std::map<std::string, Value> synced_;
  /// account hash + "/" + slot id -> the cloud summary the player declined.
  std::map<std::string, Value> declined_;
};

}  // namespace tv
