/*
 * Assembles the role book's cards and headings from a snapshot. Known people come from the
 * character overview, or from a built-in table when that is empty; roster members follow unless a
 * card already carries their name. Portraits, voices and the family scope go by id, but squad
 * membership and duplicates go by display name. Cards are sorted into family, companion and
 * network lists and, apart from story-locked ones, into a joint list that supplies the head
 * counts. Affection is one number read through several scales whose bands differ.
 */
#include "ui/view_models/roster/RoleBookViewModel.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

// ============================================================================
// Fixed tables
// ============================================================================

// `person` is the character's id: the key of its affection and of its name in
// the character catalogue (the village's people are their own names).
struct FixedCharacter {
  const char* person;
  const char* relation;
  // Starting value, used when the snapshot has no affection for this person.
  int64_t affection;
  const char* scope;
  const char* portrait;
  const char* desc;
};
// These two ids select the fixed voice, the forced family scope and, for the child, the hunger
// rules. They must equal the ids in the snapshot's records, or those special cases silently stop
// applying.
constexpr const char* WIFE = "vuz";
constexpr const char* CHILD = "doz";
// Serves two purposes: the whole list stands in for missing relationship records, in this card
// order, and its portraits replace a record's avatar in the body picture of these people.
constexpr FixedCharacter FIXED[] = {
    {WIFE, "发妻", 5, "family", "GuQingYi_Half.png",
     "落难随行的冷清发妻，眸子里尽是看不透的戒备与暗中审视。"},
    {CHILD, "幺妹", -10, "family", "ShenYaya_Half.png",
     "乖巧省心的幺妹，饿极了也默默忍着，正怯弱地拽着你的衣角。"},
    {"王老汉", "村野老农", -30, "network", "WangLaoHan_Half.png",
     "面朝黄土背朝天的荒野老农，对你的败家子往事仍是避之不及。"},
    {"李婶", "碎嘴村妇", -20, "network", "LiShen_Half.png",
     "村头巷尾消息最灵通的妇人，总是冷言冷语，说你折腾红薯是白费心机。"},
    {"赵管家", "地主爪牙", -35, "network", "ZhaoGuanJia_Half.png",
     "财主家的阴冷忠犬，无时无刻不在阴鸷地盯着你起伏的声势。"},
};

// Ties a roster member to the unlock flag that admits them. A member without a row has no gate and
// shows as a full companion at once.
struct Companion {
  const char* member_id;
  const char* unlock_id;
  const char* hint;
};
constexpr Companion COMPANIONS[] = {
    {"tie_niu", "role_tieniu", "推进至以工代赈事件后结识"},
    {"lei_heng", "role_leiheng", "推进至黑风山探子事件后结识"},
    {"niu_mancang", "role_niu_mancang", "推进至以工代赈后加入劳力"},
    {"shen_ruoyi", "role_shen_ruoyi", "推进至茶馆翻名册后结识"},
    {"bai_susu", "role_bai_susu", "推进至首次备战夜防后随队救治"},
    {"su_wan", "role_suwan", "推进至招入第一名专才后入庄掌账"},
};

// Takes two names, the wife's and then the child's; FAMILY_HINT takes one. The placeholders must
// keep matching the arguments given in category_overview.
constexpr const char* FAMILY_BODY = "家人是荒年第一条命脉。先让%s与%s安心，后续人物支线才会更稳。";
constexpr const char* FAMILY_HINT = "下一步：照看家中粮水，提升%s关系。";

const Companion* companion_of(const std::string& id) {
  for (const Companion& c : COMPANIONS)
    if (id == c.member_id) return &c;
  return nullptr;
}

std::string portrait_of(const std::string& file) {
  return std::string(RoleBookViewModel::PORTRAIT_DIR) + file;
}

std::string body_avatar_for(const std::string& person, const std::string& avatar) {
  for (const FixedCharacter& c : FIXED)
    if (person == c.person) return portrait_of(c.portrait);
  return avatar;
}

std::string representative_voice(const std::string& person) {
  if (person == WIFE) return "assets/audio/voice/ch1_act01_wake_house_p03_guqingyi.mp3";
  if (person == CHILD) return "assets/audio/voice/ch1_act01_wake_house_p02_yaya.mp3";
  return {};
}

