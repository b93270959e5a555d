/*
 * Answers platform calls from member state and from local files, handing each callback its result
 * before the call returns. Login, compliance and the community link are refused until initialize()
 * has seen consent, while the account, analytics and cloud calls work without it. A cloud call
 * first settles whose files it means through cloud_account_hash(), then which slot, from the
 * metadata or the archive id, and joins both into one path. Uploads share upload(), and reads
 * share read_bundle(), whose outcome the listing and the download turn into different answers.
 */
#include "ui/platform/adapters/MockPlatformAdapter.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Text.h"
#include "services/save/SaveRepository.h"
#include "ui/platform/PlatformConfig.h"
#include "ui/platform/PlatformResult.h"

namespace tv {

namespace {

constexpr const char* NOT_INITIALIZED_MESSAGE = "平台服务尚未初始化";
constexpr const char* CLOUD_MISSING = "云端存档不存在";
constexpr const char* CLOUD_UNREADABLE = "无法读取云端存档";
constexpr const char* CLOUD_BROKEN = "云端存档格式损坏";
constexpr const char* CLOUD_TOO_LARGE = "云端存档过大";

// The logged-out account has the same keys as a logged-in one, so a reader finds text in every
// field but the flag and needs no null check.
Value logged_out_account() {
  return Value{{"logged_in", false}, {"open_id", ""},    {"union_id", ""},
               {"display_name", ""}, {"avatar_url", ""}, {"compliance_user_id", ""}};
}

Value not_initialized() {
  return PlatformResult::fail(PlatformResult::NOT_INITIALIZED, NOT_INITIALIZED_MESSAGE);
}

// The match is exact, with no normalising. This is what keeps arbitrary text from becoming a
// folder name in a cloud path.
bool known_slot(const std::string& slot_id) {
  for (const char* id : SaveRepository::SLOT_IDS)
    if (slot_id == id) return true;
  return false;
}

// The slot an archive id names, or "" for an id the mock never gave out.
std::string slot_of_uuid(const std::string& uuid) {
  // This undoes uuid_for_slot(): "mock_cloud_slot_01" loses its prefix and gives "slot_01", while
  // "mock_cloud_../x" leaves "../x", which is no known slot, and gives "".
  if (!starts_with(uuid, MockPlatformAdapter::UUID_PREFIX)) return "";
  const std::string slot = uuid.substr(std::string(MockPlatformAdapter::UUID_PREFIX).size());
  return known_slot(slot) ? slot : "";
}

// The outcomes stay apart because callers treat them differently: the listing skips Missing and
// Blank but shows Unreadable and Broken as damaged.
enum class FileRead { Missing, Unreadable, Broken, Blank, Ok };

// `bundle` is written only on Ok. On every other outcome it keeps what the caller put there, so
// the outcome must be checked first.
FileRead read_bundle(const std::string& path, Value& bundle) {
  if (!files::exists(path)) return FileRead::Missing;
  // A bundle carries the save twice (the envelope and its state): past that it
  // is never read, only moved aside, and the cloud slot reads as damaged.
  files::ReadResult read = files::read_file(path, MockPlatformAdapter::ARCHIVE_LIMIT);
  // Size is settled before any parsing. When the move succeeds, the file is gone from its path, so
  // this call reports Broken and the next one Missing.
  if (read.status == files::ReadStatus::TooLarge) {
    const std::string kept = files::move_aside(path, "oversize");
    log::warning("[PLATFORM] a cloud archive past its size cap is not read: " + path +
                 (kept.empty() ? std::string() : " (moved aside to " + kept + ")"));
    return FileRead::Broken;
  }
  const std::optional<std::string> text =
      read.ok() ? std::optional<std::string>(std::move(read.bytes)) : std::nullopt;
  if (!text) return FileRead::Unreadable;
  // Blank is tested before parsing, since empty text is not valid JSON and would otherwise come
  // out as Broken.
  if (trim(*text).empty()) return FileRead::Blank;
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return FileRead::Broken;
  bundle = std::move(*parsed);
  return FileRead::Ok;
}

}  // namespace

MockPlatformAdapter::MockPlatformAdapter() : account_(logged_out_account()) {}

void MockPlatformAdapter::setup(const Value& config) {
  // Anything but an object becomes an empty one, so later look-ups fall back to their defaults: no
  // restriction, and "mock" as the version.
  config_ = config.is_object() ? config : Value::object();
}

Value MockPlatformAdapter::initialize(const Value& options) {
  // An absent option counts as a refusal, the same as false, so the caller has to pass the consent
  // explicitly.
  if (!get_bool(options, "privacy_consent_accepted"))
    return PlatformResult::fail(PlatformResult::PRIVACY_REQUIRED, "同意隐私政策前不会初始化 TapSDK");
  initialized_ = true;
  const Value& version = value_ref(config_, "tap_sdk_version");
  return PlatformResult::ok(
      "Mock 平台服务已初始化",
      Value{{"adapter", "mock"},
            {"sdk_version", version.is_null() ? "mock" : PlatformConfig::text_of(version)},
            {"tap_initialized", false}});
}

void MockPlatformAdapter::login(const Value& /*scopes*/, Done done) {
  if (!initialized_) {
    if (done) done(not_initialized());
    return;
  }
  // The account is stored before `done` runs, so a callback that reads the account or starts
  // compliance already sees the login. The scopes play no part.
  account_ = Value{{"logged_in", true},         {"open_id", TEST_OPEN_ID},
                   {"union_id", TEST_UNION_ID}, {"display_name", TEST_DISPLAY_NAME},
                   {"avatar_url", ""},          {"compliance_user_id", TEST_UNION_ID}};
  analytics_user_id_ = TEST_OPEN_ID;
  if (done) done(PlatformResult::ok("Mock TapTap 登录成功", account_));
}

Value MockPlatformAdapter::get_current_account() {
  return PlatformResult::ok("Mock 账号状态已读取", account_);
}

Value MockPlatformAdapter::logout() {
  // The account goes back to its full logged-out form, not to an empty object. From here
  // cloud_account_hash() no longer takes the account's open id.
  account_ = logged_out_account();
  analytics_user_id_.clear();
  return PlatformResult::ok("Mock TapTap 已退出登录", Value{{"logged_out", true}});
}

Value MockPlatformAdapter::compliance_payload(const std::string& user_identifier) const {
  // One configuration switch decides the whole payload. With mock_compliance_restricted true,
  // `ready` is false, `restricted` is true and the last code is 9001; with it false or absent they
  // are true, false and 0.
  const bool restricted = get_bool(config_, "mock_compliance_restricted");
  return Value{
      {"started", true},
      {"logged_in", true},
      {"ready", !restricted},
      {"restricted", restricted},
      {"current_user_identifier",
       user_identifier.empty() ? get_string(account_, "compliance_user_id") : user_identifier},
      {"age_range", 18},
      {"remaining_time", -1},
      {"last_code", restricted ? 9001 : 0},
      {"last_message", restricted ? "Mock 防沉迷限制" : "Mock 合规通过"},
  };
}

Value MockPlatformAdapter::start_compliance(const std::string& user_identifier) {
  if (!initialized_) return not_initialized();
  // Initialisation is checked before login, so a caller that has done neither is told of the
  // missing initialisation first.
  if (!get_bool(account_, "logged_in"))
    return PlatformResult::fail(PlatformResult::NOT_LOGGED_IN, "请先登录 TapTap");
  const Value payload = compliance_payload(user_identifier);
  // The payload travels with the failure too, so a screen can still show the code and message
  // behind the restriction.
  if (get_bool(payload, "restricted"))
    return PlatformResult::fail(PlatformResult::COMPLIANCE_RESTRICTED, "当前账号处于防沉迷限制", payload);
  return PlatformResult::ok("Mock 实名防沉迷校验通过", payload);
}

Value MockPlatformAdapter::get_compliance_status() {
  // A status query repeats the whole check instead of reading a stored answer. It therefore fails
  // in the same cases as start_compliance() and follows a new configuration or login at once.
  return start_compliance(get_string(account_, "compliance_user_id"));
}

void MockPlatformAdapter::simulate_compliance_event(const Value& payload) {
  // The payload is passed on as given and nothing is stored, so a later status query still answers
  // from the configuration.
  compliance_status_changed.emit(payload);
}

Value MockPlatformAdapter::open_rep_url(const std::string& url) {
  if (!initialized_) return not_initialized();
  // The link only has to be non-blank. Its text is not kept: the event below records just that one
  // was configured.
  if (trim(url).empty()) return PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, "未配置 REP 跳转链接");
  last_rep_via_ = "mock";
  track_event("rep_open_mock", Value{{"url_configured", true}});
  return PlatformResult::ok("Mock REP 跳转已记录", Value{{"opened", true}, {"via", "mock"}});
}

