// Sections: player-facing texts (records, refusals, outcomes, key choices);
// helpers (the working draft of one resolution); raising an event; checking
// and resolving a choice; key choices for the summaries.

#include "ui/gameplay/longform/Chapter1HouseholdEvents.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -----------------------------------------------------------

struct OptionText {
  // `id` comes back as the choice_id given to check and resolve. An option without a row in
  // outcomes() would be shown to the player and then refused as unknown.
  const char* id;
  const char* title;
  const char* desc;
};

// Everything but choices_hint is copied into the pending event by event_record; the hint stays
// here and is looked up again when check refuses a choice.
struct EventText {
  const char* id;
  const char* title;
  const char* body;
  std::vector<OptionText> options;
  const char* choices_hint;  // body of the refusal for an unknown choice
};

// In the order the raising rules are tested.
const std::vector<EventText>& event_texts() {
  // The order here shapes event_ids() but not the raising itself, whose priority is the if-chain
  // in ensure_pending_event. A new event needs a row here, a branch there, outcomes, and its costs
  // in check and resolve.
  static const std::vector<EventText> table = {
      {"public_unrest",
       "村口怨气压到院门",
       "工队嫌口粮薄，村口说沈家把好处都收进自家仓里。若不当场安顿，明早就会有人偷粮散去。",
       {{"share_food", "添一锅稠粥", "耗些口粮换人心，明日做活不散。"},
        {"public_accounting", "摊开工票仓账", "用清楚账页压住闲话，需承受县里和刘家的耳目。"},
        {"strict_rules", "立规矩硬压", "短时保住劳力，村口会觉得沈家冷硬。"}},
       "这次只能添粥、摊账或立规矩硬压。"},
      {"sickness_spread",
       "屋里热症压过夜色",
       "缺水和连日薄食把病弱拖得更沉，屋里有人额头烫得厉害。若今晚不处置，明日工队和灶边都会被拖住。",
       {{"brew_herbs", "煎退热草药", "耗一份退热草药，压下一名病弱并稳住家宅。"},
        {"isolate_rest", "隔出暖角歇养", "耗当日劳力照看，病势会缓些，工棚进度会慢。"},
        {"endure_sickness", "咬牙硬扛", "省下药和人手，但病弱会继续增加。"}},
       "这次只能煎药、隔出暖角歇养，或咬牙硬扛。"},
      {"guard_ration_complaint",
       "守夜人盯着空碗",
       "院门外风声越来越硬，守夜人的碗却越来越薄。若不给个说法，今晚握棍的人心会先散。",
       {{"add_rations", "加一锅守夜口粮", "耗粮稳住护卫，山路风险会压下一截。"},
        {"rotate_watch", "轮值减夜班", "耗劳力重新排班，少些怨气但防线会紧。"},
        {"dismiss_guard", "解散一名护卫", "少一张吃饭的嘴，院门防线也会薄一层。"}},
       "这次只能加粮、轮值减夜班，或解散一名护卫。"},
      {"steward_accounting",
       "账房账页堆到灯下",
       "账房立起来后，粮契、工票和仓簿越摞越厚。若没人专管，县里问账和村口闲话迟早会从缝里钻出来。",
       {{"appoint", "正式任命管事", "耗 120 文立一名管事，压住民怨和县衙耳目。"},
        {"suwan_temp", "请苏婉暂管", "不立新管事，先用家里人情压住账页。"},
        {"delay", "暂缓不立", "省下银钱，账页继续堆着，后续风险会抬头。"}},
       "这次只能正式任命管事、请苏婉暂管，或暂缓不立。"},
      {"wilderness_hunt",
       "荒沟里露出一截兽骸",
       "拾柴人说荒沟里有一具被风沙掩住的兽骸，骨头或许还能磨粉，但也可能引来野狗。",
       {{"recover_bones", "带人拾回兽骨", "冒险翻找，带回一至两份可用兽骨。"},
        {"leave_bones", "不为骨头冒险", "保住人手，这条事件备用来源会就此错过。"}},
       "这桩事只能拾回兽骨或绕开荒沟。"},
      {"refugee_arrival",
       "流民求一锅薄粥",
       "三户逃荒人停在院外，孩子盯着灶口，壮劳力却仍肯拿肩膀换一口饭。",
       {{"relief", "开锅赈济", "先分粮安人心，沈家的粮袋也会更薄。"},
        {"recruit_workers", "以工代赈", "留下能做活的人，往后多双手，也多张嘴。"},
        {"refuse", "闭门拒绝", "保住眼前口粮，村口会记住这扇关上的门。"}},
       "这桩事只能赈济、招工或闭门拒绝。"},
      {"bandit_warning",
       "山路脚印逼近院门",
       "守夜人看见三拨脚印从西山绕下，今夜未必开打，但沈家已经不能再装作没听见。",
       {{"fortify", "加固院门", "耗木石和劳力，组织两名守夜人。"},
        {"bribe_scouts", "花钱买消息", "用银钱换山路动静，少挨一场蒙头打。"},
        {"share_rations", "分粮稳住人心", "先让院里人肯守，再谈木墙。"},
        {"ignore", "照旧过夜", "保住眼前资源，把风险留给黑夜。"}},
       "这次只能加固、买消息、分粮稳人或照旧过夜。"},
      {"liu_rent",
       "刘家催租压到门前",
       "刘家管事带着旧契站在院外，话里句句要把荒滩重新拴回刘家的账上。",
       {{"pay_rent", "先交一笔租", "花银钱买几日清静，刘家眼线会退一步。"},
        {"public_resist", "借村望顶回去", "用村口人心挡住旧契，刘家会记恨。"},
        {"market_trick", "拿粮市账反制", "用账页拖住刘家管事，县里也会听见风声。"}},
       "这次只能交租、借村望顶回去，或拿粮市账反制。"},
      {"official_audit",
       "县里查账人进了茶棚",
       "临安县衙听见沈家在粮市起落，派人翻问粮契和仓簿。账若乱了，后面就是摊派。",
       {{"bribe_clerk", "塞钱压下账页", "花银钱让查账人少问几句。"},
        {"show_books", "摊开账房细账", "有账房便能稳住县里耳目。"},
        {"offer_grain", "交一份官粮", "耗粮换名册暂时翻过。"}},
       "这次只能打点、摊开账本或交一份官粮。"},
  };
  return table;
}

