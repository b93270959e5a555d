#pragma once
// The home action bar: at most four action cards for the current action
// stage, pending event or waiting story, each stamped with the stage id and
// the action revision so a card pressed after the situation moved on is
// refused by the director's guard.
//
// Invariants: stateless; built from the director's data and the state on
// every call; writes nothing. A locked or navigating card never carries a
// command.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class Chapter1ActionDirector;

class HomeActionBar {
 public:
  static constexpr size_t MAX_CARDS = 4;

  explicit HomeActionBar(const Chapter1ActionDirector& director) : _director(director) {}

  /// The ordered cards. `survival_overview` {actions}, `pending_story_gate` {available, mainline{body}}.
  Value build(const Value& state, const Value& survival_overview, const Value& pending_story_gate) const;
  /// The same cards from the director's `action_context` for this state, already worked out;
  /// `objective_action_ids` likewise (null: asked of the director when needed), and
  /// `quest_section` the quest system's build_snapshot of this state (null: rebuilt when needed).
  Value build(const Value& state, const Value& action_context, const Value* objective_action_ids,
              const Value& survival_overview, const Value& pending_story_gate,
              const Value* quest_section = nullptr) const;

  /// Whether the bar built in `action_context` reads the pending-story gate: only while the
  /// mainline's story waits (the bar shows its card, locked when the gate is closed).
  static bool reads_story_gate(const Value& action_context);

  /// "%d时辰", "%d日" or "%d日%d时辰"; "" for 0 or less.
  static std::string shichen_text(int64_t shichen);
  /// Line breaks become blanks; longer than `limit` code points keeps limit-1 and "…".
  static std::string shorten(const std::string& text, size_t limit);
  /// What a household event's option costs, as its card says it ("此事会写进沈家账页" when unlisted).
  static std::string event_option_cost(const std::string& event, const std::string& option);
  /// The one character on an event option's disc.
  static std::string event_option_icon(const std::string& event, const std::string& option);
  /// What each option of a pending event costs and the character on its disc, by option id:
  /// {option id: {cost, icon_text}} (the action context carries it, for the pages that list the options).
  static Value event_option_faces(const Value& pending_event);

 private:
  struct Ctx;
  Value build_card(const Ctx& c, const std::string& id) const;
  Value quest_card(const Ctx& c) const;
  /// The call to action as the bar shows it: `cta` itself (taken by value, the objective's
  /// own copy) unless it picks its action among candidates.
  Value dynamic_cta(const Ctx& c, Value cta, bool& refused) const;
  Value fallback_quest_card(const Ctx& c, const Value& cta, const Value& objective) const;
  Value locked_quest_card(const Ctx& c, const Value* base, const Value& objective,
                          const std::string& reason) const;
  Value pending_event_bar(const Ctx& c) const;
  /// The choice's time cost on `card`, the choice named by its action record `record`.
  void apply_choice_time_cost(const Ctx& c, const Value& record, Value& card) const;

  const Chapter1ActionDirector& _director;
};

}  // namespace tv
