/*
 * Turns the state into a few villagers' gossip entries without changing it, so the same day and
 * attitudes give the same lines. A speaker's attitude picks a tier, the tier picks a pool of
 * template lines, and the day picks one line from that pool.
 */
#include "ui/gameplay/story/GossipTemplateSystem.h"

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

const char* const SPEAKERS[] = {"王老汉", "李婶", "赵管家"};
constexpr int64_t SPEAKERS_ON_DAY_ONE = 2;

// Neutral entries are tagged as doubt, so the tag can differ from the pool used.
std::string sentiment_for(const std::string& tier) { return tier == "neutral" ? "doubt" : tier; }

}  // namespace

GossipTemplateSystem::GossipTemplateSystem(const Value& templates) : _npcs(get_dict(templates, "npcs")) {}

// A bound belongs to the tier above it: -10 is doubt, 20 is neutral, 80 is worship.
std::string GossipTemplateSystem::tier_for(int64_t attitude) {
  if (attitude < -10) return "mock";
  if (attitude < 20) return "doubt";
  if (attitude < 50) return "neutral";
  if (attitude < 80) return "support";
  return "worship";
}

Value GossipTemplateSystem::generate(const Value& state) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const int64_t speakers = day >= 2 ? 3 : SPEAKERS_ON_DAY_ONE;
  const Value& affections = dict_ref(state, "npc_affections");
  Value entries = Value::array();
  for (int64_t i = 0; i < speakers; ++i) {
    const std::string name = SPEAKERS[i];
    const Value* npc = find(_npcs, name);
    if (npc == nullptr || !npc->is_object()) continue;  // skipped, but still counts in i

    const Value* own = find(affections, name);
    // A numeric affection wins even at 0; otherwise the village attitude stands in.
    const int64_t attitude = own != nullptr && is_number(*own)
                                 ? as_int(*own)
                                 : get_int(state, "village_attitude", DEFAULT_ATTITUDE);
    const std::string tier = tier_for(attitude);
    const Value* pool = find(*npc, tier);
    // Only a missing or non-array pool falls back to neutral; an empty array keeps SILENT_LINE.
    if (pool == nullptr || !pool->is_array()) pool = find(*npc, "neutral");
    std::string line = SILENT_LINE;
    if (pool != nullptr && pool->is_array() && !pool->empty()) {
      const int64_t size = static_cast<int64_t>(pool->size());
      // The second modulo keeps the index valid for a negative day: -3 with size 5 gives 2.
      const Value& picked = (*pool)[static_cast<size_t>(((day + i) % size + size) % size)];
      line = kit::text_of(picked);
    }
    entries.push_back(Value{{"avatar_text", get_string(*npc, "avatar_text", "民")},
                            {"avatar", get_string(*npc, "avatar", "")},
                            {"speaker", name},
                            {"content", line},
                            {"time", fmt("%d时前", i + 1)},
                            {"sentiment", sentiment_for(tier)}});
  }
  return entries;
}

}  // namespace tv