std::string scope_label(const std::string& scope) {
  if (scope == "family") return "家人";
  if (scope == "companion") return "同伴";
  return "人脉";
}

// The cuts follow relationship_tag, so 友好 and 挚友 are positive, 信任 and 怀疑 warning, and 敌对 danger.
// Changing one scale means changing the other.
std::string tag_status(int64_t a) {
  if (a >= 25) return "positive";
  if (a >= -24) return "warning";
  return "danger";
}

// A weak child hides the affection text: hunger 18 gives "状态：虚弱｜18/100" whatever the affection.
// Positive values get an explicit plus; zero and negatives are printed as they are. opinion_icon
// searches this text for 戒备, 亲近 and 信赖, so rewording a band also changes its icon.
std::string relation_status(const std::string& person, int64_t a, int64_t hunger) {
  if (person == CHILD && hunger < 20) return fmt("状态：虚弱｜%d/100", hunger);
  if (a <= -25) return fmt("好感：%d/100｜戒备", a);
  if (a <= 0) return fmt("好感：%d/100｜观望", a);
  if (a < 30) return fmt("好感：+%d/100｜松动", a);
  if (a < 70) return fmt("好感：+%d/100｜亲近", a);
  return fmt("好感：+%d/100｜信赖", a);
}

struct Stage {
  const char* next;
  const char* condition;
  bool completed;
};
// Describes the step above the current value: 24 still aims for 友好 at 25, while 25 already aims
// for 挚友 at 60. From 60 on the stage is completed, which lets next_need_text move on to the later
// conditions.
Stage next_stage(int64_t a) {
  // This scale counts -25 in its second band, unlike the tag scale.
  if (a < -25) return {"怀疑", "把关系从敌对缓到怀疑", false};
  if (a < 0) return {"信任", "把关系从怀疑缓到信任", false};
  if (a < 25) return {"友好", "好感达到 25/100", false};
  if (a < 60) return {"挚友", "好感达到 60/100", false};
  return {"已达当前最高羁绊", "人物志已达当前最高阶段", true};
}

// Judged from the wording and not from the number, so a roster record's own status text works too.
// Wording without one of the three searched words, such as 虚弱, keeps the default icon.
std::string opinion_icon(const std::string& status) {
  const char* file = "common4_020.png";
  if (status.find("信赖") != std::string::npos || status.find("亲近") != std::string::npos)
    file = "common4_019.png";
  else if (status.find("戒备") != std::string::npos)
    file = "common4_021.png";
  return std::string(RoleBookViewModel::TAG_ASSET_DIR) + file;
}

bool in_list(const Value& list, const std::string& name) {
  for (const Value& v : list)
    if (v.is_string() && v.get<std::string>() == name) return true;
  return false;
}

// Membership is matched on the exact display name, since the squad lists hold names. The order of
// the three lists is also the initialisation order used in build_role_book_view.
struct Squad {
  Value active, eligible, locked;
  bool in_squad(const std::string& n) const { return in_list(active, n); }
  bool can_accompany(const std::string& n) const { return in_squad(n) || in_list(eligible, n); }
  // The strongest state is tested first, so someone active is never called merely eligible.
  // Without with_locked a locked person reads 暂不可同行; the condition line uses that form, the card's
  // label the finer one.
  std::string label(const std::string& n, bool with_locked) const {
    if (in_squad(n)) return "同行中";
    if (can_accompany(n)) return "可同行";
    if (with_locked && in_list(locked, n)) return "待扩队";
    return "暂不可同行";
  }
};

Value condition(const std::string& text, bool completed) {
  return Value{{"text", text}, {"completed", completed}};
}

// Returns the first open condition, so the order in which conditions are listed is their priority.
std::string next_need_text(const Value& conditions) {
  for (const Value& c : conditions) {
    if (R::flag(c, "completed")) continue;
    const std::string text = R::text(c, "text");
    return text.empty() ? std::string("等待人物事件") : text;
  }
  return "人物志已记录当前阶段";
}

// An override field of the record wins when present.
void put(Value& entry, const Value& record, const char* key, Value fallback) {
  entry[key] = has(record, key) ? record[key] : std::move(fallback);
}

// ============================================================================
// Entries
// ============================================================================

