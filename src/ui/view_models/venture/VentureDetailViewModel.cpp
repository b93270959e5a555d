// VentureDetailViewModel: see the header.

#include "ui/view_models/venture/VentureDetailViewModel.h"

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// Builds the detail page of one venture by layering three sources: the live snapshot, the packaged
// chapter JSON and texts built in here. The venture id is settled first, from the parameters, the
// overview's selection or a default, and it picks the config entry and the live record. The stage
// found from these then drives the objectives, story, icons and locks. Both JSON files are read
// again during a build that needs them, and nothing is cached or written back. Each list on the
// page falls back to a default row or set when its source gives none.
const char* const ART = "25_chanye/";
// The order is the order of the steps on the page when the snapshot supplies no chain.
// stage_number and stage_label test for the same ids, so a new stage has to be added in all three.
const char* const STAGES[] = {"clue", "research", "prototype", "proof", "scale"};

std::string art(const char* file) { return std::string(ART) + file; }

// An unreadable file, invalid JSON and a root that is not an object all give an empty object, so
// callers can look things up without a check and simply find nothing.
Value read_packaged(const char* path) {
  const auto text = files::read_text(path);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed && parsed->is_object() ? *parsed : Value::object();
}

// The first entry with the id wins, and nullptr means there is none. The pointer leads into
// `file`, so the caller has to keep that Value alive while using it.
const Value* entry_with_id(const Value& file, const char* list_key, const std::string& id) {
  for (const Value& entry : R::list(file, list_key)) {
    if (entry.is_object() && R::text(entry, "id") == id) return &entry;
  }
  return nullptr;
}

std::string stage_number(const std::string& stage) {
  if (stage == "clue") return "一";
  if (stage == "research") return "二";
  if (stage == "prototype") return "三";
  if (stage == "proof") return "四";
  if (stage == "scale") return "五";
  return "";
}

// The icon depends on the venture's stage, not on the objective, so all objectives taken from the
// snapshot share one icon. Stages not tested here, such as clue, research and locked, get the last
// one.
std::string objective_icon(const std::string& stage) {
  if (stage == "prototype") return art("chanye_028.png");
  if (stage == "proof") return art("chanye_024.png");
  if (stage == "scale") return art("chanye_016.png");
  return art("chanye_009.png");
}

Value default_objective(const std::string& stage) {
  // These starting values are the text for the scale stage and also catch an unknown stage. The
  // research and prototype branches set no icon and so keep this one.
  const char* title = "接长期订单";
  const char* body = "去粮市接药铺、客栈清洁订单，把技术换成月收益。";
  const char* icon = "chanye_016.png";
  if (stage == "locked") {
    title = "等待产业线索";
    body = "先完成红薯首收，村里才会暴露新的民生需求。";
    icon = "chanye_009.png";
  } else if (stage == "clue") {
    title = "推演关键知识";
    body = "前往科技树研究肥皂制作，把草木灰水与油脂比例拆清。";
    icon = "chanye_028.png";
  } else if (stage == "research") {
    title = "工坊试制粗皂";
    body = "知识已经推明，备齐草木灰、油脂、木炭，开第一炉粗皂。";
  } else if (stage == "prototype") {
    title = "工坊试制粗皂";
    body = "备齐草木灰、油脂、木炭，开第一炉粗皂。";
  } else if (stage == "proof") {
    title = "当众证明";
    body = "用粗皂洗净油污，让村民看见白边。";
    icon = "chanye_024.png";
  }
  return Value{{"title", title}, {"body", body}, {"progress", "0/1"}, {"done", false}, {"icon", art(icon)}};
}

