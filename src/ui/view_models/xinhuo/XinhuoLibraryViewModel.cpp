/*
 * Flattens the overview's item lists into tagged entry records and derives the cards, keys and
 * detail text from those tags. entries() stamps an entry_type on a copy of each record, and the
 * key, cost, effect and detail code branches on it, so records should come from there; key_of and
 * detail read an untagged one as paid. A key from key_of survives a rebuild: pick_selection checks
 * it against the new list, find_entry turns it into a pointer, and detail takes that pointer, null
 * included. No state is kept between calls.
 */
#include "ui/view_models/xinhuo/XinhuoLibraryViewModel.h"

// Sections: entries and selection · card lines · detail · status bar.

#include <vector>

#include "engine/core/Text.h"

namespace tv {
namespace {

using VM = XinhuoLibraryViewModel;

// True only for a whole, positive number of taels at 1000 wen each: 2000 passes and is shown as 2
// taels, while 1500 and 0 fail and are shown in wen alone.
bool has_silver_taels(int64_t wen) { return wen >= 1000 && wen % 1000 == 0; }

// An empty value gives an empty line, which join_lines drops, so a label never stands without its
// text. The pattern must take exactly one %s.
std::string line_or_empty(const char* pattern, const std::string& value) {
  return value.empty() ? std::string() : fmt(pattern, value);
}

// The effect a card and a detail name: the current strength, else the plain effect.
std::string effect_of(const Value& entry) {
  const std::string current = get_string(entry, "current_effect");
  return current.empty() ? get_string(entry, "effect") : current;
}

// Tags a copy, so the overview stays as it was. A list that is no array adds nothing, and members
// that are no objects are skipped because they could not carry the tag.
void append_entries(Value& out, const Value& list, const char* type) {
  if (!list.is_array()) return;
  for (const Value& record : list) {
    if (!record.is_object()) continue;
    Value entry = record;
    entry["entry_type"] = type;
    out.push_back(std::move(entry));
  }
}

std::string join_lines(const std::vector<std::string>& lines) {
  // Empty lines go before the join, so absent facts leave no blank rows: "a", "", "b" becomes two
  // lines.
  std::vector<std::string> kept;
  for (const std::string& l : lines)
    if (!l.empty()) kept.push_back(l);
  return join(kept, "\n");
}

std::string quantity_title(const Value& entry, int64_t quantity) {
  return fmt("%s  ×%d", get_string(entry, "name"), quantity);
}

// The lines a tech entry shares, locked or not, after its first line.
void tech_lines(const Value& entry, bool paid, std::vector<std::string>& lines) {
  lines.push_back(line_or_empty("当前强化：%s", effect_of(entry)));
  lines.push_back(line_or_empty("关联科技：%s", get_string(entry, "related_tech")));
  // This line is pushed without an emptiness check because replica_text has a wording for every
  // status.
  if (paid) lines.push_back(fmt("仿制状态：%s", VM::replica_text(entry)));
  lines.push_back(line_or_empty("继续解锁：%s", get_string(entry, "next_unlock")));
}

}  // namespace

// ============================================================================
// Entries and selection
// ============================================================================

Value XinhuoLibraryViewModel::entries(const Value& overview, std::string_view tab) {
  Value out = Value::array();
  // Any tab name other than TAB_RARE falls through to the tech lists.
  if (tab == TAB_RARE) {
    const Value& rare = dict_ref(overview, "rare_materials");
    // The two exchanges are single records under fixed keys, not lists, so they are tagged here
    // instead of in append_entries. They come before the day's materials.
    for (const auto& [key, type] :
         {std::pair{"silver_exchange", "rare_silver"}, std::pair{"knowledge_exchange", "rare_knowledge"}}) {
      const Value& record = dict_ref(rare, key);
      // An empty record makes no entry; otherwise {} would become a nameless card holding only its
      // type.
      if (!record.is_object() || record.empty()) continue;
      Value entry = record;
      entry["entry_type"] = type;
      out.push_back(std::move(entry));
    }
    append_entries(out, value_ref(rare, "materials"), "rare_material");
    return out;
  }
  // The order of these calls is the order of the entries, and so decides which available one
  // pick_selection finds first.
  append_entries(out, value_ref(overview, "starter_items"), "starter");
  append_entries(out, value_ref(overview, "free_sources"), "free");
  append_entries(out, value_ref(overview, "paid_items"), "paid");
  return out;
}

std::string XinhuoLibraryViewModel::key_of(const Value& entry) {
  // The type prefix keeps equal ids of different lists apart, as in "free:a" and "paid:a".
  std::string type = get_string(entry, "entry_type");
  if (type.empty()) type = "paid";
  return type + ":" + as_string(value_ref(entry, "id"));
}

std::string XinhuoLibraryViewModel::pick_selection(const Value& entries, const std::string& previous) {
  if (!entries.is_array() || entries.empty()) return {};
  // The old key stays even when its entry has since become locked or unavailable; only its absence
  // from the list drops it.
  if (!previous.empty() && find_entry(entries, previous) != nullptr) return previous;
  for (const Value& e : entries)
    if (get_bool(e, "available")) return key_of(e);
  return key_of(entries[0]);
}

// The pointer leads into `entries`, so it holds only while that array lives unchanged. If two
// entries share a key, the first is found.
const Value* XinhuoLibraryViewModel::find_entry(const Value& entries, const std::string& key) {
  if (!entries.is_array()) return nullptr;
  for (const Value& e : entries)
    if (key_of(e) == key) return &e;
  return nullptr;
}

// Only "locked" counts here. Entries that are "blocked" or "insufficient" still show their cost
// and gains.
bool XinhuoLibraryViewModel::is_locked(const Value& entry) { return get_string(entry, "status") == "locked"; }

// A new type starting with "rare_" would take the rare branches of card_cost and detail without
// further change.
bool XinhuoLibraryViewModel::is_rare(const Value& entry) {
  return starts_with(get_string(entry, "entry_type"), "rare_");
}

// ============================================================================
// Card lines
// ============================================================================

std::string XinhuoLibraryViewModel::batch_text(int64_t batch) {
  // Callers pass 1 for an entry without a batch, so it reads as the first condition; 0, negatives
  // and 5 upwards reach the default.
  switch (batch) {
    case 1:
      return "完成第一锅草根糊，薪火系统降临";
    case 2:
      return "完成第一次正式丰收";
    case 3:
      return "完成任一工业科技研究";
    case 4:
      return "取得黑风山情报，或完成炼铁技术";
    default:
      return "推进文明里程碑";
  }
}

std::string XinhuoLibraryViewModel::replica_text(const Value& entry) {
  // A missing or unknown status ends at the last return, the same as "unavailable".
  const std::string status = get_string(entry, "replica_status", "unavailable");
  if (status == "available") return "本章已有本地生产路线";
  if (status == "planned") {
    const std::string note = get_string(entry, "replica_note");
    return note.empty() ? "后续科技线计划，当前尚无本地配方" : note;
  }
  return "现代母件，当前不可仿制";
}

int64_t XinhuoLibraryViewModel::card_cost(const Value& entry) {
  const std::string type = get_string(entry, "entry_type");
  if (type == "free") return 0;
  // The default of 1 matches the one in detail(), so card and detail name the same cost for an
  // exchange without points_cost.
  if (is_rare(entry)) return get_int(entry, "points_cost", 1);
  return get_int(entry, "cost", 0);
}

std::string XinhuoLibraryViewModel::card_effect(const Value& entry) {
  const std::string type = get_string(entry, "entry_type");
  if (type == "rare_silver") {
    // Without silver_wen the exchange counts as 1000 wen, one tael. An amount such as 2500 is not
    // whole taels and is shown in wen only.
    const int64_t wen = get_int(entry, "silver_wen", 1000);
    return has_silver_taels(wen) ? fmt("换 %d 两银子（%d 文）", wen / 1000, wen) : fmt("换 %d 文", wen);
  }
  if (type == "rare_knowledge") return fmt("+%d 知识点", get_int(entry, "knowledge_points", 100));
  if (type == "rare_material") return fmt("×%d 份", get_int(entry, "quantity", 1));
  // The bottle's card shows its dew count, the fact the line is for; the detail reads the whole line.
  const std::string effect = effect_of(entry);
  // find gives the byte where the bar character begins, so the cut before it never splits a
  // character.
  const size_t bar = effect.find("｜");
  return type == "starter" && bar != std::string::npos ? effect.substr(0, bar) : effect;
}

Value XinhuoLibraryViewModel::card(const Value& entry, bool selected) {
  const std::string name = get_string(entry, "name");
  // Decoded to code points so that the glyph is the name's first whole character, not its first
  // byte.
  const std::u32string letters = utf8_decode(name);
  const bool locked = is_locked(entry);
  std::string tone = "other";
  const std::string status = get_string(entry, "status");
  // Later lines override earlier ones: selected beats the status tone, and locked beats both. A
  // locked card that is selected therefore has the tone "locked" while its selected field is still
  // true.
  if (status == "available") tone = "available";
  if (status == "owned" || status == "claimed") tone = "owned";
  if (status == "insufficient" || status == "blocked") tone = "short";
  if (selected) tone = "selected";
  if (locked) tone = "locked";
  return Value{
      {"key", key_of(entry)},
      {"name", name},
      {"icon", get_string(entry, "icon")},
      {"glyph", letters.empty() ? std::string("火") : utf8_encode(letters[0])},
      {"cost", card_cost(entry)},
      {"effect", card_effect(entry)},
      {"status_text", locked ? batch_text(get_int(entry, "batch", 1)) : get_string(entry, "status_text")},
      {"tone", tone},
      {"locked", locked},
      {"selected", selected}};
}

// ============================================================================
// Detail
// ============================================================================

Value XinhuoLibraryViewModel::detail(const Value* entry) {
  // With nothing selected the button stays visible but disabled beside the placeholder text.
  if (entry == nullptr || !entry->is_object())
    return Value{
        {"title", EMPTY_TITLE}, {"body", EMPTY_BODY}, {"action_visible", true}, {"action_enabled", false}};
  const Value& e = *entry;
  const std::string type = get_string(e, "entry_type", "paid");
  const bool locked = is_locked(e);
  const bool available = get_bool(e, "available");
  const std::string status_line = fmt("状态：%s", get_string(e, "status_text"));
  std::vector<std::string> lines;
  std::string title;
  bool action_visible = true;

  if (is_rare(e)) {
    // The default of 0 keeps "×N" out of the title of an exchange that has no quantity.
    const int64_t quantity = get_int(e, "quantity", 0);
    title = quantity <= 0 ? get_string(e, "name") : quantity_title(e, quantity);
    const int64_t cost = get_int(e, "points_cost", 1);
    // A locked rare entry shows its status alone, without cost or gain.
    if (locked) {
      lines.push_back("状态：" + get_string(e, "status_text", "薪火未醒"));
    } else {
      lines.push_back(fmt("兑换消耗：%d 薪火点", cost));
      if (type == "rare_silver") {
        const int64_t wen = get_int(e, "silver_wen", 1000);
        lines.push_back(has_silver_taels(wen) ? fmt("兑换所得：%d 两银子（%d 文）", wen / 1000, wen)
                                              : fmt("兑换所得：%d 文", wen));
        lines.push_back("银钱不设兑换次数限制");
      } else if (type == "rare_knowledge") {
        lines.push_back(fmt("兑换所得：%d 知识点", get_int(e, "knowledge_points", 100)));
        lines.push_back("糟糕，某个关键的现代知识忘了？薪火系统帮你回忆。");
        lines.push_back("可用于薪火天工录科技树解锁");
        lines.push_back("知识点不设兑换次数限制");
      } else {
        lines.push_back(fmt("兑换所得：%d 份，直接存入仓库", get_int(e, "quantity", 1)));
        lines.push_back("每日限购 1 次，次日刷新");
      }
      lines.push_back(status_line);
    }
  } else {
    title = quantity_title(e, get_int(e, "quantity", 1));
    const bool paid = type == "paid";
    // Built ahead because the locked and the unlocked branch both use it.
    const std::string cost_line = fmt("兑换消耗：%d薪火点", get_int(e, "cost", 0));
    if (locked) {
      lines.push_back(fmt("开放条件：%s", batch_text(get_int(e, "batch", 1))));
      if (paid) lines.push_back(cost_line);
      tech_lines(e, paid, lines);
    } else {
      // An unknown type gets the cost line like a paid one, but no replica line, since `paid` is
      // false for it.
      if (type == "free")
        lines.push_back("免费领取");
      else if (type == "starter")
        lines.push_back("系统初始装备");
      else
        lines.push_back(cost_line);
      tech_lines(e, paid, lines);
      lines.push_back(status_line);
      // An unlocked starter item has no button, as there is nothing to claim; a locked one keeps a
      // disabled button.
      action_visible = type != "starter";
    }
  }
  // An "available" flag alone does not enable the button: a locked entry or an unlocked starter
  // item stays disabled whatever its record says.
  return Value{{"title", title},
               {"body", join_lines(lines)},
               {"action_visible", action_visible},
               {"action_enabled", !locked && available && action_visible}};
}

// ============================================================================
// Status bar
// ============================================================================

Value XinhuoLibraryViewModel::status(const Value& overview) {
  // Without practice data the line reads 0/3.
  const Value& practice = dict_ref(overview, "daily_practice");
  return Value{{"points_text", fmt("当前薪火：%d", get_int(overview, "points", 0))},
               {"practice_text", fmt("今日文明实践：%d/%d", get_int(practice, "current", 0),
                                     get_int(practice, "required", 3))}};
}

Value XinhuoLibraryViewModel::relief(const Value& overview) {
  const Value& ad = dict_ref(overview, "point_relief_ad");
  std::string label = get_string(ad, "label");
  // Tested after reading, so an empty label gets the default text too.
  if (label.empty()) label = RELIEF_LABEL;
  return Value{
      {"visible", get_bool(ad, "visible")}, {"enabled", get_bool(ad, "available")}, {"text", "▶ " + label}};
}

std::string XinhuoLibraryViewModel::feedback_line(const Value& result) {
  // Trimmed before the test, so a message of spaces alone also becomes AD_FAILED.
  std::string message = trim(get_string(result, "message"));
  if (message.empty()) message = AD_FAILED;
  return SYSTEM_PREFIX + message;
}

}  // namespace tv