// A record names its person by `id` (the character overview's records); one
// without an id is known by its name.
Value relationship_entry(const Value& record, const Squad& squad) {
  const std::string name = R::text(record, "name");
  const std::string person = R::text(record, "id", name);
  const int64_t a = R::whole(record, "affection");
  // The default of 99 keeps a record without hunger out of the weak state, which begins below 20.
  const int64_t hunger = R::whole(record, "hunger", 99);
  std::string scope = R::text(record, "scope", "network");
  // Family scope is forced for these two whatever the record says, since the scope decides which
  // tab the card lands in.
  if (person == WIFE || person == CHILD) scope = "family";
  const bool roster_member = R::flag(record, "roster_member");
  const std::string tag = RoleBookViewModel::relationship_tag(a);
  // Roster members keep the status text of their record; for others it is derived from affection
  // and hunger.
  const std::string status = roster_member ? R::text(record, "status") : relation_status(person, a, hunger);
  const bool in_squad = squad.in_squad(name);
  const bool can = squad.can_accompany(name);
  const Stage stage = next_stage(a);
  std::string effect;
  if (a >= 60)
    effect = "人物志已记录最高阶段，后续随主线事件更新。";
  else if (in_squad)
    effect = fmt("%s正在同行队伍中，会继续参与远行与家庭剧情回应。", name);
  else if (can)
    effect = fmt("%s会继续参与家庭与同行相关剧情回应。", name);
  else
    effect = "关系提升后，会在闲话与剧情回应中减少戒备。";
  // Order decides the next need. At affection 30 the stage condition is open and is shown; at 65
  // the first two are met, so a person who cannot travel gets the squad label as the need. The
  // second entry cannot surface itself, because a completed stage already implies a positive
  // affection.
  Value conditions = Value::array({condition(stage.condition, stage.completed),
                                   condition(fmt("推进与%s相关的主线或茶馆事件", name), a > 0),
                                   condition(squad.label(name, false), can)});

  Value e = Value::object();
  e["name"] = name;
  e["relation"] = R::text(record, "relation");
  e["status"] = status;
  e["affection"] = a;
  e["affection_text"] = a > 0 ? fmt("+%d", a) : fmt("%d", a);
  put(e, record, "affection_value_text", fmt("%d/100", a));
  e["hearts"] = RoleBookViewModel::heart_string(a);
  put(e, record, "tag", tag);
  e["tag_status"] = tag_status(a);
  // Uses the computed tag and not an overriding `tag` from the record, so the picture stays tied
  // to the affection.
  e["tag_asset"] = RoleBookViewModel::tag_asset_for(tag);
  e["avatar"] = R::text(record, "avatar");
  e["body_avatar"] = body_avatar_for(person, R::text(record, "avatar"));
  e["representative_voice"] = representative_voice(person);
  e["desc"] = R::text(record, "desc");
  e["scope"] = scope;
  e["scope_label"] = scope_label(scope);
  e["is_in_squad"] = in_squad;
  e["can_accompany"] = can;
  e["accompany_label"] = squad.label(name, true);
  e["opinion_icon"] = opinion_icon(status);
  put(e, record, "relationship_label", tag);
  put(e, record, "short_status", person == CHILD && hunger < 20 ? std::string("虚弱") : tag);
  put(e, record, "next_stage", stage.next);
  put(e, record, "next_stage_effect", effect);
  e["unlock_conditions"] = conditions;
  put(e, record, "next_need_text", next_need_text(conditions));
  put(e, record, "member_id", "");
  e["roster_member"] = roster_member;
  put(e, record, "current_job", "");
  put(e, record, "current_job_text", "");
  put(e, record, "current_job_effect_text", "");
  put(e, record, "contract_text", "");
  e["job_actions"] = R::list(record, "job_actions");
  return e;
}

// Card for a roster member whose unlock flag is not set. The hint fills the description, the next
// effect, the next need and the sole condition. The member's real contract, job and actions are
// not passed on.
Value locked_entry(const Value& m, const std::string& name, const std::string& profession, const char* hint) {
  static const char* LOCKED = "待结识";
  Value e = Value::object();
  e["name"] = name;
  e["member_id"] = R::text(m, "id");
  e["relation"] = fmt("%s · 待结识", profession);
  e["affection"] = R::whole(m, "loyalty", 55);
  e["avatar"] = R::text(m, "portrait");
  e["desc"] = hint;
  e["next_stage_effect"] = hint;
  e["next_need_text"] = hint;
  e["unlock_conditions"] = Value::array({condition(hint, false)});
  for (const char* key : {"affection_value_text", "accompany_label", "relationship_label", "short_status",
                          "status", "tag", "current_job_text", "contract_text"})
    e[key] = LOCKED;
  e["scope"] = "companion";
  e["scope_label"] = "同伴";
  e["story_locked"] = true;
  e["is_in_squad"] = false;
  e["can_accompany"] = false;
  e["next_stage"] = "推进主线剧情";
  e["roster_member"] = true;
  e["current_job"] = "locked";
  e["job_actions"] = Value::array();
  return e;
}