// The narration of one event and choice pair. The table also defines which pairs exist: check
// refuses a pair without a row, and close relies on finding one.
struct Outcome {
  const char* event;
  const char* choice;
  const char* title;
  const char* body;
  std::vector<const char*> emphasis;
};

const std::vector<Outcome>& outcomes() {
  // The recover_bones row alone holds %d, in its body and its first emphasis word; close fills
  // both with the number of bones found.
  static const std::vector<Outcome> table = {
      {"refugee_arrival",
       "relief",
       "薄粥留人",
       "你把锅底刮得干净，先让三户人咽下热气。粮袋轻了，院外却第一次有人愿意替沈家说话。",
       {"三户人", "替沈家说话"}},
      {"refugee_arrival",
       "recruit_workers",
       "以工换粮",
       "你留下两名肯做活的人，一人编入工队，一户先住进棚下。庄上多了手，也多了每日要添的饭。",
       {"编入工队", "多了每日要添的饭"}},
      {"refugee_arrival",
       "refuse",
       "院门合上",
       "你护住了沈家眼前的粮，门外的脚步却在村口停了许久。明日闲话不会好听。",
       {"护住了粮", "闲话不会好听"}},
      {"bandit_warning",
       "fortify",
       "木桩立在夜色里",
       "四捆木料和两块石头压进院门，两名壮劳力轮流守夜。山匪还在山上，沈家却不再毫无遮拦。",
       {"两名壮劳力", "不再毫无遮拦"}},
      {"bandit_warning",
       "bribe_scouts",
       "铜钱买来山路",
       "你把八十文递进茶棚，换回三条山路的脚印消息。风险少了一层，县里耳目也多听见一声。",
       {"八十文", "脚印消息"}},
      {"bandit_warning",
       "share_rations",
       "守夜碗里有热气",
       "你先把两份干粮分给守夜人。院墙仍薄，肯留下的人却把木棍握得更紧。",
       {"两份干粮", "握得更紧"}},
      {"bandit_warning",
       "ignore",
       "黑夜自己落下",
       "你没有动木石，也没有分粮。今夜省下的东西都还在，院里却没人真正睡着。",
       {"东西都还在", "没人真正睡着"}},
      {"liu_rent",
       "pay_rent",
       "旧契暂压",
       "你把铜钱码到旧契旁，刘家管事收了声。清静买下来了，但县里听见沈家有钱可榨。",
       {"铜钱", "清静"}},
      {"liu_rent",
       "public_resist",
       "村口替沈家说话",
       "你把今日粥锅和工棚的账摊给众人看，村口几户人替沈家顶住旧契。刘家没有退，只是把沈家记得更深。",
       {"村口", "记得更深"}},
      {"liu_rent",
       "market_trick",
       "粮契反压旧契",
       "你拿临安粮价和旧租账互相抵住，刘家管事一时接不上话。只是这套账术，也把县里的耳朵引了过来。",
       {"粮价", "县里的耳朵"}},
      {"official_audit",
       "bribe_clerk",
       "袖口吞下铜钱",
       "查账人把铜钱压进袖中，今日少翻几页。沈家躲过一笔摊派，刘家的眼线却更确信这里有油水。",
       {"铜钱", "少翻几页"}},
      {"official_audit",
       "show_books",
       "账页摊开无乱墨",
       "苏婉把粮契、进出仓和工票分成三摞。查账人看不出破绽，只能把沈家名字轻轻放回册底。",
       {"三摞", "册底"}},
      {"official_audit",
       "offer_grain",
       "一份官粮换过册",
       "你把一份耐放粮送到差役手里，县里的账暂时翻篇。灶边的人没说话，只把碗推得更近。",
       {"耐放粮", "账暂时翻篇"}},
      {"public_unrest",
       "share_food",
       "稠粥压住怨声",
       "你把锅熬得更稠，让守夜人和工队先有热气下肚。粮袋轻了，人却暂时留住了。",
       {"更稠", "暂时留住"}},
      {"public_unrest",
       "public_accounting",
       "工票仓账摊给众人看",
       "你把工票、仓簿和口粮进出摊在村口，闲话压低了，县里和刘家的耳朵也听得更清。",
       {"工票", "耳朵"}},
      {"public_unrest",
       "strict_rules",
       "规矩压过怨声",
       "你把口粮、守夜和做工写成死规矩。村口安静下来，却多了一句沈家心硬。",
       {"死规矩", "心硬"}},
      {"sickness_spread",
       "brew_herbs",
       "苦汤压住热症",
       "你把一份退热草药熬到天亮，苦味压住了屋里的热。少了一名病弱，灶边那口气也终于缓下来。",
       {"退热草药", "少了一名病弱"}},
      {"sickness_spread",
       "isolate_rest",
       "暖角留给病人",
       "你让工队停下半日，把破席和热水都挪到屋角。病势缓了些，院里的活也慢了些。",
       {"停下半日", "病势缓了些"}},
      {"sickness_spread",
       "endure_sickness",
       "热症硬熬过去",
       "你没动药篮，也没停下工队。今日账面省下了东西，屋里却又多了一口发烫的呼吸。",
       {"省下了东西", "发烫的呼吸"}},
      {"guard_ration_complaint",
       "add_rations",
       "守夜锅里添了粮",
       "你把一锅口粮先添给守夜人。粮袋轻了，院门前的棍子却握得更稳，山路风声也退了半步。",
       {"一锅口粮", "握得更稳"}},
      {"guard_ration_complaint",
       "rotate_watch",
       "守夜班重新排过",
       "你让护卫轮值喘口气，工棚少了半日人手，怨气却没有继续往上顶。",
       {"轮值", "少了半日人手"}},
      {"guard_ration_complaint",
       "dismiss_guard",
       "院门少了一名守夜人",
       "你解散一名护卫，锅里少了一张嘴，院门也少了一双肯守夜的手。",
       {"少了一张嘴", "少了一双手"}},
      {"steward_accounting",
       "appoint",
       "账房正式立了管事",
       "你花银钱把识账的人立起来。粮契、工票和仓簿终于有人日夜盯着，村口闲话也少了几个口子。",
       {"识账的人", "日夜盯着"}},
      {"steward_accounting",
       "suwan_temp",
       "苏婉暂管账页",
       "苏婉把粮契和工票压到灯下替你理了一遍。县里少了口实，灶边却又多了一层疲色。",
       {"灯下", "少了口实"}},
      {"steward_accounting",
       "delay",
       "账页继续堆着",
       "你没有立管事，也没让家里人再熬灯。银钱省下了，账页却继续往高处堆。",
       {"银钱省下", "账页继续"}},
      {"wilderness_hunt",
       "recover_bones",
       "兽骨拾回",
       "众人赶在野狗围来前翻出%d份完整兽骨，磨骨肥料终于多了一条应急来源。",
       {"%d份兽骨", "应急来源"}},
      {"wilderness_hunt",
       "leave_bones",
       "绕开荒沟",
       "你没有让人为了几截骨头冒险，荒沟很快又被风沙盖住。",
       {"没有冒险"}},
  };
  return table;
}

