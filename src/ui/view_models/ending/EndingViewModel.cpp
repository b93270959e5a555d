/*
 * Turns a game snapshot into the display data of the page that closes a phase, a chapter or a
 * failed run. A run whose status is "ending" gets the bad-ending page; any other status gets the
 * ledger summary, which is first adjusted to the chapter's success or to today. Both paths go
 * through one summary shape and one section builder, and the bad-ending path then overrides and
 * extends that result. The fixed tables supply titles and payoff texts, while texts missing from
 * the snapshot fall back to defaults given at the point of reading. The helpers keep no state
 * between calls, and changes are made to copies rather than to the snapshot.
 */
#include "ui/view_models/ending/EndingViewModel.h"

// Sections: tables · the summary page · the bad-ending page.

#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

// The collection shows collection_title once an ending is unlocked and category while it is
// locked; memory names the card of the ending just reached.
struct BadEnding {
  const char* id;
  const char* category;
  const char* collection_title;
  const char* memory;
};

// Row order is the order of the collection cells on the bad-ending page, and each id is matched
// exactly against the ending id in the snapshot.
const std::vector<BadEnding>& bad_endings() {
  static const std::vector<BadEnding> rows{
      {"starved_house", "饥荒命线", "破屋饿殍", "灶火先行"},
      {"family_scattered", "家人羁绊", "妻妹离散", "家人的底线"},
      {"debt_sold_manor", "债务命线", "卖庄抵债", "当票有底"},
      {"grain_market_case", "粮市风波", "粮市案发", "官眼如灯"},
      {"black_wind_burned_manor", "庄园防线", "黑风焚庄", "墙先于粮"},
  };
  return rows;
}

// Closing words of the final page, chosen by the summary's route_id.
struct Payoff {
  const char* route;
  const char* title;
  const char* body;
};

// The last row doubles as the fallback for an unknown or empty route, so a new route belongs above
// it.
const std::vector<Payoff>& payoffs() {
  static const std::vector<Payoff> rows{
      {"food_guardian", "这一卷，沈家活成了——粮王", "仓底的粮食堆到了梁下。荒年从此绕开沈家的门走。"},
      {"market_operator", "这一卷，沈家活成了——做局者", "一纸契卷，让临安粮市记住了沈家的名字。"},
      {"defense_builder", "这一卷，沈家活成了——筑墙人", "黑风山的人马，在沈家墙外栽了跟头。"},
      {"people_leader", "这一卷，沈家活成了——聚民者", "一盏灯，照着一群肯跟沈家活的人。"},
      {"hard_survivor", "这一卷，沈家活成了——过夜者", "从断炊的门口，一步一步走回了一碗热粥。"},
  };
  return rows;
}

std::string art(const char* file) { return std::string(EndingViewModel::ART_DIR) + file; }

Value card(const std::string& title, const std::string& body, Value emphasis = Value::array()) {
  return Value{{"type", "card"}, {"title", title}, {"body", body}, {"emphasis", std::move(emphasis)}};
}
Value label(const std::string& text) { return Value{{"type", "section_label"}, {"text", text}}; }

// Keeps the string entries in their order and drops the rest; a value that is not an array gives
// an empty list, so callers need not check the kind first.
std::vector<std::string> texts_of(const Value& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const Value& v : list)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// The state is fixed to "available" and no command is set. Callers that need a command, a texture
// or other extras add them to the returned row.
Value action(const char* id, const char* title, const char* description, const char* cost, const char* type,
             const char* icon_text) {
  // The cost sits under the description on a line of its own: beside it, "返回村庄概览" wraps its last
  // character.
  return Value{
      {"id", id},     {"title", title},       {"description", description}, {"cost", cost},
      {"type", type}, {"state", "available"}, {"icon_text", icon_text},     {"narrow_stack_layout", true}};
}