Value companion_entry(const Value& m, const std::string& name, const std::string& profession,
                      const Squad& squad) {
  // Loyalty takes the place of affection on companion cards, on a 0 to 100 scale: a missing value
  // counts as 55 and 130 is cut to 100. The relationship scales are not applied to it.
  const int64_t loyalty = std::clamp<int64_t>(R::whole(m, "loyalty", 55), 0, 100);
  const std::string contract = R::text(m, "contract_text", "待议约");
  const std::string assignment = R::text(m, "assignment_text", "待命");
  const std::string cost = R::text(m, "daily_cost_text", "薪粮另记");
  Value e = Value::object();
  e["name"] = name;
  e["member_id"] = R::text(m, "id");
  e["representative_voice"] = representative_voice(R::text(m, "id"));
  e["relation"] = fmt("%s · %s", profession, R::text(m, "contract_text", "庄中人手"));
  e["affection"] = loyalty;
  e["affection_value_text"] = fmt("忠诚 %d/100", loyalty);
  e["avatar"] = R::text(m, "portrait");
  e["desc"] = fmt("%s。%s；%s。日常成本：%s。", R::text(m, "origin", "庄中投奔"),
                  R::text(m, "trait", "能帮庄里分担一份活"), R::text(m, "flaw", "也有自己的顾虑"), cost);
  e["scope"] = "companion";
  e["scope_label"] = "同伴";
  e["is_in_squad"] = squad.in_squad(name);
  e["can_accompany"] = squad.can_accompany(name);
  e["accompany_label"] = squad.label(name, true);
  e["relationship_label"] = "庄中人手";
  e["tag"] = "庄中人手";
  e["short_status"] = assignment;
  e["status"] = fmt("岗位：%s｜%s", assignment, cost);
  e["next_stage"] = "岗位经营";
  e["next_stage_effect"] = "换岗会影响农田、工坊、账房或巡防收益。";
  // The need line reports the current post and contract instead of an open condition; the two
  // conditions below are standing rules marked as met.
  e["next_need_text"] = fmt("当前岗位：%s｜%s", assignment, contract);
  e["unlock_conditions"] = Value::array(
      {condition("薪饷和口粮按日落账", true), condition("一人一岗，远征与守夜时不可重复差遣", true)});
  e["roster_member"] = true;
  e["current_job"] = R::text(m, "assignment", "reserve");
  e["current_job_text"] = assignment;
  e["current_job_effect_text"] = R::text(m, "assignment_effect_text");
  e["contract_text"] = contract;
  e["job_actions"] = R::list(m, "job_actions");
  return e;
}

// Rebuilds relationship records in the shape relationship_entry reads, so both sources share one
// path. An affection stored in the snapshot wins over the table's starting value.
Value fallback_relationships(const Value& snapshot) {
  const Value& affections = R::section(snapshot, "npc_affections");
  Value out = Value::array();
  for (const FixedCharacter& c : FIXED) {
    Value record{{"id", c.person},         {"name", PlayerFacingNames::person_name(c.person)},
                 {"relation", c.relation}, {"affection", R::whole(affections, c.person, c.affection)},
                 {"scope", c.scope},       {"avatar", portrait_of(c.portrait)},
                 {"desc", c.desc}};
    // `child_satiety` is preferred over `child_hunger`. With neither, 18 is used, which lies below
    // 20, so the child is shown as weak. The string conversion makes this a comparison of text and
    // not of pointers.
    if (std::string(c.person) == CHILD)
      record["hunger"] = has(snapshot, "child_satiety") ? R::whole(snapshot, "child_satiety")
                                                        : R::whole(snapshot, "child_hunger", 18);
    out.push_back(std::move(record));
  }
  return out;
}