// The summary wording of a choice, kept apart from the Outcome text shown at the moment of
// resolving. `event` and `choice` must match the ids stored in the milestones.
struct KeyChoice {
  const char* event;
  const char* event_title;
  const char* choice;
  const char* text;
  const char* tone;
  const char* consequence;
};

const std::vector<KeyChoice>& key_choice_rows() {
  // wilderness_hunt has no rows, so neither of its choices appears in the summaries. The order of
  // the rows is the order key_choices returns them in.
  static const std::vector<KeyChoice> table = {
      {"refugee_arrival", "流民来投", "relief", "开锅赈济", "guardian",
       "你把薄粥分给门外人，粮袋轻了，村口却开始有人替沈家说话。"},
      {"refugee_arrival", "流民来投", "recruit_workers", "以工换粮", "leader",
       "你留下肯做活的人，庄上多了手，也多了每日要添的饭。"},
      {"refugee_arrival", "流民来投", "refuse", "闭门拒绝", "survivor",
       "你护住了沈家眼前的粮，门外脚步却在村口停了许久。"},
      {"bandit_warning", "山匪预警", "fortify", "连夜加固", "defense",
       "木桩和守夜人先立起来，沈家不再毫无遮拦。"},
      {"bandit_warning", "山匪预警", "bribe_scouts", "买山路消息", "market",
       "你用铜钱换回脚印消息，风险退了一层，县里耳目也多听一声。"},
      {"bandit_warning", "山匪预警", "share_rations", "分粮稳守夜人", "guardian",
       "你先让守夜碗里有热气，人心稳住，粮袋也薄了一截。"},
      {"bandit_warning", "山匪预警", "ignore", "照旧过夜", "survivor", "东西省下了，院里却没人真正睡着。"},
      {"liu_rent", "刘家催租", "pay_rent", "先交一笔租", "market",
       "你用铜钱买下几日清静，也让县里听见沈家有钱可榨。"},
      {"liu_rent", "刘家催租", "public_resist", "借村望顶回去", "leader",
       "村口几户人替沈家顶住旧契，刘家把这笔账记得更深。"},
      {"liu_rent", "刘家催租", "market_trick", "拿粮市账反制", "market",
       "你用粮契拖住刘家管事，账术也把县里的耳朵引过来。"},
      {"official_audit", "县衙查账", "bribe_clerk", "塞钱压下账页", "market",
       "查账人少翻几页，刘家的眼线却更确信这里有油水。"},
      {"official_audit", "县衙查账", "show_books", "摊开账房细账", "leader",
       "粮契、进出仓和工票分成三摞，县里暂时挑不出破绽。"},
      {"official_audit", "县衙查账", "offer_grain", "交一份官粮", "guardian",
       "你用耐放粮换过名册，灶边的人把碗推得更近。"},
      {"public_unrest", "村口怨气", "share_food", "添粥稳工队", "leader",
       "你把锅熬得更稠，粮袋轻了，工队和守夜人暂时留住了。"},
      {"public_unrest", "村口怨气", "public_accounting", "摊开工票仓账", "leader",
       "你把工票和仓簿摊给众人看，闲话压下去，外头耳目也听得更清楚。"},
      {"public_unrest", "村口怨气", "strict_rules", "立规矩硬压", "survivor",
       "院外安静下来，村口却多了一句沈家心硬。"},
      {"sickness_spread", "病弱蔓延", "brew_herbs", "煎退热草药", "guardian",
       "你把一份退热草药熬到天亮，屋里少了一名病弱，灶边也松下一口气。"},
      {"sickness_spread", "病弱蔓延", "isolate_rest", "隔出暖角歇养", "leader",
       "你让人停下半日工活照看病人，病势缓了些，工棚进度也慢了些。"},
      {"sickness_spread", "病弱蔓延", "endure_sickness", "咬牙硬扛", "survivor",
       "药和劳力都省下了，热症却把家里的沉默压得更重。"},
      {"guard_ration_complaint", "护卫口粮", "add_rations", "加一锅守夜口粮", "defense",
       "你把粮先添给守夜人，粮袋轻了，院门前的棍子却握得更稳。"},
      {"guard_ration_complaint", "护卫口粮", "rotate_watch", "轮值减夜班", "leader",
       "你重新排了守夜班，工棚少了半日人手，怨气却没有继续往上顶。"},
      {"guard_ration_complaint", "护卫口粮", "dismiss_guard", "解散一名护卫", "survivor",
       "少了一张吃饭的嘴，院门也少了一双肯守夜的手。"},
      {"steward_accounting", "管事荐账", "appoint", "正式任命管事", "leader",
       "你花银钱把识账的人立起来，仓簿和工票终于有人日夜盯着。"},
      {"steward_accounting", "管事荐账", "suwan_temp", "请苏婉暂管", "guardian",
       "苏婉替你压住几页乱账，县里少了口实，灶边却多了疲色。"},
      {"steward_accounting", "管事荐账", "delay", "暂缓不立", "survivor",
       "银钱省下了，账页继续堆着，村口和县里的耳朵都更尖。"},
  };
  return table;
}