Value MockPlatformAdapter::set_analytics_user(const std::string& open_id) {
  analytics_user_id_ = open_id;
  return PlatformResult::ok("Mock TapDB 用户已绑定", Value{{"user_id", open_id}});
}

Value MockPlatformAdapter::clear_analytics_user() {
  analytics_user_id_.clear();
  return PlatformResult::ok("Mock TapDB 用户已清除");
}

Value MockPlatformAdapter::track_event(const std::string& name, const Value& properties) {
  // Properties that are not an object are replaced by an empty one, so every logged event has the
  // same shape. The oldest entries go first: with 500 events held, one more makes 501, the first
  // is erased, and the answer's event_count is 500.
  events_.push_back(
      Value{{"name", name}, {"properties", properties.is_object() ? properties : Value::object()}});
  while (events_.size() > EVENT_LOG_LIMIT) events_.erase(events_.begin());
  return PlatformResult::ok("Mock 埋点已记录", Value{{"event_count", events_.size()}});
}

Value MockPlatformAdapter::debug_state() const {
  return Value{{"initialized", initialized_},
               {"account", account_},
               {"analytics_user_id", analytics_user_id_},
               {"events", events_},
               {"last_rep_via", last_rep_via_}};
}

bool MockPlatformAdapter::set_cloud_account_hash_override(const std::string& account_hash) {
  // The hash becomes a folder name in archive_path(), so a malformed one is refused here and the
  // previous override stays. An empty string is refused as well; the override is removed through
  // its own clearing method.
  if (!SaveRepository::is_valid_account_hash(account_hash)) return false;
  hash_override_ = account_hash;
  return true;
}