// Used only when the config has no story for the stage. It knows the stage but not the venture, so
// a line that needs its own wording has to bring it in `story_by_stage`.
std::string default_story(const std::string& stage) {
  if (stage == "locked")
    return "荒年里，干净还不是体面，而是活命。等第一轮红薯收获后，脏病与油污会把这条产业线推到你眼前。";
  if (stage == "clue" || stage == "research")
    return "你想起异世肥皂之法：利灰水之碱，合油脂之性，去污洁身，尚可防病杀菌。";
  if (stage == "prototype") return "灰水煮开，油脂入锅，第一炉粗皂未必好看，却足以把烬原的脏污洗出一道白边。";
  if (stage == "proof")
    return fmt("%s仍有疑色，村民也等着看笑话。只要当众洗净油污，这门新生意便能立住。",
               PlayerFacingNames::person_name("vuz"));
  return "一块小小的白皂，让药铺和客栈都改了眼神。干净成了生意，也成了庄园长期收益。";
}

std::string hero_image(const std::string& id) {
  if (id == "soap") return "assets/images/transparent/21_bg/bg_warehouse2.png";
  if (id == "salt") return "assets/images/transparent/21_bg/bg_warehouse.png";
  if (id == "wine") return "assets/images/transparent/21_bg/bg_teahouse.png";
  return "assets/images/transparent/10_storylines/final.png";
}

// Only a fallback, since the config's own poem is preferred; hero_image, by contrast, is taken
// from the id alone.
std::string hero_poem(const std::string& id) {
  if (id == "soap") return "以灰为水，以油成皂\n清污洁身，惠泽乡邻";
  if (id == "salt") return "卤水晒白，百味有根\n待月账稳定，再开盐路";
  if (id == "wine") return "粮香入曲，烈气藏坛\n待余粮成势，再酿新财";
  return "现代法子落到烬原，先从一条线索开始。";
}

// Searches again from the start after each removal, so a match formed by joining the two sides is
// removed too. The word must not be empty: an empty one is found at position 0 each time and the
// loop would not end.
void erase_all(std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word))
    text.erase(at, word.size());
}

}  // namespace

std::string VentureDetailViewModel::stage_label(const std::string& stage) {
  if (stage == "clue") return "线索";
  if (stage == "research") return "推演";
  if (stage == "prototype") return "试制";
  if (stage == "proof") return "扬名";
  if (stage == "scale") return "扩产";
  return "未发现";
}

