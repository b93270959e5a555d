/*
 * Builds games from the test content and records what they dispatch. new_test_game sets the
 * content root and resets the names before it creates a game, and stocked_game adds supplies to
 * such a game. The fixture's SetUp listens to a new one; use_game, which start_game goes through,
 * swaps the game and restarts the record with it.
 */
#include "ui/harness/GameScreenFixture.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::ui::test {

void CommandRecorder::listen(GameDataCenter& hub) {
  hub.command_dispatched.connect(this, [this](const Value& command, const Value& result) {
    sent.push_back(command);
    // A refused command is in both lists: three commands with one blocked give three in `sent` and
    // one in `refused`.
    if (get_bool(result, "blocked")) refused.push_back(get_string(result, "title"));
  });
}

void CommandRecorder::clear() {
  sent.clear();
  refused.clear();
}

std::vector<std::string> CommandRecorder::types() const {
  std::vector<std::string> out;
  out.reserve(sent.size());
  for (const Value& c : sent) out.push_back(get_string(c, "type"));
  return out;
}

int CommandRecorder::count(std::string_view type) const {
  return int(
      std::count_if(sent.begin(), sent.end(), [&](const Value& c) { return get_string(c, "type") == type; }));
}

std::unique_ptr<GameDataCenter> new_test_game(const Value& options) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  return GameDataCenter::new_chapter1(options);
}

std::unique_ptr<GameDataCenter> stocked_game(const Value& inventory, const Value& options) {
  auto hub = new_test_game(options);
  Value state = hub->state();
  state["energy"] = 100;
  state["labor"] = 40;
  state["inventory"]["sweet_potato_slips"] = 4;
  state["inventory"]["dirty_water"] = 60;
  // Applied last and by assignment, so a caller's count replaces the default: 5 dirty_water gives
  // 5, not 65.
  for (const auto& [item, count] : inventory.items()) state["inventory"][item] = count;
  hub->replace_state(std::move(state));
  return hub;
}

GameScreenFixture::GameScreenFixture(Value options, gfx::Size2i size, gfx::Size2i page)
    : h(size, page), options_(std::move(options)) {}

void GameScreenFixture::SetUp() {
  TV_REQUIRE_SCREEN(h);
  if (mount_services) h.install_services();
  hub = new_test_game(options_);
  recorder.listen(*hub);
}

void GameScreenFixture::start_game(const Value& options) { use_game(GameDataCenter::new_chapter1(options)); }

void GameScreenFixture::use_game(std::unique_ptr<GameDataCenter> game) {
  // Destroys the previous game, so pointers taken from `hub` earlier, such as those open() handed
  // to screens, are no longer valid.
  hub = std::move(game);
  recorder.clear();
  recorder.listen(*hub);
}

std::string GameScreenFixture::toast_body() {
  GlobalToastLayer* layer = GlobalToastLayer::find_in_tree(h.tree().root());
  if (layer == nullptr) return {};
  // With A showing and B and C queued, this gives C; A is read only when the queue is empty.
  if (!layer->queue().empty()) return layer->queue().back().body;
  return layer->current().body;
}

}  // namespace tv::ui::test