// Returns a copy of the first row with this id, or the fallback. Because it is a copy, the caller
// can add textures without touching the run's own rows.
Value find_action(const Value& rows, const std::string& id, Value fallback) {
  if (rows.is_array())
    for (const Value& row : rows)
      if (row.is_object() && get_string(row, "id") == id) return row;
  return fallback;
}

// Without a summary_day the header reads day 7, which is why ledger_summary fills in the current
// day when no ledger page is available.
Value back_header(const Value& summary) {
  const bool final = ViewReads::flag(summary, "is_final");
  return Value{{"back_label", "← 返回村庄"},
               {"day_text", fmt("第%d日 · %s", ViewReads::whole(summary, "summary_day", 7),
                                final ? "第一章总账" : "阶段账页")},
               {"weather_detail", ViewReads::text(summary, "vertical_tag", "经营复盘")},
               {"temperature_text", ""},
               {"weather_icon", ""}};
}

Value scene_card(const Value& summary) {
  return Value{
      {"title", ViewReads::text(summary, "title", "第七日 · 账页合上")},
      {"image", ViewReads::text(summary, "image", EndingViewModel::DEFAULT_IMAGE)},
      {"vertical_tag", ViewReads::text(summary, "vertical_tag", "经营复盘")},
      {"overlay_text", ViewReads::text(summary, "overlay_text", "关键选择回看")},
      {"player_portrait", EndingViewModel::PLAYER_PORTRAIT},
      {"player_title", PlayerFacingNames::person_name("zu")},
      {"player_subtitle", EndingViewModel::route_subtitle(ViewReads::text(summary, "route_id", ""))}};
}

// The heading is pushed only after at least one text is found, so an empty list leaves no bare
// heading on the page.
void append_text_list(Value& sections, const char* title, const Value& items) {
  const std::vector<std::string> texts = texts_of(items);
  if (texts.empty()) return;
  sections.push_back(label(title));
  for (const std::string& t : texts) sections.push_back(card("账页一笔", t));
}

// Builds the sections in reading order: payoff (final page only), the body card, key choices,
// strategy tags, gains, costs, risks, and secondary tags. Apart from the body card, a part with no
// data is left out.
Value content_sections(const Value& summary) {
  Value sections = Value::array();
  if (ViewReads::flag(summary, "is_final")) {
    const std::string route = ViewReads::text(summary, "route_id", "");
    // Starting from the last payoff row guarantees a valid pointer: route "people_leader" moves it
    // to that row, while an empty route leaves it on "hard_survivor".
    const Payoff* row = &payoffs().back();
    for (const Payoff& p : payoffs())
      if (route == p.route) row = &p;
    sections.push_back(Value{{"type", "payoff"},
                             {"title", row->title},
                             {"body", row->body},
                             {"emphasis", Value::array({"第30日", "路线"})}});
  }
  sections.push_back(card("这一局的活法",
                          ViewReads::text(summary, "body", "这一轮账页已经合上，下一轮可以换条活法。"),
                          get_array(summary, "emphasis")));
  const Value& choices = ViewReads::list(summary, "key_choices");
  if (!choices.empty()) {
    sections.push_back(label("关键抉择回看"));
    for (const Value& c : choices) {
      if (!c.is_object()) continue;
      sections.push_back(card(ViewReads::text(c, "title", "抉择") + " · " + ViewReads::text(c, "choice", ""),
                              ViewReads::text(c, "consequence", "")));
    }
  }
  if (const auto tags = texts_of(ViewReads::list(summary, "strategy_tags")); !tags.empty())
    sections.push_back(label("路线印记 · " + join(tags, "、")));
  append_text_list(sections, "这一程所得", ViewReads::list(summary, "gains"));
  append_text_list(sections, "为此付出的代价", ViewReads::list(summary, "costs"));
  append_text_list(sections, "下一程要防的事", ViewReads::list(summary, "next_risks"));
  if (const auto tags = texts_of(ViewReads::list(summary, "secondary_tags")); !tags.empty())
    sections.push_back(label("外界留下的名号 · " + join(tags, "、")));
  return sections;
}