// These refusals answer ids without a table row: this title goes with the event's own hint, the
// other pair with an event that has no record at all.
constexpr const char* NO_CHOICE_TITLE = "没有这条处置";
constexpr const char* NO_RULE_TITLE = "尚无章法";
constexpr const char* NO_RULE_BODY = "这桩大事还没有可执行的处置章法。";

// What a choice lacks, in the words of its refusal.
struct Shortfall {
  const char* title;
  const char* body;
};

// Several of these texts spell out the price, so a cost lives in three places: the words here, the
// condition in check and the spending in resolve. Fortifying, for instance, names four wood, two
// stone and four labor, the same 4, 2 and 4 that check compares and resolve takes away.
const Shortfall RELIEF_SHORT = {"粮袋太薄", "锅里连自家明日的口粮都凑不齐，眼下开不了赈济锅。"};
const Shortfall FORTIFY_SHORT = {"木石人手不足",
                                 "要在今夜前补牢院门，至少还需四捆木料、两块石料和四份劳力。"};
const Shortfall SCOUTS_SHORT = {"钱袋不够", "山路消息要八十文，眼下的钱还买不起这份平安。"};
const Shortfall RATIONS_SHORT = {"口粮不够", "连两份守夜口粮都凑不齐，院里的人不会空着肚子替你挡刀。"};
const Shortfall RENT_SHORT = {"钱袋压不住旧契", "刘家管事开口就是一百二十文，眼下拿不出这笔清静钱。"};
const Shortfall RESIST_WEAK = {"村口声势不够", "村里还没真站到沈家这边，硬顶刘家只会被旧契反咬。"};
const Shortfall CLERK_SHORT = {"打点不够", "查账人袖口张着，至少要一百六十文才肯少翻两页。"};
const Shortfall BOOKS_MISSING = {"账房还没立稳", "没有分门别类的账页，县里查问时很难把粮契说清。"};
const Shortfall GRAIN_SHORT = {"官粮凑不齐", "沈家锅里还紧，眼下交不出能让县里闭嘴的一份粮。"};
const Shortfall PORRIDGE_SHORT = {"锅里添不出稠粥", "粮袋已经贴底，眼下不能靠加饭稳人。"};
const Shortfall HERBS_MISSING = {"药篮空着", "仓里没有退热草药，今晚煎不出能压热症的苦汤。"};
const Shortfall CARE_SHORT = {"人手挪不开", "要隔出暖角照看病人，至少得挪出三份劳力。"};
const Shortfall GUARD_POT_SHORT = {"守夜锅添不满", "粮袋已经贴底，眼下凑不出一锅能稳住守夜人的口粮。"};
const Shortfall WATCH_SHORT = {"排不开守夜班", "要重新排守夜班，至少得腾出三份劳力。"};
const Shortfall NO_GUARD = {"无人可散", "院里已经没有能解散的守夜人。"};
const Shortfall STEWARD_SILVER = {"钱袋不够立管事",
                                  "正式任命管事至少要留出一百二十文，眼下账房还撑不起这份体面。"};
const Shortfall STEWARD_DISTRUST = {"村口还不服账", "村里还没真信沈家账房，硬立管事只会被说成关门做账。"};

// These replace the manor's defense_state together with the score, so the text and the number
// change in one effect.
constexpr const char* FORTIFY_DEFENSE_STATE = "木桩加固，已有两人轮夜守门";
constexpr const char* DISMISS_DEFENSE_STATE = "守夜人少了一名，院门风声重新变硬";

// Groups a sick person is taken from, and the order (as at the day close).
const std::vector<const char*> SICK_SOURCES = {"workers", "craftsmen", "stewards", "guards", "refugees"};

// The pointer leads into a static table and stays valid after the call; null means the id has no
// event.
const EventText* event_text(const std::string& id) {
  for (const EventText& entry : event_texts()) {
    if (id == entry.id) return &entry;
  }
  return nullptr;
}

// A linear search by both ids. Null is how check recognises a choice that does not belong to the
// event, including a choice id borrowed from another event.
const Outcome* outcome(const std::string& event, const std::string& choice) {
  for (const Outcome& entry : outcomes()) {
    if (event == entry.event && choice == entry.choice) return &entry;
  }
  return nullptr;
}

// --- The working draft of one resolution ---------------------------------------------
//
// Copies of the four sections plus the effects built so far, for a choice the
// check already let through.
class Draft {
  // Both are references, so a draft must not outlive the arguments of resolve. The state itself is
  // read and not written; changes gather in the public members until close puts them into effects.
  const Chapter1LongformSystem& _economy;
  const Value& _state;

 public:
  Draft(const Chapter1LongformSystem& economy, const Value& state)
      : _economy(economy),
        _state(state),
        population(get_dict(state, "population")),
        threat(get_dict(state, "threat")),
        economy_section(get_dict(state, "economy")),
        phase(get_dict(state, "chapter1_phase")) {}

  /// A threat meter moved by `delta` within 0..100; `fallback` stands for a missing meter.
  void meter(const char* key, int64_t delta, int64_t fallback = 0) {
    // The result is a final value, not a delta. With public_unrest missing and fallback 10, a
    // change of -8 writes 2; a meter at 97 moved by 6 stops at 100.
    threat[key] = std::clamp<int64_t>(get_int(threat, key, fallback) + delta, 0, 100);
  }
  void people(const char* key, int64_t delta) {
    // Works on the draft's copy, so several moves in one choice add up. The floor at 0 keeps a
    // group from going negative, but it also means a removal from an empty group takes nobody.
    population[key] = std::max<int64_t>(0, get_int(population, key) + delta);
  }
  // Unlike meter and people, this gathers deltas: npc starts empty, so an attitude change of 6 is
  // stored as 6 and not as the new attitude.
  void relation(const char* name, int64_t delta) { npc[name] = get_int(npc, name) + delta; }
  void attitude(int64_t delta) { relation("village_attitude", delta); }