std::string MockPlatformAdapter::cloud_account_hash() const {
  // The first source that has a hash wins: the override, the logged-in account, the open binding
  // dialog, then the test account. An override therefore redirects cloud calls even while another
  // account is logged in.
  if (!hash_override_.empty()) return hash_override_;
  const std::string open_id = get_string(account_, "open_id");
  if (get_bool(account_, "logged_in") && !open_id.empty()) return md5_hex(open_id);
  if (binding_hash_source_) {
    // The dialog is asked anew on each call, because it may open or close between two cloud calls.
    // Its answer is checked like an override, and an empty or malformed one falls through to the
    // test account.
    const std::string bound = binding_hash_source_();
    if (SaveRepository::is_valid_account_hash(bound)) return bound;
  }
  // Logged out, the mock's files are the test account's, as after its login.
  return md5_hex(TEST_OPEN_ID);
}

std::string MockPlatformAdapter::uuid_for_slot(const std::string& slot_id) {
  return std::string(UUID_PREFIX) + SaveRepository::normalize_slot_id(slot_id);
}

std::string MockPlatformAdapter::archive_path(const std::string& account_hash, const std::string& slot_id) {
  return std::string(CLOUD_ROOT) + "/" + account_hash + "/" + SaveRepository::normalize_slot_id(slot_id) +
         "/" + FILE_ID;
}

Value MockPlatformAdapter::upload(const Value& metadata, const Value& data, const std::string& uuid) {
  const std::string hash = cloud_account_hash();
  // A known slot in the metadata wins, even over a different one named by the archive id. With no
  // usable slot_id and the id "mock_cloud_slot_01" the slot is "slot_01"; with neither, as when
  // creating without a slot, it is the default slot.
  std::string slot = get_string(metadata, "slot_id");
  if (!known_slot(slot)) slot = slot_of_uuid(uuid);
  if (slot.empty()) slot = SaveRepository::DEFAULT_SLOT_ID;
  // Data that already holds "game_save" is taken as a finished bundle, and anything else is
  // wrapped as a bare save. The summary and hash are then set in both cases, so a bundle made for
  // another account is stamped with the current hash.
  Value bundle = has(data, "game_save") ? data : SaveRepository::build_cloud_bundle(data, hash);
  bundle["summary"] = metadata.is_object() ? metadata : Value::object();
  bundle["account_hash"] = hash;
  // The check runs on the final bundle, after the stamping and before any file is touched, so a
  // refused upload leaves the slot's earlier archive as it was.
  const Value check = SaveRepository::extract_save_from_bundle(bundle, hash);
  if (!get_bool(check, "ok")) {
    const std::string message = get_string(check, "message");
    return PlatformResult::fail(PlatformResult::INVALID_ARGUMENT,
                                message.empty() ? "云端存档格式不正确" : message);
  }
  // The size is taken from the serialised text, the same bytes that are written, so the summary
  // added above counts towards the limit.
  const std::string text = compact_json(bundle);
  // What the listing and the download would refuse to read is not written.
  if (static_cast<int64_t>(text.size()) > ARCHIVE_LIMIT)
    return PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, CLOUD_TOO_LARGE);
  const std::string path = archive_path(hash, slot);
  // Cutting at the last slash leaves the slot's folder, which does not exist before the first
  // upload of an account and slot.
  files::make_dirs(path.substr(0, path.rfind('/')));
  if (!files::write_atomic(path, text))
    return PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "无法写入云端存档");
  return PlatformResult::ok("上传云存档成功", Value{{"uuid", uuid_for_slot(slot)},
                                                    {"file_id", FILE_ID},
                                                    {"slot_id", slot},
                                                    {"summary", bundle["summary"]}});
}

