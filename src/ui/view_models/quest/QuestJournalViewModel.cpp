/*
 * Turns a snapshot into the quest journal page for one tab. The page builder lists the tab's
 * entries, settles which one is selected, and derives the three cards and the detail panel from
 * that one position. The mainline entry is assembled from several snapshot sections, and the same
 * assembled entry feeds both the main tab and its default selection, so the two agree. Pictures
 * come from ordered keyword tables. Nothing is kept between calls apart from those constant
 * tables.
 */
#include "ui/view_models/quest/QuestJournalViewModel.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

struct ArtRow {
  std::vector<const char*> keywords;
  const char* role;
  const char* glyph;
};

// Rows are tried from the top and the first hit wins, so a specific subject must stand above a
// broader one. When nothing matches, including for empty text, the last row is returned; the table
// must therefore not be empty and should end with the neutral choice.
QuestJournalViewModel::Art pick(const std::vector<ArtRow>& rows, const std::string& text) {
  for (const ArtRow& row : rows)
    for (const char* k : row.keywords)
      if (text.find(k) != std::string::npos) return {row.role, row.glyph};
  return {rows.back().role, rows.back().glyph};
}

const char* const TABS[][2] = {{"main", "主线"}, {"side", "支线"}, {"completed", "已完成"}};

// Keep in step with TABS: a tab listed there but not here would be drawn, yet choosing it would
// open the main tab.
bool known_tab(const std::string& tab) { return tab == "main" || tab == "side" || tab == "completed"; }

// The mainline entry stands last in its tab, behind the finished quests, so it is looked up by id
// and not by position. Elsewhere the first active entry is taken, then the first of whatever
// status; in the side tab a running quest thus beats the available ones listed before it.
std::string preferred_entry_id(const Value& snapshot, const std::string& tab, const Value& entries) {
  if (tab == "main") {
    const Value main = QuestJournalViewModel::canonical_main_entry(snapshot);
    if (!main.empty()) return QuestJournalViewModel::entry_id(main);
  }
  for (const Value& e : entries)
    if (e.is_object() && get_string(e, "status") == "active") return QuestJournalViewModel::entry_id(e);
  return entries.empty() ? std::string() : QuestJournalViewModel::entry_id(entries[0]);
}

Value card_of(const Value& entry, int relative_index) {
  const bool locked = get_bool(entry, "locked");
  // A placeholder can land in the middle slot when the entry there is not an object; being locked,
  // it is never marked selected.
  const bool selected = relative_index == 0 && !locked;
  const std::string art_text = has(entry, "art_path")
                                   ? get_string(entry, "art_path")
                                   : get_string(entry, "id") + " " + get_string(entry, "title") + " " +
                                         get_string(entry, "description");
  const QuestJournalViewModel::Art art = QuestJournalViewModel::quest_art(art_text);
  const std::string glyph = locked ? (relative_index < 0 ? "棚" : "田") : art.glyph;
  // Placeholders already carry a role name in art_path. The keyword table would lose it:
  // "worker_house" contains none of the quest keywords and would come back as village_scroll.
  const std::string role = locked ? get_string(entry, "art_path") : art.role;
  std::string badge;
  if (locked) {
    badge = "锁";
  } else if (get_string(entry, "status") == "completed") {
    badge = "✓";
  }
  return Value{
      {"id", QuestJournalViewModel::entry_id(entry)},
      {"relative_index", relative_index},
      {"caption", relative_index == 0 ? "当前任务" : (relative_index < 0 ? "上一道任务" : "下一道任务")},
      {"title", ViewReads::text(entry, "title", "未命名纪事")},
      {"glyph", glyph},
      {"art", role},
      {"badge", badge},
      {"locked", locked},
      {"selected", selected}};
}

// Fills a slot beyond either end of the list. It has the fields card_of reads from a real entry,
// so no separate card path is needed; the neighbours' ids are "__locked_-1" and "__locked_1".
Value locked_placeholder(int relative_index) {
  return Value{{"id", fmt("__locked_%d", int64_t(relative_index))},
               {"title", relative_index < 0 ? "上一页已封存" : "下一道纪事"},
               {"description", QuestJournalViewModel::EMPTY_TAB_TEXT},
               {"locked", true},
               {"status", "locked"},
               {"art_path", relative_index < 0 ? "worker_house" : "farm_plot"}};
}

