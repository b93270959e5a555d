// TeaHouseViewModel: see the header.

#include "ui/view_models/teahouse/TeaHouseViewModel.h"

#include <algorithm>
#include <string>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// The day the guest book counts with: absolute_day of the clock when that key is present, else the
// snapshot's own day, else 1.
int64_t today_of(const Value& snapshot) {
  const Value& clock = R::section(snapshot, "calendar_clock");
  if (has(clock, "absolute_day")) return R::whole(clock, "absolute_day", 1);
  return R::whole(snapshot, "day", 1);
}

// Prestige is shortened by compact_number, so 12345 reads 望 1.2万, while energy is written in full
// against a fixed 100.
Value header(const Value& snapshot) {
  const int64_t silver = R::whole(R::section(snapshot, "market"), "silver_wen");
  return Value{{"silver_text", PlayerFacingNames::format_money_wen(silver, true)},
               {"silver_icon", PlayerFacingNames::currency_icon_for_wen(silver)},
               {"prestige_text", "望 " + TeaHouseViewModel::compact_number(R::whole(snapshot, "prestige"))},
               {"energy_text", "力 " + std::to_string(R::whole(snapshot, "energy")) + "/100"}};
}

// The free refresh and the advert hang on the same due flag in opposite ways, so the two are never
// offered together.
Value guest_book(const Value& snapshot) {
  const Value& roster = R::section(snapshot, "roster");
  const Value& overview = R::section(snapshot, "roster_overview");
  const int64_t today = today_of(snapshot);
  const int64_t last = R::whole(roster, "last_refresh_day");
  const int64_t interval = TeaHouseViewModel::REFRESH_INTERVAL_DAYS;
  // A last day of zero or less means no refresh is on record, and one is due at once. Otherwise
  // the days gone by decide: with an interval of 3 and the last refresh on day 5, day 7 leaves 1
  // day and day 8 is due.
  const bool due = last <= 0 || today - last >= interval;
  const int64_t remaining = last > 0 ? std::max<int64_t>(0, interval - (today - last)) : 0;
  const std::string status = due ? std::string("今日可换一批") : std::to_string(remaining) + "日后换新";

  const bool visible = R::flag(R::section(snapshot, "ad_policy_overview"), "roster_refresh_enabled") && !due;
  // The claim is a day number compared with today, so it lapses by itself when the day changes.
  const bool claimed = R::whole(roster, "ad_refresh_day") == today;

  Value candidates = Value::array();
  for (const Value& c : R::list(overview, "candidates")) {
    if (!c.is_object()) continue;
    const bool can_hire = R::flag(c, "can_hire");
    // Whether someone can be hired is taken from the overview; costs and beds are passed on and
    // not checked again here. disabled_reason is filled even for a candidate who can be hired, so
    // can_hire is what counts.
    candidates.push_back(Value{{"id", R::text(c, "id")},
                               {"name", R::text(c, "name", "来客")},
                               {"origin", R::text(c, "origin")},
                               {"profession", R::text(c, "profession")},
                               {"portrait", R::text(c, "portrait")},
                               {"trait", R::text(c, "trait", "待问本事")},
                               {"flaw", R::text(c, "flaw", "需再观察")},
                               {"hire_cost", R::whole(c, "hire_cost")},
                               {"hire_items_text", R::text(c, "hire_items_text", "无需另备")},
                               {"daily_wage", R::whole(c, "daily_wage")},
                               {"daily_ration", R::whole(c, "daily_ration")},
                               {"bed_need", R::whole(c, "bed_need", 1)},
                               {"contract_text", R::text(c, "contract_text", "待议约")},
                               {"can_hire", can_hire},
                               {"disabled_reason", R::text(c, "disabled_reason", "条件未齐")},
                               {"command", R::copy_dict(c, "hire_action")},
                               {"button_text", can_hire ? "招募" : "条件未齐"}});
  }
  // refresh_action carries its command and a disabled_reason in both states, so only state or
  // enabled tells whether it may be used.
  return Value{{"summary_title", "来客簿"},
               {"summary_body", R::text(R::section(overview, "summary"), "body",
                                        "三日一换，每批三位来客。遇合适之人，可请入庄中。")},
               {"refresh_status", status},
               {"beds_text", R::text(R::section(overview, "beds"), "text", "待核")},
               {"empty_text", "今日无人投帖，先稳住庄中薪粮。"},
               {"refresh_action", Value{{"id", "guest_book_refresh"},
                                        {"title", due ? "换一批" : "尚未到期"},
                                        {"description", due ? std::string("来客每三日轮换一次。") : status},
                                        {"state", due ? "available" : "locked"},
                                        {"enabled", due},
                                        {"disabled_reason", "来客簿三日一换，" + status + "。"},
                                        {"command", Value{{"type", "roster.refresh_candidates"}}}}},
               {"ad_refresh", Value{{"visible", visible},
                                    {"available", visible && !claimed},
                                    {"claimed_today", claimed},
                                    {"label", "看广告·换一批"},
                                    {"claimed_label", "今日已广告翻新"},
                                    {"subtitle", "跳过三日之期，掌柜立刻再摊一页新来客"},
                                    {"placement", "roster_refresh_daily"}}},
               {"candidates", std::move(candidates)}};
}

