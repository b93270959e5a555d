#pragma once
// MockPlatformAdapter: the platform back-end of desktop and editor runs. It
// logs in one fixed test account, answers compliance from the configuration,
// keeps analytics events in memory (the newest EVENT_LOG_LIMIT), records
// community links without opening them, and keeps one simulated cloud archive
// per account and save slot under user://simulated_cloud/<hash>/<slot>/.
// Every operation finishes inside the call.
//
// Invariants:
//  - Every cloud path is built from a 32 lower-case hex account hash and a
//    known slot id; any other override or binding hash is ignored.
//  - A cloud file is written whole (temporary file and rename) and only after
//    its bundle passed the bundle check and fits ARCHIVE_LIMIT, so every
//    archive it answered ok reads back.
//  - One slot's archive that cannot be read never hides the others: the
//    listing names it as damaged and goes on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "services/save/SaveRepository.h"
#include "ui/platform/PlatformAdapter.h"

namespace tv {

class MockPlatformAdapter final : public PlatformAdapter {
 public:
  static constexpr const char* TEST_OPEN_ID = "mock_open_id_round7";
  static constexpr const char* TEST_UNION_ID = "mock_union_id_round7";
  static constexpr const char* TEST_DISPLAY_NAME = "烬原测试客";
  static constexpr const char* CLOUD_ROOT = "user://simulated_cloud";
  static constexpr const char* FILE_ID = "chapter1_save.json";
  static constexpr const char* UUID_PREFIX = "mock_cloud_";
  static constexpr size_t EVENT_LOG_LIMIT = 500;
  /// The largest cloud archive read or written: the bundle of a save at its cap.
  static constexpr int64_t ARCHIVE_LIMIT = SaveRepository::MAX_BUNDLE_BYTES;

  MockPlatformAdapter();

  void setup(const Value& config) override;
  bool is_available() const override { return true; }
  Value initialize(const Value& options) override;
  void login(const Value& scopes, Done done) override;
  Value get_current_account() override;
  Value logout() override;
  Value start_compliance(const std::string& user_identifier) override;
  Value get_compliance_status() override;
  Value open_rep_url(const std::string& url) override;
  Value set_analytics_user(const std::string& open_id) override;
  Value clear_analytics_user() override;
  Value track_event(const std::string& name, const Value& properties) override;
  void create_archive(const Value& metadata, const Value& data, Done done) override;
  void list_archives(Done done) override;
  void download_archive(const std::string& uuid, const std::string& file_id, Done done) override;
  void update_archive(const std::string& uuid, const Value& metadata, const Value& data, Done done) override;
  void delete_archive(const std::string& uuid, Done done) override;
  std::string adapter_name() const override { return "mock"; }

  /// Emits compliance_status_changed with the payload.
  void simulate_compliance_event(const Value& payload);
  /// {"initialized", "account", "analytics_user_id", "events", "last_rep_via"}.
  Value debug_state() const;
  /// Cloud calls use this account hash until cleared; false (and unchanged)
  /// unless it is 32 lower-case hex characters.
  bool set_cloud_account_hash_override(const std::string& account_hash);
  void clear_cloud_account_hash_override() { hash_override_.clear(); }
  /// Where the open save-binding dialog's account hash comes from ("" when none is open).
  void set_binding_hash_source(std::function<std::string()> source) {
    binding_hash_source_ = std::move(source);
  }

  /// The hash the cloud calls use now (see the order in the source).
  std::string cloud_account_hash() const;
  /// The archive id of a slot: "mock_cloud_slot_01", …
  static std::string uuid_for_slot(const std::string& slot_id);
  /// The simulated cloud file of a hash and slot.
  static std::string archive_path(const std::string& account_hash, const std::string& slot_id);

 private:
  Value upload(const Value& metadata, const Value& data, const std::string& uuid);
  Value compliance_payload(const std::string& user_identifier) const;

  Value config_ = Value::object();
  bool initialized_ = false;
  Value account_;
  std::string analytics_user_id_;
  Value events_ = Value::array();
  std::string last_rep_via_;
  std::string hash_override_;
  std::function<std::string()> binding_hash_source_;
};

}  // namespace tv