bool listed(const Value& entries, const std::string& name) {
  for (const Value& e : entries)
    if (R::text(e, "name") == name) return true;
  return false;
}

// count is the size of this category, while can_accompany is the total over the joint list; it is
// printed in the companion text alone.
Value category_overview(const std::string& scope, int64_t count, int64_t can_accompany) {
  std::string body, hint;
  if (scope == "family") {
    const std::string wife = PlayerFacingNames::person_name(WIFE);
    body = fmt(FAMILY_BODY, wife, PlayerFacingNames::person_name(CHILD));
    hint = fmt(FAMILY_HINT, wife);
  } else if (scope == "companion") {
    body = fmt("同伴会随远行和营建逐步加入。当前可同行 %d 人，编队前先确认体力与关系。", can_accompany);
    hint = "下一步：完成招工或救助事件，解锁更多可同行人物。";
  } else {
    body = "人脉记录村里对沈家的态度。闲话未平时，先用实绩换口风。";
    hint = "下一步：去茶馆听风声，或处理村务改变评价。";
  }
  // An empty category gets this hint in place of its own advice; the body text is kept.
  if (count == 0) hint = "尚未结识本类人物，继续推进主线与村务。";
  return Value{{"title", "本类人物关系概览"},
               {"body", body},
               {"hint", hint},
               {"count_text", fmt("已记录 %d 人", count)}};
}

}  // namespace

// ============================================================================
// Scales
// ============================================================================

std::string RoleBookViewModel::relationship_tag(int64_t a) {
  // Tested from the top down, so a line needs just its lower bound: 24 is 信任, -1 is 怀疑, -25 is 敌对.
  // tag_asset_for compares these exact words.
  if (a >= 60) return "挚友";
  if (a >= 25) return "友好";
  if (a >= 0) return "信任";
  if (a >= -24) return "怀疑";
  return "敌对";
}

std::string RoleBookViewModel::heart_string(int64_t a) {
  // floor((A + 50) / 25), negatives rounding down too.
  const int64_t shifted = a + 50;
  // Affection -10 gives 40/25, one heart; 25 gives three; 75 and above give five. At -60 the
  // shifted value is -10, which rounds to -1 and is clamped to no hearts.
  const int64_t filled = std::clamp<int64_t>(shifted >= 0 ? shifted / 25 : -((-shifted + 24) / 25), 0, 5);
  std::string out;
  for (int64_t i = 0; i < 5; ++i) out += i < filled ? "♥" : "♡";
  return out;
}

std::string RoleBookViewModel::tag_asset_for(const std::string& raw) {
  std::string tag = raw;
  // Accepts both the bare tag and the labelled form. The prefix is cut by its length in bytes, the
  // unit substr counts in, and not by its number of characters.
  if (starts_with(tag, "当前关系：")) tag = tag.substr(std::string("当前关系：").size());
  const char* file = "common4_019.png";
  if (tag == "挚友") file = "common4_018.png";
  if (tag == "友好") file = "common4_020.png";
  if (tag == "怀疑") file = "common4_021.png";
  if (tag == "敌对") file = "common4_022.png";
  return std::string(TAG_ASSET_DIR) + file;
}

std::string RoleBookViewModel::header_text(const Value& snapshot, const std::string& suffix,
                                           int64_t fallback_day) {
  const Value& clock = R::section(snapshot, "clock_overview");
  // In month mode the clock's heading is passed over in favour of the calendar's date; the day
  // number is the last resort when both are empty.
  std::string date = (!clock.empty() && !R::flag(clock, "month_mode")) ? R::text(clock, "header_text") : "";
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  if (date.empty()) date = fmt("第%d日", fallback_day);
  return suffix.empty() ? date : date + " · " + suffix;
}

// ============================================================================
// The whole view
// ============================================================================