// One proof is enough. The stock can drop back to zero once the potatoes are used, and the story
// flag or the log can still prove the harvest then.
bool harvest_proof(const Value& snapshot) {
  if (R::flag(R::section(snapshot, "story_flags"), "sweet_potato_harvested")) return true;
  if (R::whole(R::section(snapshot, "inventory"), "sweet_potato") >= 1) return true;
  for (const Value& entry : R::list(snapshot, "action_log")) {
    // Any successful farm.harvest_plot entry counts; a failed attempt does not.
    if (entry.is_object() && R::text(entry, "type") == "farm.harvest_plot" && R::flag(entry, "success"))
      return true;
  }
  return false;
}

Value reputation_actions(const Value& snapshot) {
  // A title with a `person` is a format their catalogue name fills.
  struct Row {
    const char* type;
    const char* title;
    const char* description;
    const char* person = nullptr;
  };
  static const Row rows[] = {{"reputation.show_harvest", "展示红薯成果", "宣称薯事，提升名望"},
                             {"reputation.reply_gossip", "回应村民传闻", "澄清谣言，扭转风评"},
                             {"reputation.comfort_qingyi", "安抚%s", "增进关系，获得助力", "vuz"},
                             {"reputation.view_supporters", "查看支持者", "看看谁愿替沈家说话"}};
  const int64_t day = R::whole(snapshot, "day", 1);
  const int64_t energy = R::whole(snapshot, "energy");
  Value out = Value::array();
  for (const Row& row : rows) {
    const std::string type = row.type;
    std::string reason;
    // Viewing the supporters is exempt from all the checks below and stays available.
    if (type != "reputation.view_supporters") {
      // One event of the same type today closes the action until the day changes. An event without
      // a day reads as -1 and does not match an ordinary day.
      for (const Value& event : R::list(snapshot, "reputation_events")) {
        if (event.is_object() && R::whole(event, "day", -1) == day && R::text(event, "command") == type)
          reason = "今日已说过";
      }
      // The later tests run only while no reason is set, so an action already used today says so
      // even when energy is short too.
      if (reason.empty() && type == "reputation.show_harvest" && !harvest_proof(snapshot))
        reason = "等红薯起垄后再说";
      // Energy of 1 locks these two and 2 is enough; showing the harvest is not tied to energy
      // here.
      if (reason.empty() && (type == "reputation.reply_gossip" || type == "reputation.comfort_qingyi") &&
          energy < 2)
        reason = "体力不足，先留些气力";
    }
    // A locked card shows the reason in place of its description, and its command stays filled in,
    // so the state has to be checked before sending. Only a title with a person goes through fmt;
    // the others are used as plain text.
    out.push_back(
        Value{{"id", type},
              {"title", row.person != nullptr ? fmt(row.title, PlayerFacingNames::person_name(row.person))
                                              : std::string(row.title)},
              {"description", reason.empty() ? std::string(row.description) : reason},
              {"state", reason.empty() ? "available" : "locked"},
              {"disabled_reason", reason},
              {"command", Value{{"type", type}}}});
  }
  return out;
}

// An empty reason is what makes the action available, so a caller that wants it locked has to give
// a text.
Value commission_action(const std::string& type, const std::string& title, const std::string& description,
                        const std::string& reason, Value command) {
  return Value{{"id", type},
               {"title", title},
               {"description", description},
               {"state", reason.empty() ? "available" : "locked"},
               {"disabled_reason", reason},
               {"command", std::move(command)}};
}

