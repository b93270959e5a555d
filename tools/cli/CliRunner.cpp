#include "cli/CliRunner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/ads/AdService.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

// The runner's memory reserve (tools/cli/ThrowingNew.cpp), where it is linked.
extern "C" void tolvash_cli_rearm_memory_reserve() __attribute__((weak));

namespace tv::cli {

namespace {

/// Address space the process may still take under its limit; nullopt when
/// it has no limit.
std::optional<uint64_t> address_space_left() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  uint64_t pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long long size = 0;
    if (std::fscanf(statm, "%llu", &size) == 1) pages = size;
    std::fclose(statm);
  }
  const uint64_t used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return used >= limit.rlim_cur ? 0 : limit.rlim_cur - used;
}

/// Keys of every open object of a SAX pass; notes a key met twice in one object.
class RepeatedKeyFinder {
 public:
  using string_t = Value::string_t;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Value::number_integer_t) { return true; }
  bool number_unsigned(Value::number_unsigned_t) { return true; }
  bool number_float(Value::number_float_t, const string_t&) { return true; }
  bool string(string_t&) { return true; }
  bool binary(Value::binary_t&) { return true; }
  bool start_object(std::size_t) {
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) {
    keys_.back().push_back(std::move(k));
    return true;
  }
  bool end_object() {
    std::vector<std::string>& keys = keys_.back();
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) repeated_ = true;
    keys_.pop_back();
    return !repeated_;  // the first one settles it
  }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
  bool repeated() const { return repeated_; }

 private:
  std::vector<std::vector<std::string>> keys_;
  bool repeated_ = false;
};

/// True when some object of the (well-formed) text names a key twice: the
/// parser would keep the last, and a request must not say two things at once.
bool has_repeated_key(const std::string& text) {
  RepeatedKeyFinder finder;
  Value::sax_parse(text.begin(), text.end(), &finder);
  return finder.repeated();
}

}  // namespace

// The game the runner drives. Grows with the game core: the hub, the session.
struct CliRunner::Game {
  std::unique_ptr<GameDataCenter> hub;
  Value milestones = Value::array();  // reached milestones the save record carries
  int64_t playtime_seconds = 0;       // of the slot file it was loaded from

  // The record a save writes: the hub's, with the play time it came with.
  Value record() const {
    Value r = GameSaveCodec::to_save(*hub, achieved());
    r["state"]["playtime_seconds"] = playtime_seconds;
    return r;
  }

  // The milestones reached so far: the hub's detector holds them, including
  // those reached since the last load (the list above alone would lose them and
  // a reload would fire them, and their rewards, again).
  Value achieved() const {
    const auto& detector = hub->modules().milestone_detector;
    return detector ? detector->get_achieved_ids() : milestones;
  }
  // After a load: the detector takes the save's milestones back (those it
  // knows: the rest are dropped, not saved again).
  void hand_milestones_to_detector() {
    const auto& detector = hub->modules().milestone_detector;
    if (!detector) return;
    if (!milestones.empty()) detector->load_achieved(milestones);
    milestones = detector->get_achieved_ids();
  }
};

CliRunner::CliRunner(Options options) : options_(std::move(options)) {
  if (!options_.user_data_dir.empty()) files::set_user_root(options_.user_data_dir);
  if (!options_.res_dir.empty()) files::set_res_root(options_.res_dir);
  project_settings::set_headless(true);
  ads_ = std::make_unique<AdService>();
  register_ops();
}

void CliRunner::wire_rewards(GameDataCenter& hub) {
  AdService* ads = ads_.get();
  hub.set_reward_checks([ads](const std::string& kind) { return ads->reward_check(kind); });
  hub.command_dispatched.connect(
      ads, [ads](const Value& command, const Value& result) { ads->observe_command(command, result); });
}

CliRunner::~CliRunner() = default;

Value CliRunner::ok(Value result) {
  Value answer = Value::object();
  answer["ok"] = true;
  answer["result"] = std::move(result);
  return answer;
}

Value CliRunner::fail(const std::string& error) {
  Value answer = Value::object();
  answer["ok"] = false;
  answer["error"] = error;
  return answer;
}

