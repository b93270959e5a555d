// FateLedger: metrics, trace entries, trigger evidence and the recent trace.

#include "ui/gameplay/run/FateLedger.h"

#include <array>
#include <string_view>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// Stands in when a trace source carries no `source_type`. The default title below serves twice:
// trace_entry writes it, and recent_trace falls back on it for a stored entry that has no title.
constexpr const char* DEFAULT_SOURCE_TYPE = "system";
constexpr const char* DEFAULT_TRACE_TITLE = "状态结算";

constexpr const char* STARVED_TITLE = "家人健康归零";
// The placeholders are filled by position: cause, health before, health after. A reordered text
// needs the fmt call in trigger_evidence reordered with it.
constexpr const char* STARVED_BODY = "%s；家人健康 %d→%d。";
constexpr const char* STARVED_CAUSE = "生存结算使家人健康归零";
constexpr const char* SCATTERED_TITLE = "%s关系越过离散线";  // the wife
// Only the name and the relation are filled in. The -35 is fixed text, as is the 65 in CASE_BODY,
// so neither follows a change to the rule that ends the game.
constexpr const char* SCATTERED_BODY = "%s关系 %d（离散线 -35）。";
constexpr const char* DEBT_TITLE = "债务处置失守";
constexpr const char* DEBT_BODY = "刘家压力 %d｜已没收当票 %d｜银钱 %d文。";
constexpr const char* CASE_TITLE = "查账危局未解";
constexpr const char* CASE_BODY = "官面注意 %d（案发线 65）且县衙查账仍在等待处置。";
constexpr const char* RAID_TITLE = "夜袭已破防";
constexpr const char* RAID_BODY = "本次夜袭结果为破防；防御评分 %d，黑风威胁 %d。";
// Before a raid breaks in, the warning stands on the bandits' pressure alone.
constexpr const char* BANDITS_TITLE = "黑风威胁压境";
constexpr const char* BANDITS_BODY = "黑风威胁 %d，院墙还没被破开。";
constexpr const char* OTHER_TITLE = "命线失守";
constexpr const char* OTHER_BODY = "结局触发时的状态已写入命运账本。";

const Value& section(const Value& state, const char* key) { return dict_ref(state, key); }

// The metrics that bear on an ending, by the names METRIC_LABELS uses, since recent_trace compares
// them with the `metric` text stored in each change. An id not listed here yields an empty list,
// and so an empty trace.
std::vector<std::string> relevant_metrics(const std::string& ending_id) {
  if (ending_id == "starved_house") return {"household_health"};
  if (ending_id == "family_scattered") return {"qingyi_relation"};
  if (ending_id == "debt_sold_manor") {
    return {"liu_pressure", "silver_wen", "open_ticket_count", "forfeited_ticket_count"};
  }
  if (ending_id == "grain_market_case") return {"official_attention"};
  if (ending_id == "black_wind_burned_manor") return {"bandit_threat", "defense_score"};
  return {};
}

}  // namespace

// The order is a contract: metric_values returns bare numbers in this order, and metrics_snapshot
// and trace_entry pair the two by index up to this list's size. A new metric therefore needs a row
// here, a value at the same place there and a larger array size, or the loops would read past the
// array.
const std::vector<std::pair<std::string, std::string>>& FateLedger::METRIC_LABELS() {
  static const std::vector<std::pair<std::string, std::string>> labels = {
      {"household_health", "家人健康"},
      {"qingyi_relation", ""},
      {"liu_pressure", "刘家压力"},
      {"official_attention", "官面注意"},
      {"bandit_threat", "黑风威胁"},
      {"defense_score", "防御评分"},
      {"silver_wen", "银钱"},
      {"open_ticket_count", "在账当票"},
      {"forfeited_ticket_count", "已没收当票"}};
  return labels;
}

namespace {

// Takes the pawn section itself, so metric_values can pass the one it has already found. Tickets
// may be an array or an object keyed by anything; entries that are not objects are skipped. For
// example, an "open" ticket, one with no status and the bare number 7 give an open count of 2.
int64_t tickets_with_status(const Value& pawn, std::string_view status) {
  const Value* tickets = find(pawn, "tickets");
  if (tickets == nullptr || !(tickets->is_array() || tickets->is_object())) return 0;
  int64_t count = 0;
  for (const Value& ticket : *tickets) {
    if (!ticket.is_object()) continue;
    // Read in place: a ticket without a text status counts as open.
    const Value* s = find(ticket, "status");
    const std::string_view seen =
        s != nullptr && s->is_string() ? std::string_view(s->get_ref<const std::string&>()) : "open";
    if (seen == status) ++count;
  }
  return count;
}

}  // namespace

int64_t FateLedger::ticket_count(const Value& state, const std::string& status) {
  return tickets_with_status(section(state, "pawn"), status);
}