void MockPlatformAdapter::create_archive(const Value& metadata, const Value& data, Done done) {
  const Value result = upload(metadata, data, "");
  if (done) done(result);
}

void MockPlatformAdapter::update_archive(const std::string& uuid, const Value& metadata, const Value& data,
                                         Done done) {
  const Value result = upload(metadata, data, uuid);
  if (done) done(result);
}

void MockPlatformAdapter::list_archives(Done done) {
  const std::string hash = cloud_account_hash();
  Value archives = Value::array();
  for (const char* slot : SaveRepository::SLOT_IDS) {
    Value bundle;
    const FileRead read = read_bundle(archive_path(hash, slot), bundle);
    // A blank file is passed over like a missing one here, whereas a download of the same slot
    // answers that the archive is broken.
    if (read == FileRead::Missing || read == FileRead::Blank) continue;
    if (read != FileRead::Ok) {
      // Listed as damaged, so an upload still meets it (nothing overwrites
      // it unasked) while the other slots list and sync as they are.
      archives.push_back(Value{{"uuid", uuid_for_slot(slot)},
                               {"file_id", FILE_ID},
                               {"slot_id", slot},
                               {"summary", Value::object()},
                               {"updated_at", 0},
                               {"damaged", true},
                               {"message", read == FileRead::Unreadable ? CLOUD_UNREADABLE : CLOUD_BROKEN}});
      continue;
    }
    Value summary = get_dict(bundle, "summary");
    // An archive without a stored summary gets one computed from its save. If the save cannot be
    // extracted, the slot is still listed, with an empty summary and an update time of 0.
    if (summary.empty()) {
      const Value extracted = SaveRepository::extract_save_from_bundle(bundle, hash);
      if (get_bool(extracted, "ok")) summary = SaveRepository::summary_from_save(dict_ref(extracted, "save"));
    }
    // The time is copied out first, because the summary is moved into the entry built next.
    const Value updated_at = get_value(summary, "updated_at", 0);
    archives.push_back(Value{{"uuid", uuid_for_slot(slot)},
                             {"file_id", FILE_ID},
                             {"slot_id", slot},
                             {"summary", std::move(summary)},
                             {"updated_at", updated_at}});
  }
  if (done) done(PlatformResult::ok("读取云存档列表成功", Value{{"archives", std::move(archives)}}));
}

void MockPlatformAdapter::download_archive(const std::string& uuid, const std::string& /*file_id*/,
                                           Done done) {
  const std::string slot = slot_of_uuid(uuid);
  Value bundle;
  // An id that names no slot counts as a missing archive, and no path is built from it.
  const FileRead read =
      slot.empty() ? FileRead::Missing : read_bundle(archive_path(cloud_account_hash(), slot), bundle);
  Value result;
  switch (read) {
    case FileRead::Missing:
      result = PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, CLOUD_MISSING);
      break;
    case FileRead::Unreadable:
      result = PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, CLOUD_UNREADABLE);
      break;
    case FileRead::Blank:
    case FileRead::Broken:
      result = PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, CLOUD_BROKEN);
      break;
    case FileRead::Ok:
      result = PlatformResult::ok("下载成功", bundle);
      break;
  }
  if (done) done(result);
}

void MockPlatformAdapter::delete_archive(const std::string& uuid, Done done) {
  const std::string slot = slot_of_uuid(uuid);
  // Only an id that names a known slot reaches the disk. Deleting under any other id changes
  // nothing and is answered ok.
  if (!slot.empty()) files::remove_file(archive_path(cloud_account_hash(), slot));
  if (done) done(PlatformResult::ok("删除云存档成功"));
}

}  // namespace tv
