// Sections: messages; path helpers; owners and slots; envelope; keeping damaged
// files; read with recovery; the write routine; migrations; download backup;
// summaries; cloud bundle.

#include "services/save/SaveRepository.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Text.h"
#include "services/save/SaveFileOps.h"

namespace tv {

static_assert(SaveFileOps::MAX_READ_BYTES == SaveRepository::MAX_SAVE_BYTES,
              "the file reads stop at the save cap");
static_assert(std::char_traits<char>::length(SaveRepository::CHECKSUM_SALT) == 23,
              "the checksum salt is 23 characters");

namespace {

// --- Messages ------------------------------------------------------------------

constexpr const char* MSG_EMPTY = "存档为空";
// A file that is there but is no save: bytes that do not parse as a JSON
// object, and a path that cannot be read as a file at all (a folder, a
// symlink, a FIFO, no permission). Neither is "empty".
constexpr const char* MSG_DAMAGED = "存档已损坏";
constexpr const char* MSG_UNREADABLE = "存档无法读取";
constexpr const char* MSG_NO_STATE = "存档缺少主账页";
constexpr const char* MSG_NO_CHECKSUM = "存档缺少校验和";
constexpr const char* MSG_BAD_CHECKSUM = "存档校验失败";
constexpr const char* MSG_VALID = "存档可用";
constexpr const char* MSG_MAIN_MISSING = "主档不存在";
constexpr const char* MSG_BACKUP_PREFIX = "备份";
constexpr const char* MSG_BACKUP_FAILED = "备份失败";
constexpr const char* MSG_TEMP_WRITE_FAILED = "无法写入临时文件";
constexpr const char* MSG_TEMP_INVALID = "临时文件校验失败";
constexpr const char* MSG_RENAME_FAILED = "重命名临时文件失败";
constexpr const char* LOG_RENAME_FAILED = "存档重命名失败 code=%s path=%s";
// Not in the original message set: a path outside the user data folder, and a
// damaged file that could not be kept before being replaced.
constexpr const char* MSG_BAD_PATH = "存档路径无效";
constexpr const char* MSG_KEEP_FAILED = "无法保留损坏的存档";
constexpr const char* MSG_TOO_LARGE = "存档过大";
constexpr const char* MSG_FOLDER_BLOCKED = "存档目录不可用";
constexpr const char* MSG_OLD_UNREADABLE = "旧档不可读取";
constexpr const char* MSG_MIGRATE_WRITE_FAILED = "迁移写入失败";
constexpr const char* MSG_DOWNLOAD_BACKUP_FAILED = "下载前备份失败";
constexpr const char* MSG_BUNDLE_EMPTY = "云端账本为空";
constexpr const char* MSG_BUNDLE_KIND = "云端账本类型不符";
constexpr const char* MSG_BUNDLE_VERSION = "云端账本版本不符";
constexpr const char* MSG_BUNDLE_SCHEMA = "云端存档结构版本不符";
constexpr const char* MSG_BUNDLE_NO_OWNER = "云端账本缺少账号归属";
constexpr const char* MSG_BUNDLE_BAD_OWNER = "云端账本账号归属无效";
constexpr const char* MSG_BUNDLE_OTHER_OWNER = "云端账本属于另一个 Tap 账号";
constexpr const char* MSG_BUNDLE_NO_SAVE = "云端账本缺少主档";
constexpr const char* MSG_BUNDLE_NO_CHECKSUM = "云端账本缺少校验和";
constexpr const char* MSG_BUNDLE_CHECKSUM_MISMATCH = "云端账本校验和不一致";
constexpr const char* MSG_BUNDLE_INVALID = "云端账本校验失败";

constexpr const char* USER_PREFIX = "user://";
constexpr const char* SAVE_FILE_NAME = "chapter1_save.json";
constexpr const char* LEGACY_BACKUP_NAMES[] = {"user://chapter1_save.bak", "user://chapter1_save.json.bak"};
constexpr const char* LEGACY_ASIDE_PATH = "user://chapter1_save.migrated_backup.json";
constexpr const char* TAG_CORRUPT = "corrupt";
constexpr const char* TAG_REFUSED = "refused";

const SaveFileOps& ops() { return SaveFileOps::current(); }

// --- Path helpers ----------------------------------------------------------------

size_t root_length(const std::string& path) {
  if (starts_with(path, USER_PREFIX)) return std::strlen(USER_PREFIX);
  if (!path.empty() && path[0] == '/') return 1;
  return 0;
}

std::string parent_dir(const std::string& path) {
  size_t root = root_length(path);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < root) return path.substr(0, root);
  if (slash + 1 == root) return path.substr(0, root);
  return path.substr(0, slash);
}

std::string file_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string strip_extension(const std::string& path) {
  std::string name = file_name(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return path;
  return path.substr(0, path.size() - (name.size() - dot));
}

// --- Small value helpers ---------------------------------------------------------

std::string text_of(const Value& v) { return v.is_null() ? std::string() : number_text(v); }

std::string member_text(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v ? text_of(*v) : std::string();
}

/// A whole number member, `def` when missing or not whole.
int64_t whole_member(const Value& dict, std::string_view key, int64_t def) {
  const Value* v = find(dict, key);
  return (v && is_whole(*v)) ? as_int(*v) : def;
}

std::string file_text(const Value& v) {
  try {
    return v.dump(-1, ' ', false, Value::error_handler_t::replace);
  } catch (...) {
    return "{}";
  }
}

/// The file text of a save record (the library's compact dump, bad UTF-8
/// bytes replaced); nullopt when it cannot be printed.
std::optional<std::string> save_file_text(const Value& v) {
  try {
    return compact_json(v);
  } catch (...) {
    return std::nullopt;
  }
}

/// The file's JSON as a dictionary; empty when missing, unreadable, blank,
/// malformed or not a dictionary.
Value parse_dict(const std::optional<std::string>& text) {
  if (!text || trim(*text).empty()) return object();
  std::optional<Value> parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return object();
  return std::move(*parsed);
}

Value make_result(bool ok, const std::string& message) {
  Value r = object();
  r["ok"] = ok;
  r["message"] = message;
  return r;
}

// --- Keeping damaged files ---------------------------------------------------------

int64_t unix_now() { return static_cast<int64_t>(std::floor(Clock::unix_time())); }

bool present(const std::string& path) { return ops().kind(path) != files::EntryKind::Missing; }

/// The stamp and number of a kept copy's name after its prefix ("1700000000",
/// "1700000000-2"), for ordering oldest first; nullopt for another name.
std::optional<std::pair<int64_t, int64_t>> kept_order(const std::string& name, const std::string& prefix) {
  if (!starts_with(name, prefix)) return std::nullopt;
  std::pair<int64_t, int64_t> order{0, 1};
  size_t i = prefix.size();
  auto digits = [&](int64_t& out) {
    const size_t from = i;
    out = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - from < 18)
      out = out * 10 + (name[i++] - '0');
    return i > from;
  };
  if (!digits(order.first)) return std::nullopt;
  if (i < name.size() && name[i] == '-') {
    ++i;
    if (!digits(order.second)) return std::nullopt;
  }
  return order;
}

/// "<name>.<tag>-<unix>.json" beside `path`, or with "-<n>" added past every
/// copy of that second (so a newer copy always orders after the older ones),
/// that nothing stands at yet.
std::string aside_name(const std::string& path, const char* tag) {
  const std::string folder = parent_dir(path);
  const std::string prefix = file_name(strip_extension(path)) + "." + tag + "-";
  const int64_t now = unix_now();
  int64_t n = 0;
  for (const std::string& name : files::list_dir(files::globalize(folder))) {
    if (auto order = kept_order(name, prefix); order && order->first == now) n = std::max(n, order->second);
  }
  const std::string base = join(folder, prefix + std::to_string(now));
  std::string target = n == 0 ? base + ".json" : base + "-" + std::to_string(n + 1) + ".json";
  for (int64_t k = n + 2; present(target); ++k) target = base + "-" + std::to_string(k) + ".json";
  return target;
}

/// Keeps the newest MAX_KEPT_COPIES kept copies of `path` and `tag`: files and
/// symlinks beyond them go (a folder moved aside is left alone).
void prune_kept(const std::string& path, const char* tag) {
  const std::string folder = parent_dir(path);
  const std::string prefix = file_name(strip_extension(path)) + "." + tag + "-";
  std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> kept;
  for (const std::string& name : files::list_dir(files::globalize(folder))) {
    if (auto order = kept_order(name, prefix)) kept.emplace_back(*order, name);
  }
  if (kept.size() <= static_cast<size_t>(SaveRepository::MAX_KEPT_COPIES)) return;
  std::sort(kept.begin(), kept.end());
  const size_t surplus = kept.size() - static_cast<size_t>(SaveRepository::MAX_KEPT_COPIES);
  for (size_t i = 0; i < surplus; ++i) {
    const std::string old = join(folder, kept[i].second);
    if (ops().kind(old) != files::EntryKind::Directory) ops().remove_file(old);
  }
}

/// Keeps `text`, the content of `path`, as "<name>.<tag>-<unix>.json" beside it
/// and answers the copy's path ("" on failure). An identical earlier copy is
/// reused, and an existing copy is never overwritten.
std::string copy_aside(const std::string& path, const std::string& text, const char* tag) {
  const std::string folder = parent_dir(path);
  const std::string prefix = file_name(strip_extension(path)) + "." + tag + "-";
  for (const std::string& name : files::list_dir(files::globalize(folder))) {
    if (!starts_with(name, prefix) || !ends_with(name, ".json")) continue;
    std::string earlier = join(folder, name);
    std::optional<std::string> kept = ops().read_text(earlier);
    if (kept && *kept == text) return earlier;
  }
  const std::string target = aside_name(path, tag);
  return ops().write_file(target, text) ? target : std::string();
}

/// Renames whatever stands at `path` (a file, a folder, a symlink, a FIFO) to
/// an aside name; "" when it cannot be moved.
std::string move_aside(const std::string& path, const char* tag) {
  const std::string target = aside_name(path, tag);
  if (!ops().rename_file(path, target)) return {};
  prune_kept(path, tag);
  return target;
}

/// A free name for `path`: the path itself, else "<stem>-<n><ext>".
std::string unused_path(const std::string& path) {
  if (!present(path)) return path;
  const std::string stem = strip_extension(path);
  const std::string ext = path.substr(stem.size());
  std::string candidate;
  for (int n = 2;; ++n) {
    candidate = stem + "-" + std::to_string(n) + ext;
    if (!present(candidate)) return candidate;
  }
}

struct LoadedFile {
  bool exists = false;
  bool too_large = false;           // never read: moved aside, not copied
  std::optional<std::string> text;  // nullopt: not a regular file, or unreadable
  Value envelope = object();
  Value validation = object();
  bool valid() const { return get_bool(validation, "ok"); }
};

/// Judges the bytes: unreadable, empty, damaged (not a JSON object), or the
/// envelope's own validation.
void judge(LoadedFile& f) {
  if (f.too_large) {
    f.validation = make_result(false, MSG_TOO_LARGE);
    return;
  }
  if (!f.text) {
    f.validation = make_result(false, MSG_UNREADABLE);
    return;
  }
  if (trim(*f.text).empty()) {
    f.validation = make_result(false, MSG_EMPTY);
    return;
  }
  std::optional<Value> parsed = parse_json(*f.text);
  if (!parsed || !parsed->is_object()) {
    f.validation = make_result(false, MSG_DAMAGED);
    return;
  }
  f.envelope = std::move(*parsed);
  f.validation = SaveRepository::validate_save_envelope(f.envelope);
}

/// Opens `path` without following a symlink or waiting on a FIFO; only a
/// regular file has bytes.
void open_file(LoadedFile& f, const std::string& path) {
  const files::EntryKind kind = ops().kind(path);
  f.exists = kind != files::EntryKind::Missing;
  if (kind != files::EntryKind::File) return;
  // A file past the cap is judged by its size: reading it could take more
  // memory than the device has.
  const std::optional<int64_t> size = ops().size(path);
  if (size && *size > SaveRepository::MAX_SAVE_BYTES) {
    f.too_large = true;
    return;
  }
  f.text = ops().read_text(path);
}

LoadedFile load_file(const std::string& path) {
  LoadedFile f;
  open_file(f, path);
  if (f.exists) judge(f);
  return f;
}

/// Keeps a damaged or refused file before anything replaces it: a copy of its
/// bytes, or, where it has none to copy (a folder, a symlink, no permission)
/// or the copy cannot be written (a full disk), the thing itself moved aside.
/// The path kept, or "".
std::string set_aside(const LoadedFile& f, const std::string& path, const char* tag) {
  std::string kept;
  if (f.text) kept = copy_aside(path, *f.text, tag);
  if (kept.empty()) kept = move_aside(path, tag);
  if (!kept.empty()) prune_kept(path, tag);
  return kept;
}

/// The folders of `path` below the user data folder, outermost first, as
/// paths of the same form ("user://saves", "user://saves/unbound", ...).
std::vector<std::string> folders_of(const std::string& path) {
  std::vector<std::string> out;
  std::string base, rel;
  if (starts_with(path, USER_PREFIX)) {
    base = USER_PREFIX;
    rel = path.substr(std::strlen(USER_PREFIX));
  } else {
    std::string root = files::globalize(USER_PREFIX);
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (root.empty() || !starts_with(path, root + "/")) return out;
    base = root + "/";
    rel = path.substr(base.size());
  }
  for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
    if (slash > 0 && rel[slash - 1] != '/') out.push_back(base + rel.substr(0, slash));
  }
  return out;
}