namespace {

// The nine metrics in METRIC_LABELS order, read without building a record.
// The wide state is walked once for the six members they come from (a
// lookup per member walks it six times); every step of the day asks twice.
std::array<int64_t, 9> metric_values(const Value& state) {
  // Static because `record` hands out references to it: a section that is absent or not an object
  // then reads as an empty one, and its metrics take their defaults.
  static const Value empty = Value::object();
  const Value* health = nullptr;
  const Value* npc = nullptr;
  const Value* threat = nullptr;
  const Value* manor = nullptr;
  const Value* market = nullptr;
  const Value* pawn = nullptr;
  if (state.is_object()) {
    // Keeps the first value met under a name; a later one with the same name is ignored.
    auto take = [](const Value*& slot, const Value& v) {
      if (slot == nullptr) slot = &v;
    };
    using namespace std::string_view_literals;
    for (const auto& [name, v] : state.get_ref<const Value::object_t&>()) {
      const std::string_view key = name;
      // By length first: most of the state's members are none of the six.
      switch (key.size()) {
        // Each case label is the byte length of the names compared under it, 16 for
        // `household_health`. A renamed member must move to the case of its new length, or it is
        // never matched and its metric silently stays at the default.
        case 16:
          if (key == "household_health"sv) take(health, v);
          break;
        case 14:
          if (key == "npc_affections"sv) take(npc, v);
          break;
        case 6:
          if (key == "threat"sv)
            take(threat, v);
          else if (key == "market"sv)
            take(market, v);
          break;
        case 5:
          if (key == "manor"sv) take(manor, v);
          break;
        case 4:
          if (key == "pawn"sv) take(pawn, v);
          break;
        default:
          break;
      }
    }
  }
  auto record = [](const Value* v) -> const Value& { return v != nullptr && v->is_object() ? *v : empty; };
  const Value& threats = record(threat);
  // Forfeited tickets are counted by the length of this history, not by the status of the entries
  // in `tickets`.
  const Value* history = find(record(pawn), "forfeiture_history");
  // Health is a plain number at the top of the state and starts from 100 when absent, so a state
  // without it does not look starved; the other metrics fall back to 0.
  return {health != nullptr ? as_int(*health, 100) : 100,
          get_int(record(npc), "vuz", 0),
          get_int(threats, "liu_pressure", 0),
          get_int(threats, "official_attention", 0),
          get_int(threats, "bandit_threat", 0),
          get_int(record(manor), "defense_score", 0),
          get_int(record(market), "silver_wen", 0),
          tickets_with_status(record(pawn), "open"),
          history != nullptr && history->is_array() ? static_cast<int64_t>(history->size()) : int64_t{0}};
}

}  // namespace

// Must be kept in step with the switch in metric_values. It covers the metrics only: trace_entry
// also takes the day and shichen from the state.
const std::vector<std::string_view>& FateLedger::metric_reads() {
  // The six members metric_values takes.
  static const std::vector<std::string_view> reads = {"household_health", "npc_affections", "threat",
                                                      "market",           "manor",          "pawn"};
  return reads;
}

// The record has the shape trace_entry expects as `before`: take it ahead of a change, then pass
// it along with the changed state.
Value FateLedger::metrics_snapshot(const Value& state) {
  const std::array<int64_t, 9> values = metric_values(state);
  const auto& labels = METRIC_LABELS();
  Value m = Value::object();
  reserve_members(m, labels.size());
  for (size_t i = 0; i < labels.size(); ++i) add_member(m, labels[i].first, values[i]);
  return m;
}

// Compares an earlier snapshot with the state as it stands now, so it must run after the change is
// applied. Returns null when either record is empty or not an object, or when no metric moved;
// callers must test for that before storing the result. Silver going from 500 to 380 is recorded
// as before 500, after 380, delta -120.
Value FateLedger::trace_entry(const Value& state, const Value& before, const Value& source) {
  if (!before.is_object() || before.empty() || !source.is_object() || source.empty()) return nullptr;
  const std::array<int64_t, 9> now = metric_values(state);
  Value changes = Value::array();
  const auto& labels = METRIC_LABELS();
  for (size_t i = 0; i < labels.size(); ++i) {
    const auto& [metric, label] = labels[i];
    // A metric missing from `before` counts as 0, so a partial snapshot reports its whole present
    // value as a change.
    const int64_t b = get_int(before, metric, 0);
    const int64_t a = now[i];
    if (a == b) continue;
    // Key by key: a braced list copies each pair it is given.
    Value change = Value::object();
    reserve_members(change, 5);
    add_member(change, "metric", metric);
    // The relation metric has an empty label in the table, so its text is looked up here by metric
    // name.
    add_member(change, "label", label.empty() ? PlayerFacingNames::safe_label(metric) : label);
    add_member(change, "before", b);
    add_member(change, "after", a);
    add_member(change, "delta", a - b);
    changes.push_back(std::move(change));
  }
  if (changes.empty()) return nullptr;
  Value entry = Value::object();
  reserve_members(entry, 7);
  entry["day"] = TimeProgressionSystem::absolute_day_from_state(state);
  entry["shichen"] = TimeProgressionSystem::shichen_from_state(state);
  entry["source_type"] = get_string(source, "source_type", DEFAULT_SOURCE_TYPE);
  entry["source_id"] = get_string(source, "source_id");
  entry["title"] = get_string(source, "title", DEFAULT_TRACE_TITLE);
  entry["body"] = get_string(source, "body");
  entry["changes"] = std::move(changes);
  return entry;
}