Value objective_row(const Value& item) {
  std::string text = has(item, "text") ? get_string(item, "text") : ViewReads::text(item, "name", "完成目标");
  if (text.empty()) text = "完成目标";
  const bool done = get_bool(item, "completed");
  // A target below 1 is raised to 1, so progress never reads "0/0". A missing count is taken from
  // the completed flag: 1 when done, else 0.
  const int64_t target = std::max<int64_t>(get_int(item, "target", 1), 1);
  const int64_t current = std::max<int64_t>(get_int(item, "current", done ? 1 : 0), 0);
  const std::string tone = done ? "done" : (current > 0 ? "started" : "none");
  // A finished objective shows a full count whatever was recorded, and an unfinished one is
  // capped: current 7 of target 5 reads "5/5" but keeps the tone "started", because "done" comes
  // from the flag and not from the numbers.
  return Value{
      {"text", text},
      {"glyph", QuestJournalViewModel::objective_art(text).glyph},
      {"art", QuestJournalViewModel::objective_art(text).role},
      {"progress", done ? fmt("%d/%d", target, target) : fmt("%d/%d", std::min(current, target), target)},
      {"tone", tone}};
}

Value detail_of(const Value& snapshot, const Value& entry, const std::string& tab) {
  if (entry.empty()) return Value{{"visible", false}};
  Value objectives = Value::array();
  for (const Value& item : ViewReads::list(ViewReads::section(entry, "objective"), "items"))
    if (item.is_object()) objectives.push_back(objective_row(item));
  Value rewards = Value::array();
  for (const Value& r : ViewReads::list(entry, "rewards_preview")) {
    // The limit counts accepted rewards, so skipped non-string items do not use up one of the
    // three places.
    if (rewards.size() >= 3) break;
    if (!r.is_string()) continue;
    const QuestJournalViewModel::Art art = QuestJournalViewModel::reward_art(r.get<std::string>());
    rewards.push_back(Value{{"text", r.get<std::string>()}, {"glyph", art.glyph}, {"art", art.role}});
  }
  const std::string status = get_string(entry, "status");
  const bool side = get_string(entry, "quest_type") == "side" || tab == "side";
  const bool tracked = get_bool(entry, "tracked");
  const Value pending = QuestJournalViewModel::pending_story_call(snapshot, entry);
  const Value& cta = ViewReads::section(entry, "cta");
  // An unread scene shows the button whatever the entry's status, so a finished quest can still
  // offer its closing scene. The entry's own cta needs an active status.
  const bool show_cta = !pending.empty() || (status == "active" && !cta.empty());
  // The pending scene takes precedence over the cta, as it does in the button text. The cta is
  // copied even when the button is hidden, so `cta_visible` decides, not whether `call` is filled.
  const Value call = !pending.empty() ? pending : ViewReads::copy_dict(entry, "cta");
  return Value{{"visible", true},
               {"id", QuestJournalViewModel::entry_id(entry)},
               {"title", ViewReads::text(entry, "title", "")},
               {"description", ViewReads::text(entry, "description", "")},
               {"objectives", objectives},
               {"rewards", rewards},
               {"accept_visible", side && status == "available"},
               {"track_visible", side && status == "active"},
               {"tracked", tracked},
               {"track_text", tracked ? "取消追踪" : "追踪此支线"},
               {"cta_visible", show_cta},
               {"cta_text",
                !pending.empty() ? get_string(pending, "title") : ViewReads::text(cta, "title", "前往处理")},
               {"call", call},
               {"story_intro_id", ViewReads::text(entry, "story_intro_id", "")}};
}

}  // namespace

// Row order settles texts with several keywords: "水田" gives farm_plot because 田 is tested before
// 水. The few Latin keywords let ids and art paths match too. The table is built on the first call
// and shared afterwards.
QuestJournalViewModel::Art QuestJournalViewModel::quest_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"围墙", "wall"}, "wall_fence", "墙"},
      {{"工棚", "worker_shed"}, "worker_house", "棚"},
      {{"防", "夜袭"}, "watchtower", "防"},
      {{"工坊", "肥皂", "窑"}, "kiln_workshop", "坊"},
      {{"仓", "账簿"}, "granary", "仓"},
      {{"田", "地", "播种", "红薯"}, "farm_plot", "田"},
      {{"肥", "粪"}, "manure", "肥"},
      {{"水"}, "water", "水"},
      {{"草根", "野根"}, "wild_roots", "根"},
      {{"木"}, "wood", "木"},
      {{"粮", "订单", "售"}, "grain_sack", "粮"},
      {{}, "village_scroll", "事"},
  };
  return pick(rows, text);
}

