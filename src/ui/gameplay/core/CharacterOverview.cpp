/*
 * Turns a state snapshot and the reputation overview into the display data of the character
 * screen: player, household, manor, relationships and shortcuts. Fixed texts, image paths and
 * fallback values come from the tables at the top, while the changing numbers are read from the
 * two inputs, which are not modified. build() assembles the whole card and calls relationships()
 * and food_security_text() for their parts. A missing number or text falls back to a default, so a
 * sparse snapshot still gives every field.
 */
#include "ui/gameplay/core/CharacterOverview.h"

#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

namespace {

constexpr const char* RES = "res://assets/images/transparent/";

// This id goes into the output; PLAYER below is the separate key used to look up the display name.
constexpr const char* PLAYER_ID = "shen_ling";
constexpr const char* PLAYER = "zu";
constexpr const char* PLAYER_TITLE = "辟荒求存之人 | 归隐凡仙";
constexpr const char* PLAYER_PORTRAIT = "00_npc/3d/ShenLin_Half.png";
constexpr const char* PLAYER_SEAL = "04_prestige/054_seal_6.png";
constexpr const char* PRESTIGE_STAGE_DEFAULT = "败家子";

constexpr const char* MANOR_RANK_DEFAULT = "破屋小院";
constexpr const char* MANOR_DEFENSE_DEFAULT = "篱墙未成";

constexpr const char* WIFE = "vuz";
constexpr const char* CHILD = "doz";
constexpr int64_t WIFE_AFFECTION_DEFAULT = 5;
constexpr int64_t CHILD_AFFECTION_DEFAULT = -10;

// `person` is the character's id: the key of its affection, and the id its
// catalogue name is looked up by (the village's people are their own names).
struct Relation {
  const char* person;
  const char* relation;
  int64_t affection_default;
  const char* avatar;
  const char* desc;
};
// Order matters: build() takes entry 0 as the wife and entry 1 as the child by index. New people
// belong after those two. The affection defaults equal those a new game starts with.
constexpr Relation RELATIONS[] = {
    {WIFE, "发妻", WIFE_AFFECTION_DEFAULT, "00_npc/3d/GuQingYi_Half.png",
     "落难随行的冷清发妻，眸子里尽是看不透的戒备与暗中审视。"},
    {CHILD, "幺妹", CHILD_AFFECTION_DEFAULT, "00_npc/3d/ShenYaya_Half.png",
     "乖巧省心的幺妹，饿极了也默默忍着，正怯弱地拽着你的衣角。"},
    {"王老汉", "村野老农", -30, "00_npc/3d/WangLaoHan_Half.png",
     "面朝黄土背朝天的荒野老农，对你的败家子往事仍是避之不及。"},
    {"李婶", "碎嘴村妇", -20, "00_npc/3d/LiShen_Half.png",
     "村头巷尾消息最灵通的妇人，总是冷言冷语，说你折腾红薯是白费心机。"},
    {"赵管家", "地主爪牙", -35, "00_npc/3d/ZhaoGuanJia_Half.png",
     "财主家的阴冷忠犬，无时无刻不在阴鸷地盯着你起伏的声势。"},
};

struct Shortcut {
  const char* id;
  const char* title;
  const char* desc;
  const char* icon_text;
  const char* target_route;
  const char* asset;
};
constexpr Shortcut SHORTCUTS[] = {
    {"ref_talent", "主角天赋", "天赋效果与成长", "悟", "tech_tree", "11_common/common3_016.png"},
    {"ref_squad", "行伍编队", "家庭成员与安排", "兵", "squad_formation", "11_common/common3_017.png"},
    {"ref_manor", "庄园总览", "庄园数据与升级", "御", "village_build", "11_common/common3_018.png"},
    {"ref_relationships", "关系图谱", "人物关系一览", "缘", "tea_house", "11_common/common3_019.png"},
};

std::string res_path(const char* relative) { return std::string(RES) + relative; }

int64_t affection(const Value& affections, const char* person, int64_t def) {
  return get_int(affections, person, def);
}

// The child's card also carries her hunger (`hunger` >= 0), before the avatar.
Value household_member(const char* id, const Relation& r, const Value& affections,
                       const Value& hunger = nullptr) {
  // `id` is the card's own id, while the name and affection are looked up by `r.person`; the two
  // differ, as in gu_qingyi and vuz.
  Value member = Value{{"id", id},
                       {"name", PlayerFacingNames::person_name(r.person)},
                       {"relation", r.relation},
                       {"affection", affection(affections, r.person, r.affection_default)}};
  // Null means "not the child". A hunger of 0 is a real value and is still written.
  if (!hunger.is_null()) member["hunger"] = hunger;
  member["avatar"] = res_path(r.avatar);
  return member;
}

}  // namespace