Value VentureDetailViewModel::build_view(const Value& snapshot_in, const Value& params_in) {
  // Static so that the references below can bind to it when an argument is not an object; a
  // temporary would not serve for both outcomes without copying the snapshot.
  static const Value empty = Value::object();
  const Value& snapshot = snapshot_in.is_object() ? snapshot_in : empty;
  const Value& params = params_in.is_object() ? params_in : empty;
  const Value& overview = R::section(snapshot, "venture_overview");
  std::string id = R::text(params, "venture_id");
  if (id.empty()) id = R::text(overview, "selected_venture_id");
  if (id.empty()) id = "soap";

  const Value ventures_file = read_packaged("res://ui/gameplay/data/ventures_chapter1.json");
  const Value* found = entry_with_id(ventures_file, "ventures", id);
  const Value config =
      found != nullptr ? *found : Value{{"id", id}, {"name", "产业预研"}, {"tag", "条件不足"}};
  const Value& raw = R::section(R::section(R::section(snapshot, "ventures"), "ventures"), id);

  Value selected = R::copy_dict(overview, "selected");
  // The overview's detail describes the venture selected there. If the parameters ask for "salt"
  // while "soap" is selected, it has to be thrown away, or the page would show soap's stage and
  // objectives under salt.
  if (R::text(selected, "id") != id) selected = Value::object();
  if (selected.empty()) {
    std::string candidate = R::text(config, "name");
    if (candidate.empty()) {
      for (const Value& card : R::list(overview, "ventures"))
        if (card.is_object() && R::text(card, "id") == id) candidate = R::text(card, "name");
    }
    // Rebuilt from the live record, with "locked" as the stage if there is none. The empty chain
    // and objectives make the defaults further down take over.
    selected = Value{{"name", PlayerFacingNames::display_name(id, candidate, "未命名产业")},
                     {"stage", R::text(raw, "stage", "locked")},
                     {"stage_chain", Value::array()},
                     {"objectives", Value::array()},
                     {"monthly_profit_wen", R::whole(raw, "monthly_profit_wen")}};
  }
  std::string stage = R::text(selected, "stage");
  if (stage.empty()) stage = R::text(raw, "stage", "locked");

  std::string name = R::text(selected, "name");
  if (name.empty()) name = R::text(config, "name", "产业传奇");
  const std::string suffix = "产业";
  // Drops a closing "产业", because the title already begins with "产业传奇": "肥皂产业" becomes "肥皂". Sizes
  // are in bytes, which is sound here since whole strings are compared. The ending is tested
  // before "预研" is removed, so the order affects names that contain both.
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.erase(name.size() - suffix.size());
  erase_all(name, "预研");

  const Value& labels = R::section(config, "stage_labels");
  Value steps = Value::array();
  const Value& chain = R::list(selected, "stage_chain");
  if (chain.empty()) {
    for (const char* s : STAGES)
      steps.push_back(Value{{"id", s},
                            {"number", stage_number(s)},
                            {"label", R::text(labels, s, stage_label(s))},
                            {"status", "locked"},
                            {"active", false}});
  } else {
    // Rows from the snapshot bring their own label and status, and the config's stage labels are
    // not consulted for them. `active` is derived from the status so that the two cannot differ.
    for (const Value& row : chain) {
      if (!row.is_object()) continue;
      const std::string sid = R::text(row, "id");
      const std::string status = R::text(row, "status", "locked");
      steps.push_back(Value{{"id", sid},
                            {"number", stage_number(sid)},
                            {"label", R::text(row, "label", stage_label(sid))},
                            {"status", status},
                            {"active", status == "active"}});
    }
  }

  Value objectives = Value::array();
  for (const Value& o : R::list(selected, "objectives")) {
    // Only the first three valid objectives are shown; rows that are not objects do not use up a
    // place.
    if (!o.is_object() || objectives.size() >= 3) continue;
    const bool done = R::flag(o, "done");
    objectives.push_back(Value{{"title", R::text(o, "title")},
                               {"body", R::text(o, "body")},
                               {"progress", done ? "1/1" : "0/1"},
                               {"done", done},
                               {"icon", objective_icon(stage)}});
  }
  if (objectives.empty()) objectives.push_back(default_objective(stage));

  std::string recipe_id = R::text(config, "prototype_recipe_id");
  // Only soap has a built-in recipe. Another venture without a configured one skips the lookup and
  // gets the single placeholder material.
  if (recipe_id.empty() && id == "soap") recipe_id = "rough_soap";
  Value materials = Value::array();
  if (!recipe_id.empty()) {
    // Has to stay a named local, because `recipe` points into it.
    const Value recipes = read_packaged("res://ui/gameplay/data/workshop_recipes_chapter1.json");
    if (const Value* recipe = entry_with_id(recipes, "recipes", recipe_id)) {
      for (const auto& [item, need_value] : R::section(*recipe, "materials").items()) {
        if (materials.size() >= 4) break;
        // A need that is not a number counts as 0, which shows "待定" and is treated as ready. With
        // a need of 3 and a stock of 2 the row reads "2/3" and is not ready; at a stock of 3 it
        // is.
        const int64_t need = is_number(need_value) ? as_int(need_value) : 0;
        const int64_t stock = R::whole(R::section(snapshot, "inventory"), item);
        materials.push_back(
            Value{{"item_id", item},
                  {"name", PlayerFacingNames::name_of(item)},
                  {"icon", R::text(R::section(snapshot, "item_icons"), item, art("chanye_046.png"))},
                  {"amount_text",
                   need > 0 ? std::to_string(stock) + "/" + std::to_string(need) : std::string("待定")},
                  {"ready", need <= 0 || stock >= need}});
      }
    }
  }
  if (materials.empty())
    materials.push_back(Value{{"item_id", ""},
                              {"name", "关键材料"},
                              {"icon", art("chanye_046.png")},
                              {"amount_text", "待发现"},
                              {"ready", false}});

  // Benefits stay locked through all earlier stages and open only at scale.
  const bool scaled = stage == "scale";
  Value benefits = Value::array();
  for (const Value& b : R::list(config, "benefits")) {
    if (!b.is_object()) continue;
    benefits.push_back(Value{{"title", R::text(b, "title", "产业收益")},
                             {"icon", R::text(b, "icon", art("chanye_046.png"))},
                             {"locked", !scaled}});
  }
  // Without benefit rows of its own a line says what it is reckoned to yield a month, not a bare heading.
  if (benefits.empty()) {
    const int64_t monthly = R::whole(config, "monthly_profit_wen");
    benefits.push_back(Value{
        {"title", monthly > 0 ? "月度收益 · 约" + PlayerFacingNames::format_money_wen(monthly) : "月度收益"},
        {"icon", art("chanye_046.png")},
        {"locked", !scaled}});
  }
  // This figure comes from the live venture, while the one above is the config's estimate. The row
  // is added last and the list is then cut to four from the end, so with four configured benefits
  // it is the one that goes.
  if (R::whole(selected, "monthly_profit_wen") > 0)
    benefits.push_back(Value{{"title", "账面月利"}, {"icon", art("chanye_028.png")}, {"locked", !scaled}});
  while (benefits.size() > 4) benefits.erase(benefits.size() - 1);

  const Value& stories = R::section(config, "story_by_stage");
  const std::string story = has(stories, stage) ? R::text(stories, stage) : default_story(stage);

  Value actions = Value::array();
  // The overview's actions belong to the venture selected there, so a page opened for another one
  // takes none of them and gets the waiting card instead.
  if (R::text(overview, "selected_venture_id") == id) {
    for (const Value& a : R::list(overview, "actions")) {
      if (!a.is_object()) continue;
      Value card = a;
      // Only fills a gap: an action that names its own texture keeps it.
      if (!has(card, "texture")) card["texture"] = art("chanye_011_blank.png");
      actions.push_back(std::move(card));
    }
  }
  if (actions.empty())
    actions.push_back(Value{{"id", "venture_wait"},
                            {"title", "等待线索"},
                            {"description", "条件不足，先回科技树查看产业槽位。"},
                            {"type", "disabled"},
                            {"state", "locked"},
                            {"target_route", "tech_tree"},
                            {"texture", art("chanye_022.png")}});
  // Added in every case, but the cut to two below removes from the end. With no overview action
  // the page shows the waiting card and this one; with one, that action and this one; with two or
  // more, this card is dropped.
  actions.push_back(Value{{"id", "venture_side_story"},
                          {"title", "查看支线"},
                          {"description", "打开产业剧情线索与阶段记录。"},
                          {"type", "secondary"},
                          {"state", stage == "locked" ? "locked" : "available"},
                          {"command", Value{{"type", "story.play_side_arc"},
                                            {"arc_id", R::text(config, "side_arc_id", id + "_arc")}}},
                          {"texture", art("chanye_022.png")}});
  while (actions.size() > 2) actions.erase(actions.size() - 1);

  // A configured subtitle replaces the whole line. Otherwise tag and stage are joined: an id
  // missing from the file, with a locked stage, reads "条件不足 · 未发现".
  const std::string subtitle = has(config, "subtitle")
                                   ? R::text(config, "subtitle")
                                   : R::text(config, "tag", "产业") + " · " + stage_label(stage);
  return Value{{"venture_id", id},
               {"title", "产业传奇 · " + name},
               {"subtitle", subtitle},
               {"seal_texture", art("chanye_002.png")},
               {"back_texture", art("chanye_001.png")},
               {"hero_image", hero_image(id)},
               {"hero_poem", R::text(config, "hero_poem", hero_poem(id))},
               {"stage_steps", std::move(steps)},
               {"objectives", std::move(objectives)},
               {"materials", std::move(materials)},
               {"benefits", std::move(benefits)},
               {"story", story},
               {"actions", std::move(actions)}};
}

}  // namespace tv