// Describes the state at the moment of the call, so it should be asked while the triggering values
// still stand. Each branch returns a title and a body, and an unknown ending gets the general
// text.
Value FateLedger::trigger_evidence(const Value& state, const std::string& ending_id) {
  const Value m = metrics_snapshot(state);
  auto metric = [&m](const char* key) { return get_int(m, key, 0); };
  if (ending_id == "starved_house") {
    // The state holds only the present health, so the drop itself comes from the last settlement:
    // one recorded as 12 to 0 prints 12→0. Without those numbers both sides show the present
    // health.
    const Value& last = section(state, "last_health_settlement");
    const int64_t health = metric("household_health");
    // The default covers a missing cause; the empty check below covers one that is present but
    // blank.
    const std::string cause = get_string(last, "cause", STARVED_CAUSE);
    return Value{
        {"title", STARVED_TITLE},
        {"body", fmt(STARVED_BODY, cause.empty() ? std::string(STARVED_CAUSE) : cause,
                     get_int(last, "health_before", health), get_int(last, "health_after", health))}};
  }
  if (ending_id == "family_scattered") {
    // The same id under which metric_values reads the relation, so the name and the number belong
    // to one person.
    const std::string wife = PlayerFacingNames::person_name("vuz");
    return Value{{"title", fmt(SCATTERED_TITLE, wife)},
                 {"body", fmt(SCATTERED_BODY, wife, metric("qingyi_relation"))}};
  }
  if (ending_id == "debt_sold_manor") {
    return Value{{"title", DEBT_TITLE},
                 {"body", fmt(DEBT_BODY, metric("liu_pressure"), metric("forfeited_ticket_count"),
                              metric("silver_wen"))}};
  }
  if (ending_id == "grain_market_case") {
    return Value{{"title", CASE_TITLE}, {"body", fmt(CASE_BODY, metric("official_attention"))}};
  }
  if (ending_id == "black_wind_burned_manor") {
    // The score a breach names is the one the raid was fought with (its last
    // wave's): the manor's own score is moved only by two household choices.
    const Value& raid = dict_ref(section(state, "manor"), "night_raid");
    // Any outcome but a breach, including no recorded raid, gives the pressure warning instead of
    // claiming the walls fell.
    if (get_string(raid, "outcome") != "breach")
      return Value{{"title", BANDITS_TITLE}, {"body", fmt(BANDITS_BODY, metric("bandit_threat"))}};
    // The manor's score remains only when no waves were recorded. With a manor score of 40 and
    // waves at 35 and then 28, the text says 28.
    int64_t score = metric("defense_score");
    const Value& waves = array_ref(raid, "wave_history");
    if (!waves.empty()) score = get_int(waves.back(), "defense_score", score);
    return Value{{"title", RAID_TITLE}, {"body", fmt(RAID_BODY, score, metric("bandit_threat"))}};
  }
  return Value{{"title", OTHER_TITLE}, {"body", OTHER_BODY}};
}

// Walks the ledger from its end, so the latest appended entries come first, and keeps only the
// changes relevant to the ending. The ledger itself is left untouched.
Value FateLedger::recent_trace(const Value& ledger, const std::string& ending_id) {
  Value out = Value::array();
  const std::vector<std::string> relevant = relevant_metrics(ending_id);
  if (relevant.empty() || !ledger.is_array()) return out;
  for (auto it = ledger.rbegin(); it != ledger.rend(); ++it) {
    if (!it->is_object()) continue;
    Value kept = Value::array();
    for (const Value& change : array_ref(*it, "changes")) {
      const std::string metric = get_string(change, "metric");
      for (const auto& r : relevant) {
        if (r == metric) kept.push_back(change);
      }
    }
    // Entries with nothing relevant are passed over before the limit is checked, so they do not
    // use up places in the result.
    if (kept.empty()) continue;
    // Rebuilt with three fields only; the shichen, source and body of the stored entry are left
    // out.
    out.push_back(Value{{"day", get_int(*it, "day", 1)},
                        {"title", get_string(*it, "title", DEFAULT_TRACE_TITLE)},
                        {"changes", std::move(kept)}});
    if (static_cast<int64_t>(out.size()) >= RECENT_TRACE_LIMIT) break;
  }
  return out;
}

}  // namespace tv