  /// Eats `need` food value as the morning does (the check saw that it suffices).
  void food_draw(double need) {
    // The amounts come from the state as passed in, not from earlier effects of this draft. A
    // second draw would compute from the same full stock and overwrite the first, so a choice
    // should draw food at most once.
    const Value eaten = _economy.food_consumption(_state, need);
    // Grain and inventory go out as "set" values because they are the complete remainder after
    // eating. use_items sends deltas instead, and no choice combines the two.
    effects["resource_set"] = Value{{"grain_sheng", eaten["grain_sheng"]}};
    effects["inventory_set"] = eaten["inventory"];
    economy_section["food_remainder"] = eaten["food_remainder"];
    // The section is merged after the inventory refresh, so its food days must
    // already count the drawn stock.
    // food_days_of reads only these two of the state; the rest of the game is not copied.
    const Value drawn{{"grain_sheng", eaten["grain_sheng"]}, {"inventory", eaten["inventory"]}};
    economy_section["food_days"] =
        _economy.food_days_of(drawn, economy_section, _economy.daily_food_need(_state));
  }

  int64_t silver() const { return get_int(dict_ref(_state, "market"), "silver_wen"); }
  // silver() reads the untouched state, so two payments in one choice would not add up: the second
  // would replace the first. With 200 wen, pay(120) writes 80. There is no floor here; the price
  // limits in check keep the result from going below zero.
  void pay(int64_t price) {
    Value market = get_dict(_state, "market");
    market["silver_wen"] = silver() - price;
    effects["market_change"] = std::move(market);
  }

  // A negative delta without a floor; check has already asked for at least the same labor, 4 for
  // fortify and 3 for the two other choices that spend it.
  void spend_labor(int64_t cost) { effects["resource_change"] = Value{{"labor", -cost}}; }

  void use_items(Value change) { effects["inventory_change"] = std::move(change); }

  int64_t defense_score() const { return get_int(dict_ref(_state, "manor"), "defense_score"); }
  // Takes the finished score, so the caller adds or subtracts from defense_score() and applies its
  // own limit.
  void defense(int64_t score, const char* text) {
    effects["manor_change"] = Value{{"defense_score", score}, {"defense_state", text}};
  }

  void recover_one_sick() {
    // Limits the move to people who are really sick: with sick at 2 one person goes to workers,
    // with sick at 0 `moved` is 0 and no worker appears from nowhere.
    const int64_t moved = std::min<int64_t>(std::max<int64_t>(0, get_int(population, "sick")), 1);
    people("sick", -moved);
    people("workers", moved);
  }
  void make_one_sick() {
    // Takes one person from the first group that has anyone, workers first and refugees last. The
    // headcount stays the same, and when every listed group is empty nobody falls sick.
    for (const char* group : SICK_SOURCES) {
      if (get_int(population, group) <= 0) continue;
      people(group, -1);
      people("sick", 1);
      return;
    }
  }

  const Value& state() const { return _state; }
  const Chapter1LongformSystem& system() const { return _economy; }

  Value population;
  Value threat;
  Value economy_section;
  Value phase;
  // Filled by the helpers above and finished by close. The sections are not in it until then, so a
  // change to `threat` or `population` has no effect unless close copies that section.
  Value effects = Value::object();
  Value npc = Value::object();
};

// Adds to the scores already held, with a missing route counted as 0: a score of 2 and a delta of
// 1 give 3.
void add_route_scores(Value& phase, const Value& deltas) {
  Value& scores = ensure_dict(phase, "route_scores");
  for (const auto& [route, delta] : deltas.items()) {
    // Entries that are not numbers are skipped, so one bad value in the configured rule leaves the
    // other routes scored.
    if (is_number(delta)) scores[route] = get_int(scores, route) + as_int(delta);
  }
}

// Decides what close records. Threat adds a threat_event_ milestone, Household leaves that out,
// and Hunt gives no route score and sends back the phase alone.
enum class Closing { Household, Threat, Hunt };

Closing closing_of(const std::string& event_id) {
  if (event_id == "wilderness_hunt") return Closing::Hunt;
  if (event_id == "refugee_arrival" || event_id == "bandit_warning") return Closing::Household;
  // The default, so a new event id counts as a threat unless it is listed above.
  return Closing::Threat;
}

