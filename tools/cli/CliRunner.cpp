#include "cli/CliRunner.h"

#include <exception>
#include <istream>
#include <ostream>

#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "ui/ads/AdService.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/GameSession.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv::cli {

// The game the runner drives. Grows with the game core: the hub, the session.
struct CliRunner::Game {
  std::unique_ptr<GameDataCenter> hub;
  Value milestones = Value::array();  // reached milestones the save record carries

  // The milestones reached so far: the hub's detector holds them, including
  // those reached since the last load (the list above alone would lose them and
  // a reload would fire them, and their rewards, again).
  Value achieved() const {
    const auto& detector = hub->modules().milestone_detector;
    if (!detector) return milestones;
    Value ids = detector->get_achieved_ids();
    return ids.empty() ? milestones : ids;
  }
  // After a load: the detector takes the save's milestones back.
  void hand_milestones_to_detector() {
    const auto& detector = hub->modules().milestone_detector;
    if (detector && !milestones.empty()) detector->load_achieved(milestones);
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
  // With "screen": that screen's snapshot ("farm", "storage", "hunting" are light; others get the full one).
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
  auto slot_of = [](const Value& request, std::string& slot) {
    const Value* given = find(request, "slot");
    if (given == nullptr) return true;
    if (!given->is_string()) return false;
    slot = given->get<std::string>();
    return true;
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
    std::string slot = GameSession::DEFAULT_SLOT_ID;
    if (!slot_of(request, slot)) return fail("\"slot\" must be a string");
    GameSession session;
    session.select_slot(slot);
    const Value loaded = session.load_saved(GameSaveCodec::to_save(*game_->hub, game_->achieved()));
    if (!get_bool(loaded, "success") || !session.last_save_error().empty()) {
      const std::string error = session.last_save_error();
      return fail("save failed: " + (error.empty() ? get_string(loaded, "body") : error));
    }
    return ok(Value{{"slot_id", session.active_slot_id()}, {"save_path", session.save_path()}});
  };
  ops_["load"] = [this, slot_of](const Value& request) {
    std::string slot = GameSession::DEFAULT_SLOT_ID;
    if (!slot_of(request, slot)) return fail("\"slot\" must be a string");
    GameSession session;
    session.select_slot(slot);
    Value result = session.last_load_result();
    if (result.empty()) {
      const std::string error = session.last_save_error();
      return fail(error.empty() ? "no save in " + session.active_slot_id() + " yet"
                                : "load failed: " + error);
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
  } catch (const std::exception& e) {
    // A fault in the game must not end the runner; the answer says what broke.
    return fail(std::string("internal error: ") + e.what());
  }
}

std::string CliRunner::handle_line(const std::string& line) {
  if (line.size() > MAX_LINE_BYTES) return canonical_json(fail("request line too long"));
  auto parsed = parse_json(line);
  if (!parsed) return canonical_json(fail("malformed JSON"));
  return canonical_json(handle_request(*parsed));
}

int CliRunner::run(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines ask nothing
    out << handle_line(line) << '\n';
    out.flush();
  }
  return 0;
}

}  // namespace tv::cli