/// The first folder of `path` that is no real folder (a file, a symlink to
/// a folder or to nothing, a FIFO), or "" when every folder that stands is one.
std::string blocked_folder(const std::string& path) {
  for (const std::string& folder : folders_of(path)) {
    const files::EntryKind kind = ops().kind(folder);
    if (kind == files::EntryKind::Missing) return {};
    if (kind != files::EntryKind::Directory) return folder;
  }
  return {};
}

/// Moves every non-folder out of the folders' places (adding what it kept to
/// `kept`) and makes the folders; false when a place cannot be cleared.
bool clear_folders(const std::string& path, Value& kept) {
  for (std::string blocked = blocked_folder(path); !blocked.empty(); blocked = blocked_folder(path)) {
    const std::string moved = move_aside(blocked, TAG_CORRUPT);
    if (moved.empty()) return false;
    kept.push_back(moved);
  }
  ops().make_dirs(parent_dir(path));
  return ops().kind(parent_dir(path)) == files::EntryKind::Directory;
}

// The bytes of the last file each write placed, with its version. Whether a
// file is valid depends on its bytes alone, so a main file whose bytes are the
// ones remembered is judged without parsing it again; any other bytes are read
// in full. Shared by the worker threads, hence the lock.
struct WrittenFile {
  std::string text;
  Value version;
};