std::string CharacterOverview::food_security_text(double grain_sheng, int64_t child_hunger) {
  // Either condition is enough: 5.0 grain with a child at 12 is still starving. The low bound
  // includes 0.5 and the upper one excludes 2.0, so with the child at 20, 1.9 is tight and 2.0 is
  // a surplus.
  if (grain_sheng <= 0.5 || child_hunger < 20) return FOOD_TEXT_STARVING;
  if (grain_sheng < 2.0) return FOOD_TEXT_TIGHT;
  return FOOD_TEXT_SURPLUS;
}

Value CharacterOverview::relationships(const Value& affections, int64_t child_hunger) {
  Value list = Value::array();
  for (const Relation& r : RELATIONS) {
    // Key by key with room for all: a braced list grows as it is built.
    Value entry = Value::object();
    // Six common fields plus `hunger`, which only the child's entry fills.
    reserve_members(entry, 7);
    entry["id"] = r.person;
    entry["name"] = PlayerFacingNames::person_name(r.person);
    entry["relation"] = r.relation;
    entry["affection"] = affection(affections, r.person, r.affection_default);
    entry["avatar"] = res_path(r.avatar);
    entry["desc"] = r.desc;
    // Converted to std::string to compare the text; two `const char*` would compare addresses.
    if (std::string(r.person) == CHILD) entry["hunger"] = child_hunger;
    list.push_back(std::move(entry));
  }
  return list;
}

Value CharacterOverview::build(const Value& snapshot, const Value& reputation_overview) {
  const Value& affections = dict_ref(snapshot, "npc_affections");
  // A missing value reads as 0, the hungriest, and makes the food text say starving.
  const int64_t hunger = get_int(snapshot, "child_hunger", 0);

  Value player = Value::object();
  reserve_members(player, 8);
  player["id"] = PLAYER_ID;
  player["name"] = PlayerFacingNames::person_name(PLAYER);
  player["identity_title"] = PLAYER_TITLE;
  player["portrait_path"] = res_path(PLAYER_PORTRAIT);
  player["seal_path"] = res_path(PLAYER_SEAL);
  player["energy"] = get_int(snapshot, "energy", 0);
  // Prestige and its stage come from the reputation overview, not from the snapshot's own
  // `prestige`.
  player["prestige"] = get_int(reputation_overview, "prestige", 0);
  player["prestige_stage"] = get_string(reputation_overview, "stage", PRESTIGE_STAGE_DEFAULT);

  // Relies on the order of RELATIONS; only the child is given a hunger value.
  Value members = Value::array({household_member("gu_qingyi", RELATIONS[0], affections),
                                household_member("shen_yaya", RELATIONS[1], affections, hunger)});

  Value household = Value::object();
  household["food_security"] = food_security_text(get_float(snapshot, "grain_sheng", 0.0), hunger);
  // Repeats the affection already in the wife's member card, with the same fallback, so both
  // agree.
  household["qingyi_relation"] = affection(affections, WIFE, WIFE_AFFECTION_DEFAULT);
  household["members"] = std::move(members);

  const Value& manor_section = dict_ref(snapshot, "manor");
  Value manor = Value::object();
  manor["rank"] = get_string(manor_section, "rank", MANOR_RANK_DEFAULT);
  manor["defense_state"] = get_string(manor_section, "defense_state", MANOR_DEFENSE_DEFAULT);
  manor["farmland_mu"] = get_int(manor_section, "farmland_mu", 0);
  manor["labor_count"] = get_int(manor_section, "labor_count", 0);

  Value actions = Value::array();
  for (const Shortcut& s : SHORTCUTS) {
    Value action = Value::object();
    reserve_members(action, 6);
    action["id"] = s.id;
    action["title"] = s.title;
    action["desc"] = s.desc;
    action["icon_text"] = s.icon_text;
    action["target_route"] = s.target_route;
    action["asset_path"] = res_path(s.asset);
    actions.push_back(std::move(action));
  }

  Value out = Value::object();
  reserve_members(out, 5);
  // The parts are moved in, so `player`, `household`, `manor` and `actions` must not be read after
  // this.
  out["player"] = std::move(player);
  out["household"] = std::move(household);
  out["manor"] = std::move(manor);
  // Lists all five people, so the wife and child appear here as well as among the household
  // members, under different ids.
  out["relationships"] = relationships(affections, hunger);
  out["actions"] = std::move(actions);
  return out;
}

}  // namespace tv