// The actions follow the status: available offers to accept, accepted lists the choices, resolved
// offers the ending, and another status yields a card without actions. An empty object means no
// card, because the feature is not on or no commission is active.
Value commission_card(const Value& snapshot) {
  const Value& features = R::section(R::section(snapshot, "release_overview"), "features");
  if (R::text(features, "week4_tea_requests", "off") != "on") return Value::object();
  const Value& record = R::section(
      R::section(R::section(R::section(snapshot, "feature_progress"), "week4_tea_requests"), "runtime"),
      "active_commission");
  if (record.empty()) return Value::object();
  // A record without a status counts as not yet accepted.
  const std::string status = R::text(record, "status", "available");
  const std::string id = R::text(record, "id");
  Value actions = Value::array();
  if (status == "available") {
    actions.push_back(commission_action("tea.accept_request", "接下委托",
                                        R::text(record, "accept_hint", "先听清来人的难处。"), "",
                                        Value{{"type", "tea.accept_request"}, {"request_id", id}}));
  } else if (status == "accepted") {
    const Value& inventory = R::section(snapshot, "inventory");
    for (const Value& choice : R::list(record, "choices")) {
      if (!choice.is_object()) continue;
      std::string description = R::text(choice, "description");
      // The fallback depends on the key and not on the text: a description that is present but
      // empty stays empty. The summary further down works the same way.
      if (!has(choice, "description")) description = R::text(choice, "result_text", "按这个主意回应来客。");
      const Value& items = R::section(choice, "items");
      bool ready = true;
      std::string needs;
      // All needs are listed, even after one has fallen short. A need of 3 with 2 in store adds
      // 3份，仓中2份 to the text and locks the choice; a choice without items keeps ready true.
      for (const auto& [item, count] : items.items()) {
        const int64_t need = as_int(count);
        const int64_t stock = R::whole(inventory, item);
        ready = ready && stock >= need;
        if (!needs.empty()) needs += "；";
        needs += "需" + PlayerFacingNames::name_of(item) + std::to_string(need) + "份，仓中" +
                 std::to_string(stock) + "份";
      }
      if (!items.empty()) description += "｜" + needs;
      // The choices share this id, so the choice_id in the command is what tells them apart.
      actions.push_back(commission_action("tea.resolve_request_choice", R::text(choice, "title", "拿定主意"),
                                          description, ready ? "" : "物资尚未备齐",
                                          Value{{"type", "tea.resolve_request_choice"},
                                                {"request_id", id},
                                                {"choice_id", R::text(choice, "id")}}));
    }
  } else if (status == "resolved") {
    actions.push_back(commission_action("tea.complete_request", "听取后续",
                                        R::text(record, "completion_hint", "回茶馆听听这桩事如何落定。"), "",
                                        Value{{"type", "tea.complete_request"}, {"request_id", id}}));
  }
  std::string body = R::text(record, "summary");
  if (!has(record, "summary")) body = R::text(record, "description", "来客托掌柜递来一桩事。");
  return Value{{"summary_title", R::text(record, "title", "茶馆人物委托")},
               {"summary_body", body},
               {"reward_text", R::text(record, "reward_text", "结果会随选择改变。")},
               {"status", status},
               {"actions", std::move(actions)}};
}

Value gossip(const Value& snapshot) {
  const int64_t prestige = R::whole(snapshot, "prestige");
  // A missing attitude reads as -30 and gets the hostile text. The borders belong to the
  // friendlier side: -10 is already half trusting, and 30 already speaks for the family.
  const int64_t attitude = R::whole(snapshot, "village_attitude", -30);
  const std::string p = std::to_string(prestige);
  std::string body;
  if (attitude < -10) {
    body = "旧日骂名未散，当前名望" + p + "。多做实事，闲话才会改口。";
  } else if (attitude < 30) {
    body = "村人半信半疑，当前名望" + p + "。茶桌上的风向正在松动。";
  } else {
    body = "村人已开始替沈家说话，当前名望" + p + "。";
  }
  Value entries;
  // The first key that is present supplies the entries, even if its list is empty; the innkeeper's
  // filler line appears only when neither key exists.
  if (has(R::section(snapshot, "gossip"), "entries")) {
    entries = R::list(R::section(snapshot, "gossip"), "entries");
  } else if (has(snapshot, "gossip_entries")) {
    entries = R::list(snapshot, "gossip_entries");
  } else {
    entries = Value::array({Value{{"speaker", "茶馆掌柜"},
                                  {"content", "风声暂歇，大家都在等沈家下一步。"},
                                  {"time", "刚刚"},
                                  {"sentiment", "doubt"}}});
  }
  return Value{{"summary_title", "茶馆闲话"},
               {"summary_body", body},
               {"entries", std::move(entries)},
               {"actions", reputation_actions(snapshot)},
               {"commission", commission_card(snapshot)}};
}

}  // namespace

// From 10000 on, counts in 万 with one decimal, cut and not rounded: 19999 gives 1.9万 and 20000
// gives 2.0万. Smaller values, negative ones included, are written as they are.
std::string TeaHouseViewModel::compact_number(int64_t value) {
  if (value < 10000) return std::to_string(value);
  return std::to_string(value / 10000) + "." + std::to_string((value % 10000) / 1000) + "万";
}

Value TeaHouseViewModel::build_tea_house_view(const Value& snapshot_in) {
  static const Value empty = Value::object();
  // The static empty object outlives the call, so the reference stays valid when the input is no
  // object; the sections are then built from their defaults and the view keeps its keys.
  const Value& snapshot = snapshot_in.is_object() ? snapshot_in : empty;
  // Opening the guest book counts as viewing it while it is unseen or the objective asks for it.
  const bool seen = ViewReads::flag(ViewReads::section(snapshot, "roster"), "guest_book_seen");
  const bool asked =
      ViewReads::text(ViewReads::section(snapshot, "active_objective"), "quest_id") == "open_guest_book";
  return Value{{"header", header(snapshot)},
               {"guest_book", guest_book(snapshot)},
               {"gossip", gossip(snapshot)},
               {"guest_book_view_due", !seen || asked}};
}

}  // namespace tv