Value RoleBookViewModel::build_role_book_view(const Value& snapshot) {
  const Value& characters = R::section(snapshot, "character_overview");
  Value records = R::list(characters, "relationships");
  if (records.empty()) records = fallback_relationships(snapshot);
  const Value& squad_overview = R::section(snapshot, "squad_overview");
  const Squad squad{R::list(squad_overview, "active_member_names"),
                    R::list(squad_overview, "eligible_member_names"),
                    R::list(squad_overview, "locked_member_names")};
  const Value& roster = R::section(snapshot, "roster_overview");
  const Value& unlocks = R::section(snapshot, "unlocks");

  Value people = Value::array();
  for (const Value& record : records) {
    if (record.is_object()) people.push_back(relationship_entry(record, squad));
  }

  // Roster people after them: one already listed by name is that person (the
  // wife, who travels with the squad), not a second card; a story-locked one
  // waits in the companion tab alone.
  Value roster_relations = Value::array(), roster_companions = Value::array();
  // Owned members are read first, so an unlocked member found in both lists is shown from the
  // owned record.
  for (const char* key : {"owned_members", "discoverable_members"}) {
    for (const Value& m : R::list(roster, key)) {
      if (!m.is_object()) continue;
      const std::string id = R::text(m, "id");
      const std::string name = R::text(m, "name");
      std::string profession = R::text(m, "profession");
      // Incomplete records are dropped. A name equal to the id is a raw key and not something to
      // show a player.
      if (id.empty() || name.empty() || profession.empty() || name == id) continue;
      // A profession written as a raw key is never shown as one.
      if (!contains_cjk(profession)) profession = PlayerFacingNames::safe_label(profession, "庄中人手");
      if (listed(people, name) || listed(roster_relations, name)) continue;
      const Companion* c = companion_of(id);
      // Skipping the joint list also keeps a locked member out of the acquainted and travelling
      // counts.
      if (c != nullptr && !R::flag(unlocks, c->unlock_id)) {
        roster_companions.push_back(locked_entry(m, name, profession, c->hint));
        continue;
      }
      Value entry = companion_entry(m, name, profession, squad);
      // Copied here and moved on the next line; moving first would leave nothing to copy.
      roster_companions.push_back(entry);
      roster_relations.push_back(std::move(entry));
    }
  }

  Value relations = Value::array(), family = Value::array(), companion = Value::array(),
        network = Value::array();
  for (Value& entry : people) {
    const std::string scope = get_string(entry, "scope");
    // A scope that is neither family nor companion lands in network, matching scope_label. The
    // chosen tab gets its copy before the entry is moved into the joint list.
    Value& list = scope == "family" ? family : scope == "companion" ? companion : network;
    list.push_back(entry);
    relations.push_back(std::move(entry));
  }
  for (Value& entry : roster_relations) relations.push_back(std::move(entry));
  for (Value& entry : roster_companions) companion.push_back(std::move(entry));

  // Counting over the joint list avoids counting a person twice, since the tab lists hold copies
  // of the same cards.
  int64_t in_squad = 0, can = 0;
  for (const Value& e : relations) {
    in_squad += R::flag(e, "is_in_squad") ? 1 : 0;
    can += R::flag(e, "can_accompany") ? 1 : 0;
  }
  // The player's own prestige is preferred over the snapshot's general one, and a negative value
  // is shown as 0. The caption changes above 50, so 50 itself still reads 默默无闻.
  const Value& player = R::section(characters, "player");
  const int64_t prestige = std::max<int64_t>(
      0, has(player, "prestige") ? R::whole(player, "prestige") : R::whole(snapshot, "prestige"));

  Value view = Value::object();
  view["top_status"] = Value{{"day_text", header_text(snapshot, "清晨", R::whole(snapshot, "day", 1))},
                             {"weather_text", R::weather_text(snapshot)},
                             {"chips", Value::array({Value{{"icon_text", "名"},
                                                           {"title", "村庄名望"},
                                                           {"value", fmt("%d", prestige)},
                                                           {"sub", prestige > 50 ? "名声初显" : "默默无闻"},
                                                           {"status", "positive"}}})}};
  view["character_summary"] =
      fmt("已结识 %d人 · 同行中 %d人 · 可同行 %d人", static_cast<int64_t>(relations.size()), in_squad, can);
  view["category_overviews"] =
      Value{{"family", category_overview("family", static_cast<int64_t>(family.size()), can)},
            {"companion", category_overview("companion", static_cast<int64_t>(companion.size()), can)},
            {"network", category_overview("network", static_cast<int64_t>(network.size()), can)}};
  // The moves come last because the summaries above read their sizes from these same lists.
  view["relations"] = std::move(relations);
  view["family"] = std::move(family);
  view["companion"] = std::move(companion);
  view["network"] = std::move(network);
  return view;
}

}  // namespace tv