// The same word can lead to another role than in quest_art: 木 gives wood_bundle here and wood
// there. "制作水桶" gives water_bowl, since 水 stands above 制作.
QuestJournalViewModel::Art QuestJournalViewModel::objective_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"围墙", "防线"}, "wall_fence", "墙"},
      {{"木"}, "wood_bundle", "木"},
      {{"劳力", "招募", "岗位", "村民"}, "labour", "工"},
      {{"田", "地", "播种", "收获"}, "farm_plot", "田"},
      {{"水"}, "water_bowl", "水"},
      {{"肥", "粪"}, "manure", "肥"},
      {{"研究", "看懂"}, "knowledge_seal", "知"},
      {{"工坊", "制作", "开炉"}, "scaffold", "造"},
      {{}, "village_scroll", "事"},
  };
  return pick(rows, text);
}

// "解锁工坊" gives kiln_workshop because 工坊 stands above 解锁, and 农田 is caught before the broader 农
// near the end.
QuestJournalViewModel::Art QuestJournalViewModel::reward_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"木"}, "wood_bundle", "木"},       {{"粮", "保鲜"}, "grain_sack", "粮"},
      {{"信任"}, "trust_seal", "信"},      {{"农田", "地力"}, "farm_plot", "田"},
      {{"防御"}, "watchtower", "防"},      {{"工坊"}, "kiln_workshop", "坊"},
      {{"荒滩"}, "village_scroll", "滩"},  {{"村", "认可", "风评", "望"}, "trust_seal", "望"},
      {{"银", "钱"}, "copper_coin", "钱"}, {{"建", "产业", "解锁"}, "manor_house", "建"},
      {{"肥", "农"}, "farm_plot", "农"},   {{}, "trust_seal", "信"},
  };
  return pick(rows, text);
}

std::string QuestJournalViewModel::entry_id(const Value& entry) {
  if (!entry.is_object()) return {};
  // A present `id` wins without a look at its content; `quest_id` is read only when the key is
  // missing.
  if (has(entry, "id")) return ViewReads::text(entry, "id", "");
  return ViewReads::text(entry, "quest_id", "");
}

Value QuestJournalViewModel::canonical_main_entry(const Value& snapshot) {
  const Value& flags = ViewReads::section(snapshot, "story_flags");
  // Once this flag is set, the mainline is the current ten-day emphasis and quest_state is not
  // consulted. The entry has a fixed id, so a selection of it survives a change of policy.
  if (ViewReads::flag(flags, "chapter1_day30_summary_completed")) {
    const Value& calendar = ViewReads::section(snapshot, "calendar_overview");
    const Value& policy = ViewReads::section(calendar, "ten_day_policy_view");
    std::string title = ViewReads::text(policy, "title", "本旬侧重");
    if (title.empty()) title = "待定旬策";
    return Value{
        {"id", "monthly_ten_day"},
        {"quest_type", "main"},
        {"status", "active"},
        {"title", title},
        {"description", ViewReads::text(policy, "body", "先开议事厅定下本旬侧重，再安排这一旬营生。")},
        {"objective_text", ViewReads::text(calendar, "turn_text", "月度经营")}};
  }
  Value entry = ViewReads::copy_dict(ViewReads::section(snapshot, "quest_state"), "active_main");
  const Value& objective = ViewReads::section(snapshot, "active_objective");
  // An objective from another source must not be merged, or its fields would overwrite the
  // mainline's own.
  if (objective.empty() || ViewReads::text(objective, "source", "") != "mainline") return entry;
  for (auto it = objective.begin(); it != objective.end(); ++it) entry[it.key()] = it.value();
  const std::string quest = ViewReads::text(objective, "quest_id", ""),
                    beat = ViewReads::text(objective, "beat_id", "");
  // entry_id reads `id` first, so the identity is written there: the quest's id, else the beat's.
  // With neither, the id left by the merge stays.
  if (!quest.empty()) {
    entry["id"] = quest;
  } else if (!beat.empty()) {
    entry["id"] = beat;
  }
  entry["quest_type"] = "main";
  entry["status"] = "active";
  return entry;
}