// Writes the milestones, the score and the cleared record; builds the answer.
Value close(Draft& d, const std::string& event_id, const std::string& choice_id, int64_t bones) {
  const Closing form = closing_of(event_id);
  Value& milestones = ensure_dict(d.phase, "milestones");
  // This flag is what `resolved` reads, so it keeps the event from being raised again; the
  // "_choice" text beside it is what key_choices later looks up.
  milestones[event_id + "_resolved"] = true;
  milestones[event_id + "_choice"] = choice_id;
  if (form == Closing::Threat) milestones["threat_event_" + event_id] = true;
  Value& resolved_list = ensure_array(d.phase, "resolved_threat_events");
  // Events of all three forms enter this list. The search keeps an id from being listed twice if
  // it was already there.
  if (std::find(resolved_list.begin(), resolved_list.end(), Value(event_id)) == resolved_list.end()) {
    resolved_list.push_back(event_id);
  }
  // Has to come before add_route_scores, which would otherwise create an empty dictionary and
  // leave out the default routes. It runs for a hunt as well, although a hunt adds no score.
  if (!has(d.phase, "route_scores") || !d.phase["route_scores"].is_object()) {
    d.phase["route_scores"] = Chapter1LongformSystem::default_route_scores();
  }
  if (form != Closing::Hunt) {
    const std::string key = event_id + "." + choice_id;
    // This one pair has its score in code, one point for people_leader; a rule for it in the
    // configuration is not consulted. The other scored pairs are looked up under a key such as
    // "liu_rent.pay_rent".
    if (key == "public_unrest.public_accounting") {
      add_route_scores(d.phase, Value{{"people_leader", 1}});
    } else {
      const Value& rule = dict_ref(dict_ref(d.system().config(), "event_route_score_rules"), key);
      // A missing rule is logged but does not stop the resolution: costs and effects still apply
      // and the route scores stay as they were.
      if (rule.empty()) {
        log::error("Chapter1LongformSystem: missing event route score rule " + key);
      } else {
        add_route_scores(d.phase, rule);
      }
    }
  }
  // Until this is emptied ensure_pending_event returns early, so clearing it is what lets the next
  // event come up.
  d.phase["pending_event"] = Value::object();

  // Not tested for null: the pair must have passed check, which refuses pairs without an outcome
  // row.
  const Outcome* text = outcome(event_id, choice_id);
  Value emphasis = Value::array();
  for (const char* word : text->emphasis) emphasis.push_back(fmt(word, bones));
  const Value result = Value{{"success", true},
                             {"title", text->title},
                             {"body", fmt(text->body, bones)},
                             {"emphasis", std::move(emphasis)}};

  Value& effects = d.effects;
  // The hunt choices touch no people, meters or economy, so only the phase goes out. If a hunt
  // choice ever used people() or meter(), its change would be lost here until the section is
  // added.
  if (form == Closing::Hunt) {
    effects["chapter1_longform_change"] = Value{{"chapter1_phase", d.phase}};
  } else {
    // Worked out from the state as passed in, like the food days in food_draw; the draft's own
    // population is not consulted.
    d.economy_section["daily_food_need"] = d.system().daily_food_need(d.state());
    effects["chapter1_longform_change"] = Value{{"economy", d.economy_section},
                                                {"population", d.population},
                                                {"threat", d.threat},
                                                {"chapter1_phase", d.phase}};
  }
  // A choice that moved no relation sends no npc_change key at all.
  if (!d.npc.empty()) effects["npc_change"] = d.npc;
  // The same record goes out twice: inside the effects as the narration, and as the direct result
  // of the command.
  effects["narration"] = result;
  return accepted(std::move(effects), result);
}

}  // namespace

// --- Records ---------------------------------------------------------------------------

const std::vector<std::string>& Chapter1HouseholdEvents::event_ids() {
  // The lambda runs once, on the first call; later calls return the same list.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (const EventText& entry : event_texts()) out.emplace_back(entry.id);
    return out;
  }();
  return ids;
}

// Copies the texts into a plain value that can be stored in the phase. An unknown id gives an
// empty object, which reads the same as having no pending event.
Value Chapter1HouseholdEvents::event_record(const std::string& event_id) {
  const EventText* text = event_text(event_id);
  if (text == nullptr) return Value::object();
  Value options = Value::array();
  for (const OptionText& option : text->options) {
    options.push_back(Value{{"id", option.id}, {"title", option.title}, {"desc", option.desc}});
  }
  return Value{
      {"id", text->id}, {"title", text->title}, {"body", text->body}, {"options", std::move(options)}};
}

bool Chapter1HouseholdEvents::resolved(const Value& phase, const std::string& event_id) {
  // True as soon as close has run for the event, whichever choice was made.
  return get_bool(dict_ref(phase, "milestones"), event_id + "_resolved");
}

// --- Raising -----------------------------------------------------------------------------

void Chapter1HouseholdEvents::ensure_pending_event(Value& phase, const Value& state) {
  // The short form judges the sections held in `state`. The longer one takes them separately, so a
  // caller holding newer threat, population or economy values can have those judged; market and
  // inventory still come from `state`.
  ensure_pending_event(phase, state, dict_ref(state, "threat"), dict_ref(state, "population"),
                       dict_ref(state, "economy"));
}

void Chapter1HouseholdEvents::ensure_pending_event(Value& phase, const Value& state, const Value& threat,
                                                   const Value& population, const Value& economy) {
  if (!Chapter1LongformSystem::longform_active(state)) return;
  // One event at a time: an unanswered one blocks all others, however urgent they have become, and
  // is not rewritten.
  if (!dict_ref(phase, "pending_event").empty()) return;
  const int64_t day = Chapter1LongformSystem::longform_day(state);
  // `open` means not yet resolved, so each event comes up at most once as long as its milestone
  // stands.
  auto open = [&](const char* id) { return !resolved(phase, id); };
  auto meter = [&](const char* key) { return get_float(threat, key); };
  auto people = [&](const char* key) { return get_float(population, key); };

  const char* raised = nullptr;
  // The first matching branch wins, so the order is the priority. On day 18 with public_unrest at
  // 60 and three sick, the unrest is raised first; once it is resolved, the next call can raise
  // the sickness.
  if (day >= 18 && meter("public_unrest") >= 55 && open("public_unrest")) {
    raised = "public_unrest";
  } else if (day >= 18 && people("sick") >= 2 && open("sickness_spread")) {
    raised = "sickness_spread";
  } else if (day >= 18 && people("guards") >= 2 && get_float(economy, "food_days") < 3.0 &&
             open("guard_ration_complaint")) {
    // Needs two guards and less than three days of food together; exactly 3.0 days does not raise
    // it.
    raised = "guard_ration_complaint";
  } else if (day >= 18 && get_float(dict_ref(state, "market"), "counting_house_level") >= 1 &&
             people("stewards") <= 0 && open("steward_accounting")) {
    // Asks for a counting house without a steward, so appointing one by another road before day 18
    // keeps this event away.
    raised = "steward_accounting";
  } else if (day >= 11 && get_float(dict_ref(state, "inventory"), "animal_bone") <= 0 &&
             open("wilderness_hunt")) {
    // Comes up only while there is no animal bone in stock. It is tested before refugee_arrival,
    // so from day 11 it goes first if both are due.
    raised = "wilderness_hunt";
  } else if (day >= 8 && open("refugee_arrival")) {
    raised = "refugee_arrival";
  } else if (day >= 15 && !open("refugee_arrival") && open("bandit_warning")) {
    // Reached only after the refugees have been dealt with, because from day 8 on the branch above
    // catches an open refugee_arrival. The two events below wait behind it in the same way.
    raised = "bandit_warning";
  } else if (day >= 18 && meter("liu_pressure") >= 36 && open("liu_rent")) {
    raised = "liu_rent";
  } else if (day >= 24 && meter("official_attention") >= 30 && open("official_audit")) {
    raised = "official_audit";
  }
  // With no matching rule the phase is left exactly as it was.
  if (raised != nullptr) phase["pending_event"] = event_record(raised);
}

