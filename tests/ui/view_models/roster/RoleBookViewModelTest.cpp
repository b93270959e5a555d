// The role book's view: the relation scales at their edges, the child's
// hunger, the fallback characters, roster companions and story-locked ones,
// the counts and chips, and a real game whose people are each listed once by
// their catalogue names, the travelling ones marked as such, and given a job.

#include "ui/view_models/roster/RoleBookViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = RoleBookViewModel;

// The parse result is dereferenced at once, so the text has to be valid JSON.
Value J(const char* text) { return *parse_json(text); }

// Has no id, so the view has only the name to go by. Use character() where a test depends on who
// the person is.
Value person(const char* name, int64_t affection) {
  return Value{{"name", name}, {"relation", "村人"}, {"affection", affection}};
}

// A record as the character overview writes it: the id beside the name.
Value character(const char* id, const char* name, int64_t affection) {
  Value record = person(name, affection);
  record["id"] = id;
  return record;
}

// The names come from the packaged character catalogue.
class RoleBookViewModelTest : public ::testing::Test {
 protected:
  // The root is set before the names are reset, so names read afterwards come from the packaged
  // files, whatever an earlier test left behind.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

// Keeps order and duplicates, which the callers rely on.
std::vector<std::string> names_of(const Value& list) {
  std::vector<std::string> out;
  for (const Value& e : list) out.push_back(get_string(e, "name"));
  return out;
}

// Every person in the squad is one card of the view, marked as travelling,
// and no tab lists anyone twice.
void expect_each_traveller_once(const Value& view, const Value& squad_names) {
  // Cards are counted and not just searched for, so a traveller who is missing (0) and one listed
  // both as a character and as a roster member (2) fail alike.
  for (const Value& name : squad_names) {
    SCOPED_TRACE(name.get<std::string>());
    int cards = 0;
    for (const Value& e : view["relations"]) {
      if (e["name"] != name) continue;
      ++cards;
      EXPECT_EQ(e["accompany_label"], "同行中");
      EXPECT_TRUE(get_bool(e, "is_in_squad"));
    }
    EXPECT_EQ(cards, 1);
  }
  for (const char* tab : {"family", "companion", "network"}) {
    // Works on a list of its own, so sorting leaves the view alone. Sorting puts equal names side
    // by side, which is what adjacent_find needs to see them.
    std::vector<std::string> names = names_of(view[tab]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << tab << " lists someone twice";
  }
}

Value view_of(Value relationships, Value extra = Value::object()) {
  Value snapshot = std::move(extra);
  // Set after extra is taken over, so a character_overview inside extra would be replaced. Tests
  // that need other keys in it build their snapshot themselves.
  snapshot["character_overview"] = Value{{"relationships", std::move(relationships)}};
  return VM::build_role_book_view(snapshot);
}

// Each row sits on or beside an edge of a scale. Tag, status word, next stage and hearts are
// separate scales and do not all change at the same number.
TEST_F(RoleBookViewModelTest, RelationScalesAtTheirEdges) {
  struct Row {
    int64_t affection;
    const char* tag;
    const char* tag_file;
    const char* status;
    const char* next;
    const char* first_condition;
    const char* hearts;
  };
  // At -25 the tag is still 敌对, while the next stage is already counted from 怀疑 and the first
  // heart is filled. From -1 to 0 the tag changes but the status word 观望 does not. From 60 to 75
  // the tag stays 挚友, while the status goes from 亲近 to 信赖 and the fifth heart is filled.
  const std::vector<Row> rows = {
      {-26, "敌对", "common4_022.png", "好感：-26/100｜戒备", "怀疑", "把关系从敌对缓到怀疑", "♡♡♡♡♡"},
      {-25, "敌对", "common4_022.png", "好感：-25/100｜戒备", "信任", "把关系从怀疑缓到信任", "♥♡♡♡♡"},
      {-1, "怀疑", "common4_021.png", "好感：-1/100｜观望", "信任", "把关系从怀疑缓到信任", "♥♡♡♡♡"},
      {0, "信任", "common4_019.png", "好感：0/100｜观望", "友好", "好感达到 25/100", "♥♥♡♡♡"},
      {25, "友好", "common4_020.png", "好感：+25/100｜松动", "挚友", "好感达到 60/100", "♥♥♥♡♡"},
      {60, "挚友", "common4_018.png", "好感：+60/100｜亲近", "已达当前最高羁绊", "人物志已达当前最高阶段",
       "♥♥♥♥♡"},
      {75, "挚友", "common4_018.png", "好感：+75/100｜信赖", "已达当前最高羁绊", "人物志已达当前最高阶段",
       "♥♥♥♥♥"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.affection);
    const Value view = view_of(Value::array({person("王老汉", row.affection)}));
    // The snapshot holds one person, who is neither wife nor child, so the card is the first of
    // the network tab.
    const Value& e = view["network"][0];
    EXPECT_EQ(e["tag"], row.tag);
    EXPECT_EQ(e["tag_asset"], std::string(VM::TAG_ASSET_DIR) + row.tag_file);
    EXPECT_EQ(e["status"], row.status);
    EXPECT_EQ(e["next_stage"], row.next);
    EXPECT_EQ(e["unlock_conditions"][0]["text"], row.first_condition);
    // The first condition is about reaching the next stage, so it is met only from 60 on, where no
    // higher stage is left.
    EXPECT_EQ(get_bool(e["unlock_conditions"][0], "completed"), row.affection >= 60);
    EXPECT_EQ(e["hearts"], row.hearts);
    // Only amounts above zero get a plus; zero is written bare.
    EXPECT_EQ(e["affection_text"],
              row.affection > 0 ? "+" + std::to_string(row.affection) : std::to_string(row.affection));
  }
  // The squad lists its members by name while the record also carries an id. She needs both here:
  // the id makes her the wife and the name makes her a traveller.
  const Value top = view_of(Value::array({character("vuz", "青漪", 60)}),
                            Value{{"squad_overview", {{"active_member_names", J(R"(["青漪"])")}}}});
  const Value& vuz = top["family"][0];
  EXPECT_EQ(vuz["next_need_text"], "人物志已记录当前阶段") << "all three conditions are met";
  EXPECT_EQ(vuz["next_stage_effect"], "人物志已记录最高阶段，后续随主线事件更新。");
  EXPECT_EQ(vuz["accompany_label"], "同行中");
  EXPECT_EQ(vuz["scope_label"], "家人") << "the wife is family whatever the record says";
  EXPECT_FALSE(get_string(vuz, "representative_voice").empty());
}

TEST_F(RoleBookViewModelTest, DozWeakensBelowTwentyAndTheFallbackListServesAnEmptySnapshot) {
  Value doz = character("doz", "丫丫", 10);
  // 19 is the last value that counts as weak; the same record is built again with 20 below and
  // shows the ordinary status.
  doz["hunger"] = 19;
  Value other = person("李婶", 10);
  // Far hungrier than the child, yet her status must go on showing affection.
  other["hunger"] = 3;
  Value view = view_of(Value::array({doz, other}));
  EXPECT_EQ(view["family"][0]["status"], "状态：虚弱｜19/100");
  EXPECT_EQ(view["family"][0]["short_status"], "虚弱");
  EXPECT_EQ(view["network"][0]["status"], "好感：+10/100｜松动") << "only the child weakens";
  doz["hunger"] = 20;
  EXPECT_EQ(view_of(Value::array({doz}))["family"][0]["status"], "好感：+10/100｜松动");

  // An empty snapshot has no relationships, so the view brings in its own five characters with
  // their starting affections.
  view = VM::build_role_book_view(Value::object());
  std::vector<std::string> names;
  std::vector<int64_t> affections;
  for (const Value& e : view["relations"]) {
    names.push_back(get_string(e, "name"));
    affections.push_back(get_int(e, "affection"));
  }
  // Names and affections are gathered in the same pass, so equal positions in the two lists belong
  // to the same person.
  EXPECT_EQ(names, (std::vector<std::string>{"青漪", "丫丫", "王老汉", "李婶", "赵管家"}))
      << "the household is named by the character catalogue";
  EXPECT_EQ(affections, (std::vector<int64_t>{5, -10, -30, -20, -35}));
  EXPECT_EQ(view["family"][1]["short_status"], "虚弱") << "the child's fallback hunger is 18";
  EXPECT_EQ(view["category_overviews"]["family"]["body"],
            "家人是荒年第一条命脉。先让青漪与丫丫安心，后续人物支线才会更稳。");
  EXPECT_EQ(view["category_overviews"]["family"]["hint"], "下一步：照看家中粮水，提升青漪关系。");
  // Day, hour and weather have defaults as well, so the top bar is never blank.
  EXPECT_EQ(view["top_status"]["day_text"], "第1日 · 清晨");
  EXPECT_EQ(view["top_status"]["weather_text"], "大旱 / 酷热 42℃");
  EXPECT_EQ(view["category_overviews"]["companion"]["hint"], "尚未结识本类人物，继续推进主线与村务。");
}

TEST_F(RoleBookViewModelTest, RosterPeopleJoinAsCompanionsOrWaitToBeMet) {
  // 雷横 and 铁牛 are both still to be discovered, but only 雷横 has his unlock set, so he joins in full
  // and 铁牛 is shown as waiting. Prestige is given twice with different values, to show which one
  // is used.
  const Value snapshot{
      {"prestige", -4},
      {"unlocks", {{"role_leiheng", true}}},
      {"squad_overview",
       {{"eligible_member_names", J(R"(["雷横"])")}, {"locked_member_names", J(R"(["老窦"])")}}},
      {"character_overview",
       {{"player", {{"prestige", 51}}}, {"relationships", Value::array({person("vuz", 5)})}}},
      {"roster_overview",
       {{"owned_members", J(R"([
           {"id": "lao_dou", "name": "老窦", "profession": "猎户", "loyalty": 140, "contract_text": "短工十日",
            "assignment": "patrol", "assignment_text": "巡防", "assignment_effect_text": "守备+5",
            "daily_cost_text": "30文 / 1份口粮 / 1份水 / 1铺", "job_actions": [{"id": "assign_lao_dou_farm"}]},
           {"id": "vuz", "name": "vuz", "profession": "医者"},
           {"id": "nameless", "name": "nameless", "profession": "医者"},
           {"id": "x", "name": "无业", "profession": ""}])")},
        {"discoverable_members", J(R"([
           {"id": "tie_niu", "name": "铁牛", "profession": "劳工", "loyalty": 50},
           {"id": "lei_heng", "name": "雷横", "profession": "护卫"}])")}}}};
  const Value view = VM::build_role_book_view(snapshot);

  std::vector<std::string> companions;
  for (const Value& e : view["companion"]) companions.push_back(get_string(e, "name"));
  // Members already owned come first and the discoverable ones follow, though a story lock does
  // not move anyone: 铁牛 stays before 雷横, as in the snapshot.
  EXPECT_EQ(companions, (std::vector<std::string>{"老窦", "铁牛", "雷横"}))
      << "a name already listed, a name equal to the id and an empty profession are skipped";

  // Despite the variable's name this card is 老窦, the owned member, not the child of the test
  // before.
  const Value& doz = view["companion"][0];
  EXPECT_EQ(doz["relation"], "猎户 · 短工十日");
  // The loyalty of 140 is held to 100 for display.
  EXPECT_EQ(doz["affection_value_text"], "忠诚 100/100");
  // His name is among the squad's locked members, so he cannot travel until there is room.
  EXPECT_EQ(doz["accompany_label"], "待扩队");
  EXPECT_EQ(doz["status"], "岗位：巡防｜30文 / 1份口粮 / 1份水 / 1铺");
  EXPECT_EQ(doz["next_need_text"], "当前岗位：巡防｜短工十日");
  EXPECT_EQ(doz["desc"],
            "庄中投奔。能帮庄里分担一份活；也有自己的顾虑。日常成本：30文 / 1份口粮 / 1份水 / 1铺。");
  EXPECT_EQ(doz["job_actions"].size(), 1u);
  // A hired member is measured by loyalty, so the card has no hearts key at all, and code reading
  // it has to allow for that.
  EXPECT_FALSE(has(doz, "hearts"));

  const Value& tie = view["companion"][1];
  // A person not yet met hides the loyalty of 50 behind 待结识 and names the event that unlocks him.
  // He has no jobs, so he cannot be given work before he is met.
  EXPECT_TRUE(get_bool(tie, "story_locked"));
  EXPECT_EQ(tie["relation"], "劳工 · 待结识");
  EXPECT_EQ(tie["affection_value_text"], "待结识");
  EXPECT_EQ(tie["next_need_text"], "推进至以工代赈事件后结识");
  EXPECT_EQ(tie["current_job"], "locked");
  EXPECT_TRUE(tie["job_actions"].empty());
  EXPECT_FALSE(get_bool(view["companion"][2], "story_locked")) << "雷横's unlock is set";

  // The locked one counts only in its tab; 雷横 can travel.
  EXPECT_EQ(view["relations"].size(), 3u);
  // The three met are the one from the relationships, 老窦 and 雷横. Only 雷横 is eligible for the
  // squad, so one can travel.
  EXPECT_EQ(view["character_summary"], "已结识 3人 · 同行中 0人 · 可同行 1人");
  // This is also three, but of other people: the tab counts the locked 铁牛 and leaves out the
  // character from the relationships.
  EXPECT_EQ(view["category_overviews"]["companion"]["count_text"], "已记录 3 人");
  EXPECT_EQ(view["category_overviews"]["companion"]["body"],
            "同伴会随远行和营建逐步加入。当前可同行 1 人，编队前先确认体力与关系。");
  // The player's own 51 wins over the top-level -4. Used alone, a negative value is raised to 0,
  // and the title changes between 50 and 51.
  EXPECT_EQ(view["top_status"]["chips"][0]["value"], "51");
  EXPECT_EQ(view["top_status"]["chips"][0]["sub"], "名声初显");
  EXPECT_EQ(VM::build_role_book_view(Value{{"prestige", -3}})["top_status"]["chips"][0]["value"], "0");
  EXPECT_EQ(VM::build_role_book_view(Value{{"prestige", 50}})["top_status"]["chips"][0]["sub"], "默默无闻");
}

// The wife is both a character and a roster member who travels: one card, the
// family's, marked as travelling; a story-locked namesake adds nothing either.
TEST_F(RoleBookViewModelTest, ARosterMemberListedAsACharacterIsOneCard) {
  Value wife_record = character("vuz", "青漪", 5);
  // The roster entry below offers a profession and contract for the same woman, so this text shows
  // which of the two records her card is made from.
  wife_record["relation"] = "发妻";
  // The wife has the same id and name in both lists. 李婶 has a different id in each and shares only
  // the name, so matching by id alone would list her twice.
  const Value snapshot{
      {"squad_overview", {{"active_member_names", J(R"(["青漪"])")}}},
      {"character_overview",
       {{"relationships", Value::array({wife_record, character("李婶", "李婶", -20)})}}},
      {"roster_overview",
       {{"owned_members", J(R"([
           {"id": "vuz", "name": "青漪", "profession": "医者", "contract_text": "长期家臣",
            "job_actions": [{"id": "assign_vuz_farm"}]}])")},
        {"discoverable_members", J(R"([{"id": "su_wan", "name": "李婶", "profession": "账房"}])")}}}};
  const Value view = VM::build_role_book_view(snapshot);
  // The helper looks at all the tabs; the checks after it say which tab each person is in.
  expect_each_traveller_once(view, J(R"(["青漪"])"));
  EXPECT_EQ(names_of(view["family"]), (std::vector<std::string>{"青漪"}));
  EXPECT_TRUE(view["companion"].empty());
  const Value& wife = view["family"][0];
  EXPECT_EQ(wife["relation"], "发妻") << "she stays the wife, not a hand on contract";
  // Shown as affection, without the word 忠诚 that a hired member's card would have.
  EXPECT_EQ(wife["affection_value_text"], "5/100");
  EXPECT_EQ(names_of(view["network"]), (std::vector<std::string>{"李婶"}));
  // She counts as able to travel because she already does; the snapshot has no list of eligible
  // members.
  EXPECT_EQ(view["character_summary"], "已结识 2人 · 同行中 1人 · 可同行 1人");
}

TEST_F(RoleBookViewModelTest, ARealGameListsEachPersonOnceAndFollowsAJob) {
  // A real game is played here, so the view is checked against what the game itself writes. The
  // fixed seed keeps the weather from varying between runs.
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  // The boy from the guest book joins the wife in the squad.
  for (const Value& command : {Value{{"type", "roster.view_guest_book"}},
                               Value{{"type", "roster.hire_candidate"}, {"candidate_id", "shi_tou"}},
                               Value{{"type", "squad.recruit"}, {"member_id", "shi_tou"}, {"slot", "2"}}}) {
    // The commands build on each other: the boy has to be hired before he can take a place in the
    // squad. A failure ends the test at once and prints the command that was refused.
    ASSERT_TRUE(get_bool(hub->dispatch(command), "success")) << canonical_json(command);
  }
  auto snap = hub->snapshot();
  Value view = VM::build_role_book_view(*snap);
  // Taken from the game's own squad list and checked against literals first, so the helper cannot
  // pass on an empty list.
  const Value travellers = (*snap)["squad_overview"]["active_member_names"];
  EXPECT_EQ(travellers, J(R"(["青漪", "石头"])"));
  expect_each_traveller_once(view, travellers);

  EXPECT_EQ(names_of(view["family"]), (std::vector<std::string>{"青漪", "丫丫"}));
  EXPECT_EQ(names_of(view["network"]), (std::vector<std::string>{"王老汉", "李婶", "赵管家"}));
  // The first companion is indexed below, so a wrong list stops the test here.
  ASSERT_EQ(names_of(view["companion"]), (std::vector<std::string>{"石头"}));
  EXPECT_TRUE(contains_cjk(get_string(view["companion"][0], "relation"))) << "no raw profession key is shown";
  // Two in the family, three in the network and one companion make six.
  EXPECT_EQ(view["character_summary"], "已结识 6人 · 同行中 2人 · 可同行 2人");
  for (const Value& e : view["relations"])
    EXPECT_FALSE(PlayerFacingNames::contains_internal_id(get_string(e, "name")));

  // The hired hand's job is set from his own card.
  const Value& boy = view["companion"][0];
  // Guards the indexing of the first action in the next line.
  ASSERT_EQ(boy["job_actions"].size(), 5u);
  // The command is sent exactly as the card offers it, so the test also proves that the game
  // accepts it. It is kept in a value of its own because boy refers into view and must not be read
  // once view is rebuilt below.
  const Value farm = boy["job_actions"][0]["command"];
  EXPECT_EQ(farm, (Value{{"type", "roster.assign_job"}, {"member_id", "shi_tou"}, {"job_id", "farm"}}));
  ASSERT_TRUE(get_bool(hub->dispatch(farm), "success"));
  view = VM::build_role_book_view(*hub->snapshot());
  // Read from the new view, built from a snapshot taken after the command, so it shows that the
  // job came back through the game.
  EXPECT_EQ(view["companion"][0]["current_job_text"], "农田");
  EXPECT_EQ(view["companion"][0]["current_job_effect_text"], "添粮2·增产+5%");
}

}  // namespace
}  // namespace tv