void CliRunner::register_ops() {
  ops_["ping"] = [](const Value&) { return ok("pong"); };
  ops_["new_game"] = [this](const Value& request) {
    const Value* options = find(request, "options");
    if (options != nullptr && !options->is_object()) return fail("\"options\" must be a JSON object");
    auto hub = GameDataCenter::new_chapter1(options != nullptr ? *options : Value::object());
    Value result = Value::object();
    result["day"] = get_value(hub->state(), "day");
    result["build_profile"] = hub->build_profile();
    wire_rewards(*hub);
    game_ = std::make_unique<Game>();
    game_->hub = std::move(hub);
    return ok(std::move(result));
  };
  // Plays the mock rewarded ad of a placement to its end; the transaction id it
  // answers is what a rewarded command then takes.
  ops_["watch_ad"] = [this](const Value& request) {
    const Value* placement = find(request, "placement");
    if (placement == nullptr || !placement->is_string() || placement->get<std::string>().empty())
      return fail("request needs a \"placement\" text");
    const std::string id = placement->get<std::string>();
    // The runner plays as the desktop build, where no privacy gate stands before the ads.
    ads_->initialize_after_privacy(true);
    std::string transaction;
    const auto connection =
        ads_->rewarded_completed.connect([&](const std::string& shown, const std::string& tx) {
          if (shown == id) transaction = tx;
        });
    const Value shown = ads_->show_rewarded(id);
    ads_->rewarded_completed.disconnect(connection);
    if (!get_bool(shown, "ok")) return fail("ad refused: " + get_string(shown, "message"));
    if (transaction.empty()) return fail("the ad ended without a reward");
    return ok(Value{{"transaction_id", transaction}, {"placement_id", id}});
  };
  // Ops on the running game: each needs a game and, where named, a command object.
  auto with_hub = [this](std::function<Value(GameDataCenter&, const Value&)> body) {
    return [this, body](const Value& request) {
      if (!game_ || !game_->hub) return fail("no game yet: send {\"op\":\"new_game\"} first");
      return body(*game_->hub, request);
    };
  };
  auto command_of = [](const Value& request) -> const Value* {
    const Value* command = find(request, "command");
    return command != nullptr && command->is_object() ? command : nullptr;
  };
  ops_["dispatch"] = with_hub([command_of](GameDataCenter& hub, const Value& request) {
    const Value* command = command_of(request);
    return command ? ok(hub.dispatch(*command)) : fail("request needs a \"command\" object");
  });
  ops_["preview"] = with_hub([command_of](GameDataCenter& hub, const Value& request) {
    const Value* command = command_of(request);
    return command ? ok(hub.preview(*command)) : fail("request needs a \"command\" object");
  });
  // With "screen": that screen's snapshot ("farm", "storage", "hunting" are light; others
  // get the full one).
  ops_["snapshot"] = with_hub([](GameDataCenter& hub, const Value& request) {
    const Value* screen = find(request, "screen");
    if (screen == nullptr) return ok(*hub.snapshot());
    if (!screen->is_string()) return fail("\"screen\" must be a text");
    return ok(*hub.snapshot_for_screen(screen->get<std::string>()));
  });
  ops_["state"] = with_hub([](GameDataCenter& hub, const Value&) { return ok(hub.state()); });
  // The save record of the running game, and save files through the session:
  // each save/load op uses a session of its own on the requested slot, outside
  // a scene tree, so every write is synchronous.
  // Only the three slot names: anything else (another case, blanks, a fourth
  // slot) is refused rather than taken for slot 1.
  auto slot_of = [](const Value& request, std::string& slot, std::string& error) {
    const Value* given = find(request, "slot");
    if (given == nullptr) return true;
    if (!given->is_string()) {
      error = "\"slot\" must be a string";
      return false;
    }
    for (const char* id : SaveRepository::SLOT_IDS) {
      if (given->get_ref<const std::string&>() == id) {
        slot = id;
        return true;
      }
    }
    error = "unknown slot: use slot_01, slot_02 or slot_03";
    return false;
  };
  ops_["to_save"] = [this](const Value&) {
    if (!game_ || !game_->hub) return fail("no game yet: send {\"op\":\"new_game\"} first");
    return ok(GameSaveCodec::to_save(*game_->hub, game_->achieved()));
  };
  ops_["load_save"] = [this](const Value& request) {
    if (!game_ || !game_->hub) return fail("no game yet: send {\"op\":\"new_game\"} first");
    const Value* save = find(request, "save");
    if (save == nullptr || !save->is_object()) return fail("request needs a \"save\" object");
    Value loaded = GameSaveCodec::load_save(*game_->hub, *save, &game_->milestones);
    game_->hand_milestones_to_detector();
    return ok(std::move(loaded));
  };
  ops_["save"] = [this, slot_of](const Value& request) {
    if (!game_ || !game_->hub) return fail("no game yet: send {\"op\":\"new_game\"} first");
    std::string slot = GameSession::DEFAULT_SLOT_ID, error;
    if (!slot_of(request, slot, error)) return fail(error);
    // One write of the runner's game: the session never builds (and so never
    // writes) a game of its own first.
    GameSession session;
    const Value written = session.save_record_to_slot(slot, game_->record());
    if (!get_bool(written, "ok")) return fail("save failed: " + get_string(written, "message"));
    return ok(
        Value{{"slot_id", get_string(written, "slot_id")}, {"save_path", get_string(written, "save_path")}});
  };
  ops_["load"] = [this, slot_of](const Value& request) {
    std::string slot = GameSession::DEFAULT_SLOT_ID, error;
    if (!slot_of(request, slot, error)) return fail(error);
    GameSession session;
    // A load asked for waits for the slot's lock as long as a save does.
    session.set_start_lock_wait(SaveRepository::LOCK_WAIT_SECONDS);
    session.select_slot(slot);
    Value result = session.last_load_result();
    if (result.empty()) {
      const std::string message = session.last_save_error();
      return fail(message.empty() ? "no save in " + session.active_slot_id() + " yet"
                                  : "load failed: " + message);
    }
    if (get_bool(result, "success")) {
      // The runner plays the loaded game from here on.
      const Value record = session.save_current();
      auto hub = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(record));
      Value milestones = Value::array();
      GameSaveCodec::load_save(*hub, record, &milestones);
      wire_rewards(*hub);
      game_ = std::make_unique<Game>();
      game_->hub = std::move(hub);
      game_->milestones = std::move(milestones);
      game_->playtime_seconds = session.playtime_seconds();
      game_->hand_milestones_to_detector();
      result["day"] = get_value(game_->hub->state(), "day");
    }
    result["slot_id"] = session.active_slot_id();
    result["save_path"] = session.save_path();
    result["notice"] = session.load_notice();
    return ok(std::move(result));
  };
}

