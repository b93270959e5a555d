#pragma once
// GameScreenFixture: what a screen test on a new game starts from. The one
// harness with the app's services, the packaged content and a freshly loaded
// names catalogue, a new game (`hub`) and every command it dispatched, in
// order (`sent`; the titles of its refusals in `refused`). The test is
// skipped when no offscreen window opens.
//
//   class MyScreenTest : public test::GameScreenFixture {
//    protected:
//     MyScreenTest() : GameScreenFixture(Value{{"weather_seed", 17}}) {}
//     void SetUp() override {
//       GameScreenFixture::SetUp();
//       if (IsSkipped()) return;
//       ...                                   // the test's own stage
//       sent.clear();                         // when the stage dispatched commands
//     }
//   };
//   TEST_F(MyScreenTest, ...) {
//     auto* screen = open<MyScreen>(Value{{"focus_id", "well"}});
//     h.frames(3);
//   }
//
// open<Screen> shows a screen as the router does: the game is given through
// set_game_data_center before the screen enters the tree, then setup(params);
// params are the route's own and never carry the game.
//
// CommandRecorder is the recorder alone, for a test whose game another owner
// holds (a router's session).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {

/// Every command a game dispatched, in order, and the titles of the ones it refused.
/// Its connections end with it, so it may outlive or be outlived by the game.
class CommandRecorder : public Trackable {
 public:
  /// Records `hub`'s commands from now on, besides any game it already listens to.
  void listen(GameDataCenter& hub);
  /// Forgets what was recorded (the listening goes on).
  void clear();
  /// The recorded commands' types, in order.
  std::vector<std::string> types() const;
  /// How many recorded commands are of `type`.
  int count(std::string_view type) const;

  std::vector<Value> sent;
  std::vector<std::string> refused;
};

/// A new game as the screen tests start it: the packaged content, the names catalogue reloaded.
std::unique_ptr<GameDataCenter> new_test_game(const Value& options = Value::object());
/// A new game whose household can work the fields at once: energy and labour to spare, sweet
/// potato slips and water in the store, and `inventory` on top.
std::unique_ptr<GameDataCenter> stocked_game(const Value& inventory = Value::object(),
                                             const Value& options = Value{{"weather_seed", 17}});

class GameScreenFixture : public ::testing::Test {
 protected:
  /// `options` are the new game's (a weather seed, a roll sequence); `size` the window's, and
  /// `page` a page size shown scaled into it (ScreenHarness).
  explicit GameScreenFixture(Value options = Value::object(), gfx::Size2i size = ScreenHarness::PORTRAIT,
                             gfx::Size2i page = {0, 0});

  /// Skips without a window; otherwise the services (see `mount_services`) and a new game on the
  /// fixture's options.
  void SetUp() override;

  /// Replaces the game with a new one on `options` (from the content root set now); the record
  /// starts again with it. A game put in `hub` by other means is not recorded.
  void start_game(const Value& options);
  /// Plays `game` (one a test prepared, e.g. stocked_game) from now on, recorded from its start.
  void use_game(std::unique_ptr<GameDataCenter> game);

  /// Makes a `Screen`, gives it this game, lets `before_mount` shape it (a modal frame), mounts it
  /// and sets it up with `params`.
  template <class Screen>
  Screen* open(const Value& params = Value::object(), const std::function<void(Screen&)>& before_mount = {}) {
    auto made = std::make_unique<Screen>();
    made->set_game_data_center(hub.get());
    if (before_mount) before_mount(*made);
    Screen* screen = h.mount(std::move(made));
    screen->setup(params);
    return screen;
  }

  std::vector<std::string> sent_types() const { return recorder.types(); }
  int count(std::string_view type) const { return recorder.count(type); }
  /// The body of the newest toast, queued or showing ("" without a toast layer).
  std::string toast_body();

  /// Whether SetUp mounts the app's services (the audio manager, the font scale); set it before SetUp.
  bool mount_services = true;

  ScreenHarness h;
  CommandRecorder recorder;
  std::vector<Value>& sent = recorder.sent;
  std::vector<std::string>& refused = recorder.refused;
  std::unique_ptr<GameDataCenter> hub;

 private:
  Value options_;
};

}  // namespace tv::ui::test