Value QuestJournalViewModel::entries_for_tab(const Value& snapshot, const std::string& tab) {
  const Value& quests = ViewReads::section(snapshot, "quest_state");
  Value out = Value::array();
  if (tab == "main") {
    for (const Value& e : ViewReads::list(quests, "completed_quests")) {
      if (!e.is_object() || ViewReads::text(e, "quest_type", "main") == "side") continue;
      Value copy = e;
      copy["status"] = "completed";
      out.push_back(copy);
    }
    // The current entry goes after the finished ones, so its left neighbour is the last completed
    // mainline quest and its right slot is a placeholder.
    Value main = canonical_main_entry(snapshot);
    if (!main.empty()) {
      main["status"] = "active";
      out.push_back(main);
    }
  } else if (tab == "side") {
    // Available quests come before active ones. Items pass through unchecked, which is why
    // build_view tests for objects before building a card.
    for (const char* key : {"available_side_quests", "active_side_quests"})
      for (const Value& e : ViewReads::list(quests, key)) out.push_back(e);
  } else {
    for (const Value& e : ViewReads::list(quests, "completed_quests")) out.push_back(e);
  }
  return out;
}

Value QuestJournalViewModel::pending_story_call(const Value& snapshot, const Value& entry) {
  const Value& arcs = ViewReads::section(ViewReads::section(snapshot, "side_story_state"), "arc_states");
  std::vector<std::string> seen;
  // The intro arc is searched before the completion arc. Both keys may name the same arc, and
  // remembering it avoids a second scan.
  for (const char* key : {"story_intro_id", "story_complete_id"}) {
    const std::string arc = ViewReads::text(entry, key, "");
    if (arc.empty() || std::find(seen.begin(), seen.end(), arc) != seen.end()) continue;
    seen.push_back(arc);
    for (const Value& scene : ViewReads::list(ViewReads::section(arcs, arc), "pending_scene_ids")) {
      if (!scene.is_string() || scene.get<std::string>().empty()) continue;
      return Value{
          {"action_id", "resume_side_scene"},
          {"title", "继续未读剧情"},
          {"command", Value{{"type", "story.play_side_scene"}, {"arc_id", arc}, {"scene_id", scene}}},
          {"target_route", "quest_journal"},
          {"focus_id", entry_id(entry)}};
    }
  }
  return Value::object();
}

Value QuestJournalViewModel::build_view(const Value& snapshot, const Value& params) {
  std::string tab = ViewReads::text(params, "active_tab", "main");
  if (!known_tab(tab)) tab = "main";
  const Value& fresh = ViewReads::list(ViewReads::section(snapshot, "quest_state"), "new_available_side_ids");
  Value tabs = Value::array();
  for (const auto& t : TABS) tabs.push_back(Value{{"key", t[0]}, {"label", t[1]}, {"active", tab == t[0]}});

  Value view{
      {"active_tab", tab},
      {"tabs", tabs},
      {"notice", Value{{"visible", !fresh.empty()}, {"text", fmt("新支线 %d", int64_t(fresh.size()))}}},
      {"empty_text", EMPTY_TAB_TEXT}};
  const Value entries = entries_for_tab(snapshot, tab);
  view["entries"] = entries;
  // The early return matters: the code below reads entries[index], which an empty list does not
  // have. `selected_index` is absent from this form of the page.
  if (entries.empty()) {
    view["empty"] = true;
    view["selected_id"] = "";
    view["cards"] = Value::array();
    view["prev_enabled"] = false;
    view["next_enabled"] = false;
    view["detail"] = detail_of(snapshot, Value::object(), tab);
    return view;
  }
  std::string selected = ViewReads::text(params, "selected_id", "");
  // A selection left over from another tab, or of an entry that has since gone, is not found and
  // gives way to the preferred one.
  const bool found = !selected.empty() && std::any_of(entries.begin(), entries.end(), [&](const Value& e) {
    return entry_id(e) == selected;
  });
  if (!found) selected = preferred_entry_id(snapshot, tab, entries);
  size_t index = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entry_id(entries[i]) == selected) {
      index = i;
      break;
    }
  Value cards = Value::array();
  for (int rel = -1; rel <= 1; ++rel) {
    // Signed arithmetic is needed: at index 0 the left neighbour is -1, which must test as outside
    // and not wrap to a huge position. With a single entry, both side cards become placeholders.
    const int64_t at = int64_t(index) + rel;
    const bool inside = at >= 0 && size_t(at) < entries.size() && entries[size_t(at)].is_object();
    cards.push_back(card_of(inside ? entries[size_t(at)] : locked_placeholder(rel), rel));
  }
  view["empty"] = false;
  view["selected_id"] = selected;
  view["selected_index"] = int64_t(index);
  view["cards"] = cards;
  view["prev_enabled"] = index > 0;
  view["next_enabled"] = index + 1 < entries.size();
  view["detail"] = detail_of(snapshot, entries[index].is_object() ? entries[index] : Value::object(), tab);
  return view;
}

}  // namespace tv