// Shared by both pages. It can only tell "success" from "phase_summary", so the bad-ending page
// replaces ending_mode after the call.
Value summary_view(const Value& summary, const Value& actions) {
  Value view = Value::object();
  view["ending_mode"] = ViewReads::flag(summary, "is_final") ? "success" : "phase_summary";
  view["back_header"] = back_header(summary);
  view["scene_card"] = scene_card(summary);
  view["content_sections"] = content_sections(summary);
  view["actions"] = actions;
  return view;
}

}  // namespace

// ============================================================================
// Tables
// ============================================================================

std::string EndingViewModel::memory_name(const std::string& ending_id) {
  for (const BadEnding& b : bad_endings())
    if (ending_id == b.id) return b.memory;
  return "命线记忆";
}

// Two of the routes are accepted under two ids each. Any other id, including "bad_ending" and an
// empty one, gets the last subtitle.
std::string EndingViewModel::route_subtitle(const std::string& route_id) {
  if (route_id == "chapter1_guardian_home" || route_id == "food_guardian") return "守家稳民之路";
  if (route_id == "chapter1_market_operator" || route_id == "market_operator") return "冒险做局之路";
  if (route_id == "defense_builder") return "筑墙守夜之路";
  if (route_id == "people_leader") return "开仓聚民之路";
  return "险中过夜之路";
}

// ============================================================================
// The summary page
// ============================================================================

Value EndingViewModel::ledger_summary(const Value& snapshot) {
  const Value& run = ViewReads::section(snapshot, "run_overview");
  const Value& ending = ViewReads::section(run, "current_ending");
  // Works on its own copy, so the assignments and the erase below leave the snapshot as it was.
  Value summary = ViewReads::copy_dict(snapshot, "chapter1_replay_summary");
  const bool available = ViewReads::flag(summary, "available");
  // All three conditions are needed: a ledger page already marked final is kept with its own text,
  // and a completed run without a "success" ending is not turned into a chapter page.
  if (ViewReads::text(run, "status", "") == "completed" && ViewReads::text(ending, "kind", "") == "success" &&
      !ViewReads::flag(summary, "is_final")) {
    // The chapter is won while the ledger's latest page is a phase's: the
    // page is the chapter's, in the success's own words, on the day it came.
    summary["summary_day"] = ViewReads::whole(snapshot, "day", 1);
    summary["is_final"] = true;
    summary["title"] = ViewReads::text(ending, "title", "第一章总账");
    summary["body"] = ViewReads::text(ending, "body", "这一轮账页已经合上，下一轮可以换条活法。");
    summary["emphasis"] = get_array(ending, "emphasis");
    // Copied only when the ending carries them; otherwise the ledger page's own image, tag and
    // overlay stay in place.
    for (const char* key : {"image", "vertical_tag", "overlay_text"})
      if (has(ending, key)) summary[key] = ending[key];
    // The choices belong to the phase page being replaced. Other ledger fields, such as route_id,
    // gains and costs, stay and are shown on the chapter page.
    summary.erase("key_choices");
    return summary;
  }
  // No ledger written yet (the first hour's last page before it is closed):
  // the page is today's, not the seventh day's.
  if (!available) {
    // A missing day reads as 0 and changes nothing, leaving the day 7 defaults in force. Day 1
    // gives summary_day 1 and the title "第1日 · 账页合上".
    const int64_t day = ViewReads::whole(snapshot, "day", 0);
    if (day > 0) {
      summary["summary_day"] = day;
      summary["title"] = fmt("第%d日 · 账页合上", day);
    }
  }
  return summary;
}