// --- Checking and resolving ------------------------------------------------------------------

// The refusal rows of every choice, in the order the resolutions below spend.
Verdict Chapter1HouseholdEvents::check(const Chapter1LongformSystem& economy, const Value& state,
                                       const std::string& event_id, const std::string& choice_id) {
  // The two id tests come before any cost, so a wrong id is not answered with a shortage. Passing
  // them also guarantees that close will find its outcome text.
  const EventText* text = event_text(event_id);
  if (text == nullptr) return refusal(NO_RULE_TITLE, NO_RULE_BODY);
  if (outcome(event_id, choice_id) == nullptr) return refusal(NO_CHOICE_TITLE, text->choices_hint);
  const auto short_of_food = [&](double need) {
    // Asks the same calculation that food_draw uses later, so the check and the spending agree on
    // what counts as food. The amounts here must match those in resolve: 1.5 or 2.0.
    return get_float(economy.food_consumption(state, need), "shortage") > 0.0;
  };
  const int64_t silver = get_int(dict_ref(state, "market"), "silver_wen");
  const int64_t labor = get_int(state, "labor");
  const int64_t attitude = get_int(state, "village_attitude");
  const Value& stock = dict_ref(state, "inventory");
  const std::string& c = choice_id;
  // Stays empty for choices that cost nothing conditional, such as "refuse", "ignore" or "delay";
  // they are let through with the default verdict at the end.
  std::optional<Shortfall> lack;
  if (event_id == "refugee_arrival") {
    if (c == "relief" && short_of_food(1.5)) lack = RELIEF_SHORT;
  } else if (event_id == "bandit_warning") {
    // Any one shortage refuses the whole choice: 4 wood, 2 stone and 3 labor is still one labor
    // short.
    if (c == "fortify" &&
        (get_int(stock, "wood_bundle") < 4 || get_int(stock, "stone_chunk") < 2 || labor < 4))
      lack = FORTIFY_SHORT;
    if (c == "bribe_scouts" && silver < 80) lack = SCOUTS_SHORT;
    if (c == "share_rations" && short_of_food(2.0)) lack = RATIONS_SHORT;
  } else if (event_id == "liu_rent") {
    if (c == "pay_rent" && silver < 120) lack = RENT_SHORT;
    // The attitude is a threshold and is not spent: at 10 the choice is open, and resolving it
    // raises the attitude by 4.
    if (c == "public_resist" && attitude < 10) lack = RESIST_WEAK;
  } else if (event_id == "official_audit") {
    if (c == "bribe_clerk" && silver < 160) lack = CLERK_SHORT;
    // Level 0 or no counting house refuses, so show_books starts at level 1, where resolve lowers
    // the attention by 12.
    if (c == "show_books" && get_int(dict_ref(state, "market"), "counting_house_level") <= 0)
      lack = BOOKS_MISSING;
    if (c == "offer_grain" && short_of_food(2.0)) lack = GRAIN_SHORT;
  } else if (event_id == "public_unrest") {
    if (c == "share_food" && short_of_food(1.5)) lack = PORRIDGE_SHORT;
  } else if (event_id == "sickness_spread") {
    if (c == "brew_herbs" && get_int(stock, "wild_herbs") <= 0) lack = HERBS_MISSING;
    if (c == "isolate_rest" && labor < 3) lack = CARE_SHORT;
  } else if (event_id == "guard_ration_complaint") {
    if (c == "add_rations" && short_of_food(1.5)) lack = GUARD_POT_SHORT;
    if (c == "rotate_watch" && labor < 3) lack = WATCH_SHORT;
    if (c == "dismiss_guard" && get_int(dict_ref(state, "population"), "guards") <= 0) lack = NO_GUARD;
  } else if (event_id == "steward_accounting" && c == "appoint") {
    // Silver is named before the village's trust.
    if (silver < 120) {
      lack = STEWARD_SILVER;
    } else if (attitude < 10) {
      lack = STEWARD_DISTRUST;
    }
  }
  // A default verdict stands for permission; the texts are used only when something is lacking.
  if (lack) return refusal(lack->title, lack->body);
  return {};
}