std::mutex& written_lock() {
  static std::mutex m;
  return m;
}

std::map<std::string, WrittenFile>& written_files() {
  static std::map<std::string, WrittenFile> files;
  return files;
}

void remember_written(const std::string& path, std::string text, const Value& version) {
  std::lock_guard<std::mutex> lock(written_lock());
  written_files()[path] = WrittenFile{std::move(text), version};
}

/// The main file before a write: a file this process wrote last, byte for byte,
/// is valid with its remembered version; anything else is parsed and checked.
LoadedFile load_main_file(const std::string& path) {
  LoadedFile f;
  open_file(f, path);
  if (!f.exists) return f;
  if (f.text) {
    std::lock_guard<std::mutex> lock(written_lock());
    auto it = written_files().find(path);
    if (it != written_files().end() && it->second.text == *f.text) {
      f.envelope = object();
      f.envelope["version"] = it->second.version;
      f.validation = make_result(true, MSG_VALID);
      return f;
    }
  }
  judge(f);
  return f;
}

/// True when the hub would refuse the file's version while a save of
/// `written_version` is about to replace it: a save from a newer game, or one
/// with no usable version.
bool version_needs_keeping(const Value& envelope, int64_t written_version) {
  const Value* v = find(envelope, "version");
  if (!v || !is_whole(*v)) return true;
  int64_t version = as_int(*v);
  return version < 1 || version > written_version;
}

}  // namespace

// --- Owners, slots and paths -----------------------------------------------------------

std::string SaveRepository::account_hash_for_account(const Value& account) {
  std::string open_id = get_string(account, "open_id");
  return open_id.empty() ? std::string() : md5_hex(open_id);
}