// A bad ending gets no actions here, since build_view takes them from the run's own rows.
// Otherwise is_final decides between continuing the chapter and entering the monthly council.
Value EndingViewModel::ending_actions(const Value& summary) {
  if (ViewReads::text(summary, "ending_kind", "") == "bad") return Value::array();
  if (!ViewReads::flag(summary, "is_final"))
    return Value::array(
        {action("continue_management", "收起账页继续经营", "这一程看清了，回家安排下一日",
                "回到家宅继续第一章", "primary", "续"),
         action("to_village", "回到村庄", "看看田地、工事与村口人心", "返回村庄概览", "secondary", "村")});
  return Value::array(
      {action("enter_monthly_council", "进入月度议事", "第30日总账之后，庄园改按月经营", "开启第二卷经营",
              "primary", "议"),
       action("to_village", "回到村庄", "先把这局的账收进沈家", "返回村庄概览", "secondary", "村")});
}

// Reads the same current_ending as build_view, with the same default title, so the two agree on
// the name of the ending.
Value EndingViewModel::film_view(const Value& snapshot) {
  const Value& ending = ViewReads::section(ViewReads::section(snapshot, "run_overview"), "current_ending");
  return Value{{"ending_id", ViewReads::text(ending, "id", "")},
               {"title", ViewReads::text(ending, "title", "败局")}};
}

