// The kept quest objectives through the hub: after the whole state is put
// back (a rewind to an earlier state, a load) the quest section reads the
// state it now holds, as a hub that never saw the later one reads it.

#include <gtest/gtest.h>

#include <functional>

#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

bool roots_in_hand(GameDataCenter& hub) {
  const Value& states = dict_ref(dict_ref(*hub.snapshot(), "quest_state"), "objective_states");
  return get_bool(dict_ref(dict_ref(states, "find_roots"), "roots_in_hand"), "completed");
}

TEST(KeptObjectivesThroughTheHubTest, AStatePutBackIsReadAfresh) {
  const auto start = GameDataCenter::new_chapter1();
  const Value start_state = start->state();
  const Value start_save = start->to_save();
  Value ahead = start_state;
  ahead["inventory"]["wild_roots"] = 2;  // the first quest's step met by the stock

  const struct {
    const char* what;
    std::function<void(GameDataCenter&)> put_back;
  } cases[] = {
      {"a rewind to the earlier state", [&](GameDataCenter& hub) { hub.replace_state(start_state); }},
      {"a load of the earlier save", [&](GameDataCenter& hub) { hub.load_save(start_save); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto hub = GameDataCenter::new_chapter1();
    hub->replace_state(ahead);
    ASSERT_TRUE(roots_in_hand(*hub));  // evaluated and kept against the later state

    c.put_back(*hub);
    auto fresh = GameDataCenter::new_chapter1();
    c.put_back(*fresh);
    EXPECT_FALSE(roots_in_hand(*hub));
    EXPECT_EQ(dict_ref(*hub->snapshot(), "quest_state"), dict_ref(*fresh->snapshot(), "quest_state"));
  }
}

}  // namespace
}  // namespace tv