Value CliRunner::handle_request(const Value& request) {
  if (!request.is_object()) return fail("request must be a JSON object");
  const Value* op = find(request, "op");
  if (op == nullptr || !op->is_string()) return fail("request needs a string \"op\"");
  auto it = ops_.find(op->get<std::string>());
  if (it == ops_.end()) return fail("unknown op '" + op->get<std::string>() + "'");
  try {
    return it->second(request);
  } catch (const std::bad_alloc&) {
    return fail(OUT_OF_MEMORY);
  } catch (const std::exception& e) {
    // A fault in the game must not end the runner; the answer says what broke.
    return fail(std::string("internal error: ") + e.what());
  }
}

std::string CliRunner::handle_line(const std::string& line) {
  // Memory can run out anywhere in a request (parsing, the game, printing the
  // answer): the line is still answered, and the runner reads on.
  if (tolvash_cli_rearm_memory_reserve != nullptr) tolvash_cli_rearm_memory_reserve();
  try {
    if (line.size() > MAX_LINE_BYTES) return canonical_json(fail(LINE_TOO_LONG));
    // Under a memory limit, a line that could not be parsed and played within
    // what is left is refused before anything is allocated for it: running out
    // half-way is what cannot always be answered (freeing a large value itself
    // takes memory).
    if (const auto left = address_space_left(); left && line.size() * MEMORY_PER_LINE_BYTE > *left)
      return canonical_json(fail(OUT_OF_MEMORY));
    auto parsed = parse_json(line);
    if (!parsed) return canonical_json(fail("malformed JSON"));
    if (has_repeated_key(line)) return canonical_json(fail(REPEATED_KEY));
    return canonical_json(handle_request(*parsed));
  } catch (...) {
    // Only memory can fail here (handle_request answers everything else).
    return OUT_OF_MEMORY_ANSWER;
  }
}

bool CliRunner::read_line(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  // A piece at a time up to the newline: a line past the limit is read on to
  // its end but not kept, so no line can make the runner hold it whole.
  static thread_local char piece[64 * 1024];
  for (;;) {
    in.getline(piece, sizeof piece);
    const std::streamsize got = in.gcount();
    const bool at_end = in.eof();
    const bool piece_full = in.fail() && !at_end && got > 0;
    if (got == 0 && (at_end || in.fail())) return any;
    any = true;
    // gcount counts the newline when one was taken.
    const size_t kept = static_cast<size_t>(got) - (piece_full || at_end ? 0 : 1);
    if (!too_long) {
      if (line.size() + kept > MAX_LINE_BYTES) {
        too_long = true;
        std::string().swap(line);
      } else {
        line.append(piece, kept);
      }
    }
    if (!piece_full) return true;
    in.clear(in.rdstate() & ~std::ios::failbit);
  }
}

int CliRunner::run(std::istream& in, std::ostream& out) {
  std::string line;
  bool too_long = false;
  while (read_line(in, line, too_long)) {
    if (too_long) {
      out << canonical_json(fail(LINE_TOO_LONG)) << '\n';
      out.flush();
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines ask nothing
    out << handle_line(line) << '\n';
    out.flush();
  }
  return 0;
}

}  // namespace tv::cli