Value EndingViewModel::build_view(const Value& snapshot, const Value& context) {
  const Value& run = ViewReads::section(snapshot, "run_overview");
  // Only "ending" leads to the bad-ending page. "completed" takes this branch too, and
  // ledger_summary handles the won chapter.
  if (ViewReads::text(run, "status", "") != "ending") {
    const Value summary = ledger_summary(snapshot);
    return summary_view(summary, ending_actions(summary));
  }

  // ---------------------------------------------------------------------------
  // The bad-ending page
  // ---------------------------------------------------------------------------
  const Value& ending = ViewReads::section(run, "current_ending");
  const std::string ending_id = ViewReads::text(ending, "id", "");
  const std::string title = ViewReads::text(ending, "title", "败局");
  const std::string memory = ViewReads::text(ending, "memory", "这条死路已经写进梦里。");
  const std::string image = ViewReads::text(ending, "image", DEFAULT_IMAGE);
  // The failed run is recast in the ledger's summary shape so that summary_view can draw it. With
  // is_final false no payoff section appears; the run's memory fragments become the gains and the
  // ending's memory the single cost.
  Value summary{{"summary_day", ViewReads::whole(snapshot, "day", 1)},
                {"is_final", false},
                {"ending_kind", "bad"},
                {"title", title},
                {"body", ViewReads::text(ending, "body", "这一梦走到了断处。")},
                {"emphasis", get_array(ending, "emphasis")},
                {"vertical_tag", ViewReads::text(ending, "vertical_tag", "败局")},
                {"overlay_text", ViewReads::text(ending, "overlay_text", "回梦重落")},
                {"image", image},
                {"route_id", "bad_ending"},
                {"gains", get_array(run, "memory_fragments")},
                {"costs", Value::array({memory})},
                {"next_risks", Value::array({"回到命运节点后，先处理触发坏结局的那条命线。"})}};
  // At most three rows are passed on, in the run's order. Entries that are not objects are skipped
  // and do not use up a place.
  Value run_actions = Value::array();
  for (const Value& row : ViewReads::list(run, "actions"))
    if (row.is_object() && run_actions.size() < 3) run_actions.push_back(row);
  Value view = summary_view(summary, run_actions);
  view["ending_mode"] = "bad_ending";
  view["title_texture"] = art("bad_title.png");
  view["back_texture"] = art("bad_back.png");
  view["seal_texture"] = art("bad_seal.png");
  // The subtitle is what follows the last "·": "A · B" gives "B". The separator may take more than
  // one byte, so the cut advances by its length rather than by 1.
  const size_t dot = title.rfind("·");
  view["subtitle"] = dot != std::string::npos ? trim(title.substr(dot + std::string("·").size()))
                                              : ViewReads::text(ending, "vertical_tag", "坏结局");
  view["image"] = image;
  view["main_quote"] = ViewReads::text(ending, "overlay_text", "你失去了重来的希望。");

  const Value& evidence = ViewReads::section(ending, "evidence");
  const Value& trigger = ViewReads::section(evidence, "trigger");
  std::string failure = ViewReads::text(ending, "body", "这一梦断在命线最薄的地方。");
  // With a trigger the text becomes "title：body", and a trigger without a body borrows the
  // ending's body. Without a trigger the ending's body stands alone.
  if (!trigger.empty())
    failure = ViewReads::text(trigger, "title", "命线失守") + "：" +
              ViewReads::text(trigger, "body", ViewReads::text(ending, "body", "这一梦断在命线最薄的地方。"));
  view["failure_summary"] = Value{{"title", "这一局为何败了"}, {"body", failure}, {"image", image}};

  // The list always ends with exactly three items: the trigger first if there is one, then recent
  // traces that hold changes, then fillers. A trigger and one usable trace leave room for one
  // filler.
  Value causes = Value::array();
  if (!trigger.empty())
    causes.push_back(Value{{"title", ViewReads::text(trigger, "title", "结局触发")},
                           {"body", ViewReads::text(trigger, "body", "触发状态已记录。")},
                           {"icon", art("cause_trigger.png")}});
  for (const Value& trace : ViewReads::list(evidence, "recent_trace")) {
    if (causes.size() >= 3) break;
    if (!trace.is_object() || ViewReads::list(trace, "changes").empty()) continue;
    // Each change becomes "label before→after", so a label X going from 5 to 2 reads "X 5→2";
    // several are joined with "｜" into one body.
    std::vector<std::string> changes;
    for (const Value& c : ViewReads::list(trace, "changes"))
      if (c.is_object())
        changes.push_back(fmt("%s %d→%d", ViewReads::text(c, "label", "状态"), ViewReads::whole(c, "before"),
                              ViewReads::whole(c, "after")));
    causes.push_back(Value{{"title", fmt("第%d日 · %s", ViewReads::whole(trace, "day", 1),
                                         ViewReads::text(trace, "title", "状态结算"))},
                           {"body", join(changes, "｜")},
                           {"icon", art("cause_trace.png")}});
  }
  while (causes.size() < 3)
    causes.push_back(Value{{"title", "未发现额外状态变化"},
                           {"body", "本结局仅展示已经落入命运账本的事实。"},
                           {"icon", art("cause_trace.png")}});
  view["cause_items"] = causes;

  Value missed = Value::array();
  // Only options marked available count, up to three in the order given. Unlike the causes, this
  // list is not padded: one placeholder appears only when nothing qualifies.
  for (const Value& option : ViewReads::list(evidence, "recovery_options")) {
    if (missed.size() >= 3) break;
    if (!option.is_object() || !ViewReads::flag(option, "available")) continue;
    std::string body = ViewReads::text(option, "body", "");
    const std::string cost = ViewReads::text(option, "cost", "");
    if (!cost.empty()) body += "｜代价：" + cost;
    missed.push_back(Value{{"title", ViewReads::text(option, "title", "补救机会")}, {"body", body}});
  }
  if (missed.empty())
    missed.push_back(
        Value{{"title", "没有可支付的补救方案"},
              {"body", "这一结局发生时没有留下可执行的预警补救；请回到命运节点调整更早的资源安排。"}});
  view["missed_items"] = missed;
  view["memory_card"] = Value{{"title", "本局留下的记忆"},
                              {"name", memory_name(ending_id)},
                              {"body", memory},
                              {"icon", art("memory.png")}};

  // The collection is kept either keyed by id or as rows with an id.
  const Value* raw = find(run, "ending_collection");
  // Looks an id up in whichever form the collection has. In the row form the last row with the id
  // wins, as the loop does not stop at a match. A missing collection or entry, or one with neither
  // "seen" nor "unlocked" set, counts as locked.
  auto collected = [&](const std::string& id) {
    if (raw == nullptr) return false;
    const Value* entry = nullptr;
    if (raw->is_object()) {
      entry = find(*raw, id);
    } else if (raw->is_array()) {
      for (const Value& row : *raw)
        if (row.is_object() && get_string(row, "id") == id) entry = &row;
    }
    return entry != nullptr && entry->is_object() &&
           (get_bool(*entry, "seen") || get_bool(*entry, "unlocked"));
  };
  Value cells = Value::array();
  for (const BadEnding& b : bad_endings()) {
    const bool current = ending_id == b.id;
    // The ending being shown counts as unlocked even if the collection does not hold it yet.
    const bool unlocked = current || collected(b.id);
    cells.push_back(
        Value{{"id", b.id},
              {"title", unlocked ? std::string(b.collection_title) : std::string(b.category) + " · 未解锁"},
              {"unlocked", unlocked},
              {"current", current},
              {"icon", art(unlocked ? "collection_unlocked.png" : "collection_locked.png")}});
  }
  view["collection_items"] = cells;

  Value huimeng = Value::array();
  const Value& run_rows = ViewReads::list(run, "actions");
  // With rewarded rewind enabled, the ad row is the only rewind placed in this list and the run's
  // own rewind row is not looked up. Once the rewind is used, or with no checkpoint, no rewind row
  // is added and two entries remain.
  if (ViewReads::flag(ViewReads::section(snapshot, "ad_policy_overview"), "rewarded_rewind_enabled")) {
    const std::string checkpoint = ViewReads::text(run, "last_checkpoint_id", "");
    const bool used =
        ViewReads::flag(ViewReads::section(snapshot, "rewarded_ad_state"), "run_rewind_once_used");
    if (!used && !checkpoint.empty()) {
      // Readiness comes from the caller's context, not the snapshot. An ad that is not ready still
      // gets its row, with a different description and ad_ready false.
      const bool ready = ViewReads::flag(context, "rewarded_ready");
      Value row = action("rewarded_rewind", "观看广告·回到最近命运节点",
                         ready ? "完成观看后回到关键账页" : "广告正在准备，点击后重试", "本局仅一次",
                         "primary", "梦");
      row["ad_ready"] = ready;
      // This row carries the checkpoint id instead of a command, unlike the plain rewind fallback
      // below.
      row["checkpoint_id"] = checkpoint;
      row["texture"] = art("btn_rewind.png");
      row["icon"] = art("icon_rewind.png");
      huimeng.push_back(row);
    }
  } else {
    Value fallback =
        action("rewind_checkpoint", "回到最近命运节点", "回到关键节点，重新抉择", "回梦", "primary", "梦");
    fallback["command"] = Value{{"type", "run.rewind_checkpoint"}};
    // The run's own row wins, with its texts and command; the fallback is used only when the run
    // offers none. Textures are set afterwards so that either one gets them.
    Value row = find_action(run_rows, "rewind_checkpoint", fallback);
    row["texture"] = art("btn_rewind.png");
    row["icon"] = art("icon_rewind.png");
    huimeng.push_back(row);
  }
  // Restarting is offered in both rewind modes, again preferring the run's own row over the
  // built-in one.
  Value restart_fallback =
      action("restart_with_memory", "带着记忆重开", "保留记忆，重启人生", "记忆继承", "secondary", "忆");
  restart_fallback["command"] = Value{{"type", "run.restart_with_memory"}};
  Value restart = find_action(run_rows, "restart_with_memory", restart_fallback);
  restart["texture"] = art("btn_restart.png");
  restart["icon"] = art("icon_restart.png");
  huimeng.push_back(restart);
  // Carries no command: it concerns the collection already on this page, and its id is all that
  // tells it apart.
  Value focus =
      action("focus_collection", "收录结局图鉴", "查看已解锁的结局故事", "本页聚焦", "secondary", "鉴");
  focus["texture"] = art("btn_collection.png");
  focus["icon"] = art("icon_collection.png");
  huimeng.push_back(focus);
  view["huimeng_actions"] = huimeng;
  return view;
}

}  // namespace tv
