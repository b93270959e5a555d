#pragma once
// SweptApp: the whole app over a harness's window as a player on that phone
// has it, for the screen sweep and the tests that read what its pages show:
// the app's services (the desktop platform among them, its terms accepted and
// the guest's save bound to the account once, as a desktop player's first
// start does), the first-session guide and the intros on unless asked off,
// and before every page the played save opened afresh, so each page is met as
// on first arrival.
//
//   SweptApp app(h, played_moment("day10", 10));
//   app.arrive("farm_field");            // the guide's card (and the intro behind it) as they come
//   while (!app.card_up().empty() && app.put_away()) {}
//   ... h.visible_texts() ...

#include <cstdint>
#include <string>

#include "support/PlayedGame.h"

namespace tv {
class GameSession;
}

namespace tv::ui {
class AppRouter;
}

namespace tv::ui::test {

class ScreenHarness;

/// The played moment `name` of the careful player's game, reached at `day` (played once a
/// process); "famine" is the careless player's game at its bad ending.
const play::PlayedMoment& played_moment(const std::string& name, int64_t day);

class SweptApp {
 public:
  /// The save-binding dialog's choice that binds the guest's save to the account.
  static constexpr const char* BIND_SAVE = "绑定当前本地档";

  SweptApp(ScreenHarness& h, const play::PlayedMoment& moment, bool guides = true);
  SweptApp(const SweptApp&) = delete;
  SweptApp& operator=(const SweptApp&) = delete;

  /// A new router (the app started again: its platform gate signs the player in), the save
  /// opened afresh over it (a new game whose state is the played one, so the guide and the
  /// intros stand as the save has them), the guide begun as the hub begins it, and the route
  /// opened as a player reaches it. False when it did not open.
  bool arrive(const std::string& route);
  /// Opens a route as `tolvash --route` does and lets it settle.
  bool open(const std::string& route);
  /// One second of play in ten frames: cards faded in, reveals done, an intro's start delay past.
  void settle();

  /// The card that stands over the page now: "guide", "unlock" (the fireseed's first-unlock
  /// announcement), "library" (the fireseed library it opens), "intro" (its popup), "coach", or "".
  std::string card_up() const;
  /// Lets the card up now come in whole, as a player waits for it: the intro's words and button,
  /// the announcement's typed words and its button.
  void let_card_in();
  /// Puts the card up now away as a player does: the guide's "我知道了", else its "跳过引导";
  /// the announcement's "我知道了"; the library's "×"; the intro's "开始引导"; the coach's
  /// "跳过引导". False when there was nothing to put away or its button could not be pressed.
  bool put_away();
  /// Puts every card away; false when one of them would not go.
  bool put_all_away();

  AppRouter* router() const { return router_; }
  GameSession* session() const { return session_; }

  /// The routes a player meets before the game: the guide has not begun there.
  static bool before_play(const std::string& route);

 private:
  ScreenHarness& h_;
  const play::PlayedMoment& moment_;
  bool guides_ = true;
  GameSession* session_ = nullptr;
  AppRouter* router_ = nullptr;
};

}  // namespace tv::ui::test