Value Chapter1HouseholdEvents::resolve(const Chapter1LongformSystem& economy, const Value& state,
                                       const std::string& event_id, const std::string& choice_id,
                                       Value& rolls) {
  // Expects a pair that check has let through for this same state, as nothing is tested again. The
  // last else of an event takes whatever choice is left, so an unchecked id would run as that
  // choice.
  Draft d(economy, state);
  const std::string& c = choice_id;
  int64_t bones = 0;

  if (event_id == "refugee_arrival") {
    if (c == "relief") {
      d.food_draw(1.5);
      d.people("refugees", 3);
      // The refugee and bandit events pass a fallback for a meter that has no value yet, 10 for
      // unrest and 5 for bandits. With the meter missing, relief gives 10 - 8 = 2 and refuse 10 +
      // 6 = 16.
      d.meter("public_unrest", -8, 10);
      d.attitude(6);
    } else if (c == "recruit_workers") {
      d.people("refugees", 1);
      d.people("workers", 2);
    } else {  // refuse
      d.meter("public_unrest", 6, 10);
      d.attitude(-4);
    }
  } else if (event_id == "bandit_warning") {
    if (c == "fortify") {
      d.use_items(Value{{"wood_bundle", -4}, {"stone_chunk", -2}});
      d.spend_labor(4);
      d.people("guards", 2);
      d.meter("bandit_threat", 8, 5);
      // Adds to the score of the incoming state, so a manor at 30 ends at 50.
      d.defense(d.defense_score() + 20, FORTIFY_DEFENSE_STATE);
    } else if (c == "bribe_scouts") {
      d.pay(80);
      d.meter("bandit_threat", -8, 5);
      d.meter("official_attention", 2);
    } else if (c == "share_rations") {
      d.food_draw(2.0);
      d.meter("public_unrest", -4, 10);
      d.attitude(4);
    } else {  // ignore
      d.meter("bandit_threat", 15, 5);
    }
  } else if (event_id == "liu_rent") {
    if (c == "pay_rent") {
      d.pay(120);
      d.meter("liu_pressure", -12);
      d.meter("official_attention", 2);
    } else if (c == "public_resist") {
      d.meter("liu_pressure", 8);
      d.meter("public_unrest", -6);
      d.attitude(4);
    } else {  // market_trick
      d.meter("liu_pressure", -4);
      d.meter("official_attention", 6);
    }
  } else if (event_id == "official_audit") {
    const int64_t counting_house = get_int(dict_ref(state, "market"), "counting_house_level");
    if (c == "bribe_clerk") {
      d.pay(160);
      d.meter("official_attention", -14);
      d.meter("liu_pressure", 3);
    } else if (c == "show_books") {
      // Stronger at higher levels: level 1 takes off 12 and level 3 takes off 16, down to the
      // meter's floor of 0.
      d.meter("official_attention", -(10 + 2 * counting_house));
    } else {  // offer_grain
      d.food_draw(2.0);
      d.meter("official_attention", -8);
    }
  } else if (event_id == "public_unrest") {
    if (c == "share_food") {
      d.food_draw(1.5);
      d.meter("public_unrest", -10);
      d.attitude(3);
    } else if (c == "public_accounting") {
      d.meter("public_unrest", -8);
      d.meter("official_attention", 3);
      d.meter("liu_pressure", 2);
      d.attitude(2);
    } else {  // strict_rules
      d.meter("public_unrest", 6);
      d.attitude(-3);
    }
  } else if (event_id == "sickness_spread") {
    if (c == "brew_herbs") {
      d.use_items(Value{{"wild_herbs", -1}});
      d.recover_one_sick();
      d.meter("famine_pressure", -3);
      d.relation("vuz", 2);
    } else if (c == "isolate_rest") {
      d.spend_labor(3);
      d.recover_one_sick();
      d.meter("public_unrest", 2);
      d.relation("vuz", 1);
    } else {  // endure_sickness
      // The price of doing nothing is one more sick person, taken from the groups in their fixed
      // order; brewing and resting move one person the other way.
      d.make_one_sick();
      d.meter("famine_pressure", 4);
      d.relation("vuz", -2);
    }
  } else if (event_id == "guard_ration_complaint") {
    if (c == "add_rations") {
      d.food_draw(1.5);
      d.meter("public_unrest", -6);
      d.meter("bandit_threat", -4);
      d.attitude(2);
    } else if (c == "rotate_watch") {
      d.spend_labor(3);
      d.meter("public_unrest", -4);
      d.meter("bandit_threat", 2);
    } else {  // dismiss_guard
      d.people("guards", -1);
      d.meter("public_unrest", -2);
      d.meter("bandit_threat", 8);
      // The floor is applied here because defense() stores what it is given: a score of 5 becomes
      // 0 and not -3.
      d.defense(std::max<int64_t>(0, d.defense_score() - 8), DISMISS_DEFENSE_STATE);
    }
  } else if (event_id == "steward_accounting") {
    if (c == "appoint") {
      d.people("stewards", 1);
      // Written to the draft's economy section, which close sends out because this event does not
      // close as a hunt. A missing income counts as 0 and becomes 1.
      d.economy_section["daily_labor_income"] = get_int(d.economy_section, "daily_labor_income") + 1;
      d.meter("public_unrest", -6);
      d.meter("official_attention", -4);
      d.pay(120);
    } else if (c == "suwan_temp") {
      d.meter("official_attention", -5);
      d.meter("public_unrest", -2);
      d.relation("vuz", 1);
    } else {  // delay
      d.meter("public_unrest", 6);
      d.meter("official_attention", 4);
    }
  } else if (event_id == "wilderness_hunt") {
    if (c == "recover_bones") {
      // The one random step of all the choices, so the others leave `rolls` untouched. A roll of
      // 0.49 gives one bone, 0.5 gives two.
      bones = RollBuffer::take(rolls, 0.0) < 0.5 ? 1 : 2;
      d.use_items(Value{{"animal_bone", bones}});
      // Books the same number under "event", so the ledger agrees with the bones added to the
      // inventory on the line above.
      d.effects["acquisition_ledger_change"] = Value{{"animal_bone", Value{{"event", bones}}}};
    }
  }
  // Runs last, when the draft holds all changes: it copies the sections into the effects, and
  // anything changed in them afterwards would be lost.
  return close(d, event_id, choice_id, bones);
}

// --- Key choices --------------------------------------------------------------------------------

Value Chapter1HouseholdEvents::key_choices(const Value& milestones) {
  // Goes through the table, not the milestones, so the rows come in table order whatever the order
  // of play, and choices without summary wording leave no trace.
  Value rows = Value::array();
  for (const KeyChoice& row : key_choice_rows()) {
    const Value* picked = find(milestones, std::string(row.event) + "_choice");
    // Skips events not yet resolved, stored values that are not text, and the rows of the choices
    // not taken, so an event yields at most one row.
    if (picked == nullptr || !picked->is_string() || picked->get<std::string>() != row.choice) continue;
    // The id joins both parts, for example "liu_rent_pay_rent", which keeps it distinct for each
    // event and choice in the table.
    rows.push_back(Value{{"id", std::string(row.event) + "_" + row.choice},
                         {"title", row.event_title},
                         {"choice", row.text},
                         {"consequence", row.consequence},
                         {"tone", row.tone}});
  }
  return rows;
}

}  // namespace tv