bool SaveRepository::is_valid_account_hash(std::string_view hash) {
  if (hash.size() != 32) return false;
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

namespace {

bool is_bound_account(const Value& account) {
  return account.is_object() && get_bool(account, "logged_in") && !get_string(account, "open_id").empty();
}

/// "<saves>/<owner>" where <saves> is two levels above the default path.
std::string owner_folder(const std::string& default_path, const std::string& owner) {
  return join(parent_dir(parent_dir(default_path)), owner);
}

}  // namespace

std::string SaveRepository::save_path_for_account(const Value& account, const std::string& default_path) {
  if (!is_bound_account(account)) return default_path;
  return join(owner_folder(default_path, "tap_" + account_hash_for_account(account)),
              file_name(default_path));
}

std::string SaveRepository::slot_save_path_for_account(const Value& account, const std::string& slot_id,
                                                       const std::string& default_path) {
  std::string hash = is_bound_account(account) ? account_hash_for_account(account) : std::string();
  return slot_save_path_for_account_hash(hash, slot_id, default_path);
}

std::string SaveRepository::slot_save_path_for_account_hash(const std::string& account_hash,
                                                            const std::string& slot_id,
                                                            const std::string& default_path) {
  std::string hash = trim(account_hash);
  std::string owner;
  if (hash.empty()) {
    owner = UNBOUND_OWNER;
  } else if (is_valid_account_hash(hash)) {
    owner = "tap_" + hash;
  } else {
    return {};  // a hash that could steer the path anywhere else is refused
  }
  return join(join(owner_folder(default_path, owner), normalize_slot_id(slot_id)), SAVE_FILE_NAME);
}

std::string SaveRepository::normalize_slot_id(const std::string& slot_id) {
  for (const char* id : SLOT_IDS) {
    if (slot_id == id) return slot_id;
  }
  return DEFAULT_SLOT_ID;
}

std::string SaveRepository::slot_id_for_path(const std::string& path) {
  std::string folder = file_name(parent_dir(path));
  for (const char* id : SLOT_IDS) {
    if (folder == id) return folder;
  }
  return {};
}

bool SaveRepository::is_user_save_path(const std::string& path) {
  if (starts_with(path, USER_PREFIX)) return files::is_safe_relative(path.substr(std::strlen(USER_PREFIX)));
  if (path.empty() || path[0] != '/') return false;
  namespace fs = std::filesystem;
  for (const fs::path& part : fs::path(path)) {
    if (part == "..") return false;
  }
  std::string root = fs::path(files::globalize(USER_PREFIX)).lexically_normal().generic_string();
  std::string normal = fs::path(path).lexically_normal().generic_string();
  if (root.empty()) return false;
  if (root.back() != '/') root += '/';
  return normal.size() > root.size() && starts_with(normal, root);
}

std::string SaveRepository::backup_path_for(const std::string& path) {
  return strip_extension(path) + ".bak.json";
}

std::string SaveRepository::prereset_backup_path_for(const std::string& path) {
  return strip_extension(path) + ".prereset.bak.json";
}

std::string SaveRepository::temp_path_for(const std::string& path) { return path + ".tmp"; }

std::string SaveRepository::lock_path_for(const std::string& path) { return path + ".lock"; }

// --- Envelope --------------------------------------------------------------------------

std::string SaveRepository::calculate_checksum(const Value& state) {
  // A state in memory and the same state read from its file must give one
  // text: where printing it once might not settle that, it is read back and
  // printed again.
  std::string text;
  try {
    text = canonical_json(state);
    if (!canonical_json_round_trips(state))
      if (std::optional<Value> again = parse_json(text)) text = canonical_json(*again);
  } catch (...) {
    text = file_text(state);
  }
  return md5_hex(text + CHECKSUM_SALT);
}

namespace {

/// The canonical text of the envelope without its "checksum", members in
/// order, printed member by member (no copy of the record).
std::string record_seal_text(const Value& envelope) {
  std::string text = "{";
  bool first = true;
  bool round_trips = true;
  for (const auto& [key, member] : envelope.items()) {
    if (key == "checksum") continue;
    if (!first) text += ',';
    first = false;
    text += canonical_json(Value(key));
    text += ':';
    text += canonical_json(member);
    round_trips = round_trips && utf8_valid(key) && canonical_json_round_trips(member);
  }
  text += '}';
  if (!round_trips)
    if (std::optional<Value> again = parse_json(text)) text = canonical_json(*again);
  return text;
}

bool seals_whole_record(const Value& envelope) {
  const Value* v = find(envelope, "version");
  return v != nullptr && is_whole(*v) &&
         as_float(*v) >= static_cast<double>(SaveRepository::WHOLE_RECORD_SEAL_VERSION);
}

}  // namespace

std::string SaveRepository::calculate_record_checksum(const Value& envelope) {
  std::string text;
  try {
    text = record_seal_text(envelope);
  } catch (...) {
    text = file_text(copy_without(envelope, {"checksum"}));
  }
  text += CHECKSUM_SALT;
  return md5_hex(text);
}

std::string SaveRepository::checksum_for(const Value& envelope) {
  if (seals_whole_record(envelope)) return calculate_record_checksum(envelope);
  return calculate_checksum(dict_ref(envelope, "state"));
}

Value SaveRepository::ensure_save_envelope(const Value& record) {
  return ensure_save_envelope(record.is_object() ? deep_copy(record) : object());
}

namespace {

/// The record as an envelope with a dictionary "state" and a whole "version"
/// (2 when absent), still without its checksum (an old one is dropped: it is
/// computed again, and goes last).
Value open_envelope(Value&& record) {
  Value envelope = record.is_object() ? std::move(record) : object();
  envelope.erase("checksum");
  // Room for the keys added next: a growing record copies its members (the
  // whole state) deeply.
  reserve_members(envelope, envelope.size() + 3);
  if (!envelope.contains("state") || !envelope["state"].is_object()) envelope["state"] = object();
  if (!envelope.contains("version")) {
    envelope["version"] = SaveRepository::SAVE_SCHEMA_VERSION;
  } else if (is_whole(envelope["version"])) {
    envelope["version"] = as_int(envelope["version"]);  // 12.0 -> 12; anything else is the hub's to judge
  }
  return envelope;
}

/// The state's file text and its checksum from one printing: the checksum's
/// canonical text differs from the file text only in the reals (5.0 is hashed
/// as 5). Where the canonical text would be read back and printed again (keys
/// of broken UTF-8), the checksum takes the usual way.
struct PrintedState {
  std::optional<std::string> text;
  std::string checksum;
};

PrintedState print_state(const Value& state) {
  PrintedState out;
  try {
    std::string compact, canonical;
    bool round_trips = false;
    compact_and_canonical_json(state, compact, canonical, round_trips);
    out.text = std::move(compact);
    if (round_trips) {
      canonical += SaveRepository::CHECKSUM_SALT;
      out.checksum = md5_hex(canonical);
      return out;
    }
  } catch (...) {
  }
  out.checksum = SaveRepository::calculate_checksum(state);
  return out;
}

/// Seals an open envelope (its "checksum" added last) and prints its file
/// text, every member printed once for both the file and the checksum.
/// nullopt text: the record cannot be printed.
struct SealedFile {
  std::optional<std::string> text;
};

SealedFile seal_and_print(Value& envelope) {
  SealedFile out;
  if (seals_whole_record(envelope)) {
    try {
      std::string compact, canonical;
      bool round_trips = false;
      compact_and_canonical_json(envelope, compact, canonical, round_trips);
      std::string checksum;
      if (round_trips) {
        canonical += SaveRepository::CHECKSUM_SALT;
        checksum = md5_hex(canonical);
      } else {
        checksum = SaveRepository::calculate_record_checksum(envelope);
      }
      // The same text with the checksum as its last member.
      compact.pop_back();
      if (compact.size() > 1) compact += ',';
      compact += "\"checksum\":\"" + checksum + "\"}";
      envelope["checksum"] = std::move(checksum);
      out.text = std::move(compact);
      return out;
    } catch (...) {
    }
    envelope["checksum"] = SaveRepository::calculate_record_checksum(envelope);
    out.text = save_file_text(envelope);
    return out;
  }
  // Older versions seal the state alone.
  PrintedState state = print_state(envelope["state"]);
  envelope["checksum"] = std::move(state.checksum);
  if (state.text) {
    try {
      out.text = compact_json_with_member(envelope, "state", *state.text);
    } catch (...) {
    }
  } else {
    out.text = save_file_text(envelope);
  }
  return out;
}

}  // namespace

Value SaveRepository::ensure_save_envelope(Value&& record) {
  Value envelope = open_envelope(std::move(record));
  std::string checksum = checksum_for(envelope);
  envelope["checksum"] = std::move(checksum);
  return envelope;
}

Value SaveRepository::validate_save_envelope(const Value& envelope) {
  if (!envelope.is_object() || envelope.empty()) return make_result(false, MSG_EMPTY);
  const Value* state = find(envelope, "state");
  if (!state || !state->is_object()) return make_result(false, MSG_NO_STATE);
  const Value* checksum = find(envelope, "checksum");
  if (!checksum) return make_result(false, MSG_NO_CHECKSUM);
  // The version picks the seal, so a version changed by damage no longer
  // matches it.
  if (text_of(*checksum) != checksum_for(envelope)) return make_result(false, MSG_BAD_CHECKSUM);
  return make_result(true, MSG_VALID);
}

// --- Read with recovery ------------------------------------------------------------------

Value SaveRepository::read_save_file(const std::string& path, double lock_wait_seconds) {
  Value result = object();
  result["ok"] = false;
  result["save"] = object();
  result["message"] = MSG_MAIN_MISSING;
  result["recovered"] = false;
  result["missing"] = false;
  result["slot_id"] = slot_id_for_path(path);
  result["set_aside"] = array();
  result["main_missing"] = false;
  result["busy"] = false;
  result["lock_unavailable"] = false;
  if (!is_user_save_path(path)) {
    result["message"] = MSG_BAD_PATH;
    return result;
  }
  // A folder of the path that is no folder is never read through: it is moved
  // out of the way, and the slot reads as unreadable until the next save.
  if (const std::string blocked = blocked_folder(path); !blocked.empty()) {
    result["message"] = MSG_UNREADABLE;
    const std::string kept = move_aside(blocked, TAG_CORRUPT);
    if (!kept.empty()) result["set_aside"].push_back(kept);
    return result;
  }
  // No folder, no save: nothing to lock, nothing made.
  if (ops().kind(parent_dir(path)) != files::EntryKind::Directory) {
    result["missing"] = true;
    return result;
  }
  const SaveFileOps::Lock lock = ops().lock(lock_path_for(path), lock_wait_seconds);
  if (lock.status == files::LockStatus::Busy) {
    // Another writer is at work: what stands now may be half its write.
    result["message"] = SaveRepository::MSG_SLOT_BUSY;
    result["busy"] = true;
    return result;
  }
  if (lock.hold) {
    ops().remove_stale_temps(parent_dir(path));
  } else {
    // No lock can be had, so no writer can be at work either: a valid main
    // file is read; anything that needs a repair or a copy kept waits.
    LoadedFile main = load_file(path);
    if (main.exists && main.valid()) {
      result["ok"] = true;
      result["save"] = std::move(main.envelope);
      result["message"] = "";
      return result;
    }
    if (!main.exists && !present(backup_path_for(path))) {
      result["missing"] = true;
      return result;
    }
    result["message"] = SaveRepository::MSG_LOCK_UNAVAILABLE;
    result["lock_unavailable"] = true;
    return result;
  }

  LoadedFile main = load_file(path);
  if (main.exists) {
    if (main.valid()) {
      result["ok"] = true;
      result["save"] = std::move(main.envelope);
      result["message"] = "";
      return result;
    }
    result["message"] = get_string(main.validation, "message");
  }
  // A damaged main file is kept before anything (this repair, the next write)
  // can replace it; one that cannot even be read is moved out of the way, so
  // saving can go on.
  bool main_kept = !main.exists;
  if (main.exists) {
    std::string kept = set_aside(main, path, TAG_CORRUPT);
    main_kept = !kept.empty();
    if (main_kept) result["set_aside"].push_back(kept);
  }

  const std::string backup_path = backup_path_for(path);
  LoadedFile backup = load_file(backup_path);
  if (!backup.exists) {
    // Neither file: no save yet, which is not damage.
    if (!main.exists) result["missing"] = true;
    return result;
  }
  if (!backup.valid()) {
    result["message"] = std::string(MSG_BACKUP_PREFIX) + get_string(backup.validation, "message");
    std::string kept = set_aside(backup, backup_path, TAG_CORRUPT);
    if (!kept.empty()) result["set_aside"].push_back(kept);
    return result;
  }

  if (main_kept) {
    ops().make_dirs(parent_dir(path));
    ops().write_file(path, *backup.text);  // a failed repair still plays from the backup
  }
  result["ok"] = true;
  result["save"] = std::move(backup.envelope);
  result["message"] = "";
  result["recovered"] = true;
  result["main_missing"] = !main.exists;
  return result;
}

// --- The write routine ---------------------------------------------------------------------

namespace {

/// Puts the backup back over the main file when the write disturbed a main file
/// that was valid before it.
void restore_main(const std::string& path, const std::string& backup_path, bool main_was_valid) {
  if (!main_was_valid || !ops().exists(backup_path)) return;
  if (load_file(path).valid()) return;  // untouched: copying over it could only harm it
  ops().copy_file(backup_path, path);
}

Value write_failure(const char* message, const Value& set_aside) {
  Value r = make_result(false, message);
  r["set_aside"] = set_aside;
  return r;
}

}  // namespace

Value SaveRepository::write_save_file(const std::string& path, const Value& record) {
  if (!is_user_save_path(path)) return write_failure(MSG_BAD_PATH, array());
  return write_save_file(path, record.is_object() ? deep_copy(record) : object());
}

Value SaveRepository::write_save_file(const std::string& path, Value&& record) {
  Value set_aside_paths = array();
  if (!is_user_save_path(path)) return write_failure(MSG_BAD_PATH, set_aside_paths);

  // 1. Envelope (built in the record itself, printed once for both its
  // checksum and the file), temporary path, folder.
  Value envelope = open_envelope(std::move(record));
  SealedFile file = seal_and_print(envelope);
  if (file.text && static_cast<int64_t>(file.text->size()) > MAX_SAVE_BYTES)
    return write_failure(MSG_TOO_LARGE, set_aside_paths);  // it could never be read back
  const std::string temp_path = temp_path_for(path);
  const std::string backup_path = backup_path_for(path);
  // The folders first (what stands in a folder's place is moved aside, never
  // written through), then the slot's lock: the other writer's files are not
  // ours to touch.
  if (!clear_folders(path, set_aside_paths)) return write_failure(MSG_FOLDER_BLOCKED, set_aside_paths);
  const SaveFileOps::Lock lock = ops().lock(lock_path_for(path), LOCK_WAIT_SECONDS);
  if (!lock.hold) {
    // Without the lock another writer may be at work: writing now could
    // delete the save it just answered ok.
    const bool busy = lock.status == files::LockStatus::Busy;
    Value refused = write_failure(busy ? MSG_SLOT_BUSY : MSG_LOCK_UNAVAILABLE, set_aside_paths);
    refused["busy"] = busy;
    return refused;
  }
  ops().remove_stale_temps(parent_dir(path));

  // 2. The main file as it is now. A damaged one, or one a newer game wrote, is
  // kept aside before this write replaces it; what is no file at all (a
  // folder, a symlink) is moved out of the way.
  LoadedFile main = load_main_file(path);
  bool main_valid = main.exists && main.valid();
  const char* keep_tag = nullptr;
  if (main.exists && !main_valid)
    keep_tag = TAG_CORRUPT;
  else if (main_valid && version_needs_keeping(main.envelope, as_int(envelope["version"])))
    keep_tag = TAG_REFUSED;
  if (keep_tag) {
    std::string kept = set_aside(main, path, keep_tag);
    if (kept.empty()) return write_failure(MSG_KEEP_FAILED, set_aside_paths);
    set_aside_paths.push_back(kept);
    if (!present(path)) main_valid = false;  // moved: there is nothing left to back up
  }

  // 3-4. Write the temporary file, created new: whatever stands at its name
  // (a file a crash left, a symlink planted there) is removed first, never
  // written through. A record that cannot be printed leaves an empty file,
  // refused below.
  std::optional<std::string> printed = std::move(file.text);
  const bool was_printed = printed.has_value();
  std::string text = printed ? std::move(*printed) : std::string("{}");
  const files::EntryKind temp_kind = ops().kind(temp_path);
  const bool temp_cleared =
      temp_kind == files::EntryKind::Missing ||
      (temp_kind == files::EntryKind::Directory ? !move_aside(temp_path, TAG_CORRUPT).empty()
                                                : ops().remove_file(temp_path));
  if (!temp_cleared || !ops().create_file(temp_path, text)) {
    if (temp_cleared) ops().remove_file(temp_path);
    return write_failure(MSG_TEMP_WRITE_FAILED, set_aside_paths);
  }

  // 5. Read it back and verify it: the bytes on disk must be the text of the
  // envelope. The checksum was computed from the record above and nothing has
  // touched it since, so checking it again would prove nothing; the text reads
  // back as the envelope, so it is not parsed again.
  std::optional<std::string> back = ops().read_text(temp_path);
  if (!was_printed || !back || *back != text) {
    ops().remove_file(temp_path);
    return write_failure(MSG_TEMP_INVALID, set_aside_paths);
  }

  // 6. The valid main file becomes the backup: renamed, so it needs no room
  // on the disk and is never seen cut short (a kill before the next rename
  // leaves the slot to be read from it); where the rename is refused, copied
  // through a temporary file. A failed backup touches neither file.
  // Something that is no file in the backup's place is moved aside first.
  bool main_moved = false;
  if (main_valid) {
    const files::EntryKind backup_kind = ops().kind(backup_path);
    const bool backup_clear = backup_kind == files::EntryKind::Missing ||
                              backup_kind == files::EntryKind::File ||
                              !move_aside(backup_path, TAG_CORRUPT).empty();
    main_moved = backup_clear && ops().rename_file(path, backup_path);
    if (!main_moved && (!backup_clear || !ops().backup_file(path, backup_path))) {
      ops().remove_file(temp_path);
      return write_failure(MSG_BACKUP_FAILED, set_aside_paths);
    }
  }

  // 7. Rename it over the main file; where a platform refuses to rename over an
  // existing file, remove the main file (it is in the backup or kept aside) and
  // rename again.
  bool placed = ops().rename_file(temp_path, path);
  int rename_errno = placed ? 0 : errno;
  if (!placed && ops().exists(path) && ops().remove_file(path)) {
    placed = ops().rename_file(temp_path, path);
    if (!placed) rename_errno = errno;
  }

  // 8. Last resort: copy the bytes, and believe the copy only once it reads back.
  if (!placed) {
    if (ops().copy_file(temp_path, path) && ops().read_text(path) == text) {
      ops().remove_file(temp_path);
    } else {
      log::warning(fmt(LOG_RENAME_FAILED, std::generic_category().message(rename_errno), path));
      ops().remove_file(temp_path);
      restore_main(path, backup_path, main_valid);
      return write_failure(MSG_RENAME_FAILED, set_aside_paths);
    }
  }

  // 9. Success, once the renames (the backup's and this one) are on disk.
  if (placed) ops().sync_folder(path);
  remember_written(path, std::move(text), envelope["version"]);
  Value r = make_result(true, "");
  r["save"] = std::move(envelope);
  r["set_aside"] = set_aside_paths;
  return r;
}

// --- Migrations -----------------------------------------------------------------------------

void SaveRepository::migrate_legacy_save(const std::string& default_path) {
  if (!is_user_save_path(default_path) || !ops().exists(LEGACY_SAVE_PATH)) return;
  ops().make_dirs(parent_dir(default_path));
  const std::string backup_path = backup_path_for(default_path);
  if (ops().exists(default_path) || ops().exists(backup_path)) {
    // A newer game is already in place (a backup alone still reads as one): put
    // the old file aside, never over an earlier aside copy.
    ops().rename_file(LEGACY_SAVE_PATH, unused_path(LEGACY_ASIDE_PATH));
    return;
  }
  if (!ops().rename_file(LEGACY_SAVE_PATH, default_path)) return;  // tried again next start
  for (const char* old_backup : LEGACY_BACKUP_NAMES) {
    if (!ops().exists(old_backup)) continue;
    ops().rename_file(old_backup, backup_path);
    break;
  }
  harden_file(default_path);
  harden_file(backup_path);
}

Value SaveRepository::migrate_account_save_to_slots(const Value& account, const std::string& default_path) {
  const std::string old_path = save_path_for_account(account, default_path);
  const std::string slot_path = slot_save_path_for_account(account, DEFAULT_SLOT_ID, default_path);
  auto failure = [](const std::string& message) {
    Value r = object();
    r["ok"] = false;
    r["migrated"] = false;
    r["message"] = message;
    return r;
  };
  if (!is_user_save_path(old_path) || !is_user_save_path(slot_path)) return failure(MSG_BAD_PATH);

  Value answer = object();
  answer["ok"] = true;
  answer["migrated"] = false;
  answer["legacy_path"] = old_path;
  answer["slot_path"] = slot_path;
  // A slot that holds a game, even one only its backup still has, is never
  // replaced by the old file.
  if (!ops().exists(old_path) || ops().exists(slot_path) || ops().exists(backup_path_for(slot_path)))
    return answer;

  Value read = read_save_file(old_path);
  if (!get_bool(read, "ok")) {
    std::string message = get_string(read, "message");
    return failure(message.empty() ? MSG_OLD_UNREADABLE : message);
  }
  Value written = write_save_file(slot_path, get_dict(read, "save"));
  if (!get_bool(written, "ok")) {
    std::string message = get_string(written, "message");
    return failure(message.empty() ? MSG_MIGRATE_WRITE_FAILED : message);
  }
  const std::string old_backup = backup_path_for(old_path);
  if (ops().exists(old_backup)) ops().copy_file(old_backup, backup_path_for(slot_path));
  answer["migrated"] = true;
  return answer;
}

void SaveRepository::harden_file(const std::string& path) {
  if (!is_user_save_path(path) || !ops().exists(path)) return;
  const SaveFileOps::Lock lock = ops().lock(lock_path_for(path), LOCK_WAIT_SECONDS);
  if (!lock.hold) return;  // hardened on a later start
  Value record = parse_dict(ops().read_text(path));
  // Only a real state is sealed: sealing a damaged one would swap it for an
  // empty state with a good checksum.
  if (!has(record, "state") || has(record, "checksum") || !record["state"].is_object()) return;
  ops().write_file(path, file_text(ensure_save_envelope(std::move(record))));
}

// --- Download backup -----------------------------------------------------------------------

Value SaveRepository::create_download_backup(const std::string& main_path) {
  const std::string target = join(parent_dir(main_path), DOWNLOAD_BACKUP_NAME);
  Value r = make_result(false, MSG_DOWNLOAD_BACKUP_FAILED);
  r["path"] = target;
  if (!is_user_save_path(main_path)) return r;
  Value kept = array();
  if (!clear_folders(main_path, kept)) return r;
  const SaveFileOps::Lock lock = ops().lock(lock_path_for(main_path), LOCK_WAIT_SECONDS);
  if (!lock.hold) {
    if (lock.status == files::LockStatus::Busy) r["message"] = MSG_SLOT_BUSY;
    return r;
  }
  bool ok = ops().exists(main_path) ? ops().copy_file(main_path, target) : ops().write_file(target, "{}");
  if (ok) r["message"] = "";
  r["ok"] = ok;
  return r;
}

Value SaveRepository::keep_refused_copy(const std::string& path) {
  auto answer = [](bool ok, const char* message, const std::string& kept) {
    Value r = make_result(ok, message);
    r["path"] = kept;
    return r;
  };
  if (!is_user_save_path(path)) return answer(false, MSG_BAD_PATH, "");
  if (ops().kind(parent_dir(path)) != files::EntryKind::Directory) return answer(true, "", "");
  const SaveFileOps::Lock lock = ops().lock(lock_path_for(path), LOCK_WAIT_SECONDS);
  if (!lock.hold)
    return answer(false, lock.status == files::LockStatus::Busy ? MSG_SLOT_BUSY : MSG_LOCK_UNAVAILABLE, "");
  LoadedFile main;
  open_file(main, path);
  if (!main.exists) return answer(true, "", "");
  const std::string kept = set_aside(main, path, TAG_REFUSED);
  return kept.empty() ? answer(false, MSG_KEEP_FAILED, "") : answer(true, "", kept);
}

// --- Summaries -----------------------------------------------------------------------------

Value SaveRepository::list_slot_summaries(const Value& account, const std::string& default_path) {
  Value rows = array();
  for (const char* slot_id : SLOT_IDS) {
    const std::string path = slot_save_path_for_account(account, slot_id, default_path);
    Value read = read_save_file(path, LIST_LOCK_WAIT_SECONDS);
    bool exists = get_bool(read, "ok");
    Value row = object();
    row["slot_id"] = slot_id;
    row["path"] = path;
    row["exists"] = exists;
    row["summary"] = exists ? summary_from_save(get_dict(read, "save")) : object();
    row["busy"] = get_bool(read, "busy");
    rows.push_back(std::move(row));
  }
  return rows;
}

Value SaveRepository::summary_from_save(const Value& save) {
  return summary_from_state(get_dict(save, "state"));
}

Value SaveRepository::summary_from_state(const Value& state) {
  std::string route;
  for (const char* key : {"active_route", "route", "story_ending_type"}) {
    if (has(state, key)) {
      route = member_text(state, key);
      break;
    }
  }
  int64_t planted = 0;
  const Value* plot_list = find(dict_ref(state, "farm"), "plots");
  if (plot_list && (plot_list->is_array() || plot_list->is_object())) {
    for (const Value& plot : *plot_list) {
      if (plot.is_object() && !get_string(plot, "crop_id").empty()) ++planted;
    }
  }
  Value summary = object();
  summary["day"] = whole_member(state, "day", 1);
  summary["route"] = route;
  summary["playtime_seconds"] = whole_member(state, "playtime_seconds", 0);
  summary["updated_at"] = whole_member(state, "updated_at", 0);
  summary["guide_completed"] = get_bool(dict_ref(state, "guide_state"), "completed", false);
  summary["planted_plots"] = planted;
  return summary;
}

bool SaveRepository::summaries_conflict(const Value& local, const Value& cloud) {
  for (const char* key :
       {"day", "route", "playtime_seconds", "updated_at", "guide_completed", "planted_plots"}) {
    if (member_text(local, key) != member_text(cloud, key)) return true;
  }
  return false;
}

// --- Cloud bundle --------------------------------------------------------------------------

Value SaveRepository::build_cloud_bundle(const Value& record, const std::string& account_hash,
                                         const std::string& game_version) {
  Value envelope = ensure_save_envelope(record);
  const Value& state = envelope["state"];
  Value bundle = object();
  bundle["kind"] = CLOUD_BUNDLE_KIND;
  bundle["bundle_version"] = BUNDLE_VERSION;
  bundle["save_schema_version"] = SAVE_SCHEMA_VERSION;
  bundle["game_version"] = game_version;
  bundle["account_hash"] = account_hash;
  bundle["summary"] = summary_from_save(envelope);
  bundle["game_save"] = envelope;
  bundle["guide_state"] = get_dict(state, "guide_state");
  bundle["cinematic_state"] = get_dict(state, "cinematic_state");
  bundle["checksum"] = envelope["checksum"];
  bundle["version"] = envelope["version"];
  bundle["state"] = state;
  return bundle;
}

Value SaveRepository::extract_save_from_bundle(const Value& bundle,
                                               const std::string& expected_account_hash) {
  auto refuse = [](const std::string& message) {
    Value r = make_result(false, message);
    r["save"] = object();
    return r;
  };
  if (!bundle.is_object() || bundle.empty()) return refuse(MSG_BUNDLE_EMPTY);
  if (get_string(bundle, "kind") != CLOUD_BUNDLE_KIND) return refuse(MSG_BUNDLE_KIND);
  if (whole_member(bundle, "bundle_version", 0) != BUNDLE_VERSION) return refuse(MSG_BUNDLE_VERSION);
  if (whole_member(bundle, "save_schema_version", 0) != SAVE_SCHEMA_VERSION) return refuse(MSG_BUNDLE_SCHEMA);
  const std::string owner = member_text(bundle, "account_hash");
  if (owner.empty()) return refuse(MSG_BUNDLE_NO_OWNER);
  // The owner ends up in folder names downstream: only a real account hash passes.
  if (!is_valid_account_hash(owner)) return refuse(MSG_BUNDLE_BAD_OWNER);
  if (!expected_account_hash.empty() && owner != expected_account_hash) return refuse(MSG_BUNDLE_OTHER_OWNER);
  const Value* game_save = find(bundle, "game_save");
  if (!game_save || !game_save->is_object() || game_save->empty()) return refuse(MSG_BUNDLE_NO_SAVE);
  const std::string checksum = member_text(bundle, "checksum");
  if (checksum.empty()) return refuse(MSG_BUNDLE_NO_CHECKSUM);
  if (checksum != member_text(*game_save, "checksum")) return refuse(MSG_BUNDLE_CHECKSUM_MISMATCH);
  Value validation = validate_save_envelope(*game_save);
  if (!get_bool(validation, "ok")) {
    std::string message = get_string(validation, "message");
    return refuse(message.empty() ? MSG_BUNDLE_INVALID : message);
  }
  Value r = make_result(true, "");
  r["save"] = deep_copy(*game_save);
  return r;
}

}  // namespace tv
