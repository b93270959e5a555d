/*
 * Turns a story snapshot and the reader's params into the dictionary that one reading page is
 * drawn from. build_view picks the script, filters its pages, hands them to split_script_pages and
 * reads dialogue, choices, image and voice from the page at the clamped index. split_script_pages
 * leans on paginate_paragraphs, which cuts text into sentences, then bounded pieces, and groups
 * them by length and matching voice line. Nothing but constant tables is kept between calls, so a
 * page index keeps its meaning only while script and filter stay the same. refused_choice and
 * mainline_choice_command serve the answer to a choice and are not called by build_view.
 */
#include "ui/view_models/story/StoryCinematicViewModel.h"

// Sections: texts and tables · sentences and pieces · pagination · the page
// view.

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

constexpr const char* NARRATOR = "旁白";
constexpr const char* DEFAULT_VOLUME = "烬原纪事";
constexpr const char* DEFAULT_SECTION = "未写下的长卷";
constexpr const char* VERTICAL_TAG = "主线长卷";
constexpr const char* CHOICE_TITLE = "继续";
constexpr const char* CHOICE_REFUSED_REASON = "选择暂时办不成";
constexpr const char* CHOICE_DESCRIPTION = "把这条路写进纪事。";
// Auto-read waits the base plus reading time, clamped between the two bounds: 56 characters give
// 1.8 + 56 / 18, about 4.9 seconds. Up to 21 characters stay at the 3 second floor, and the
// ceiling of 10 is reached from 148 on.
constexpr double AUTO_BASE_SECONDS = 1.8;
constexpr double AUTO_CHARS_PER_SECOND = 18.0;
constexpr double AUTO_MIN_SECONDS = 3.0;
constexpr double AUTO_MAX_SECONDS = 10.0;

// Held as code points so that one lookup tests one whole character. Commas and ASCII stops are
// absent, so text that uses only those is cut by length in bounded_text_chunks.
const std::u32string SENTENCE_ENDS = U"。！？；";
const std::u32string CLOSING_QUOTES = U"\"'”’】》」』）)]〉";

struct PortraitRow {
  std::vector<std::string> names;
  const char* file;  // under PORTRAIT_DIR; nullptr: the system portrait
};

const std::vector<PortraitRow>& portrait_rows() {
  static const std::vector<PortraitRow> rows{
      {{"薪火系统", "系统", "系统音"}, nullptr},
      {{"vuz"}, "GuQingYi_Half.png"},
      {{"doz", "丫丫"}, "ShenYaya_Half.png"},
      {{"苏婉", "陈寡妇", "苏晴", "田芸娘"}, "SuWan_Half.png"},
      {{"铁牛"}, "TieNiu_Half.png"},
      {{"王老汉", "王大爷"}, "WangLaoHan_Half.png"},
      {{"村民", "老驿卒"}, "OldMan2_Half.png"},
      {{"药铺掌柜", "周郎中"}, "NPC_LangZhong.png"},
      {{"厨户"}, "NPC_FatMan.png"},
      {{"赵管家"}, "ZhaoGuanJia_Half.png"},
      {{"zu"}, "ShenLin_Half.png"},
      {{"李婶", "张婶"}, "LiShen_Half.png"},
      {{"刘大户"}, "LiuDahu_Half.png"},
      {{"刘里正", "刘二狗", "吴货郎", "探马", "家丁", "马脚夫", "粮贩", "掌柜", "现货行", "当铺"},
       "LinXiao_Half.png"},
      {{"柳娘子"}, "npc_020_Half.png"},
      {{"冯铁匠", "孙铁匠", "李铁锤"}, "npc_023_Half.png"},
      {{"李木匠", "张猎户", "郑屠户"}, "npc_022_Half.png"},
  };
  return rows;
}

const Value& empty_dict() {
  static const Value empty = Value::object();
  return empty;
}

bool is_ascii_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

std::string trimmed_text(const Value& v) {
  return v.is_string() ? trim(v.get<std::string>()) : std::string();
}

bool non_empty_array(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_array() && !v->empty();
}

std::string joined(const Value& texts, std::string_view sep) {
  std::vector<std::string> parts;
  if (texts.is_array())
    for (const Value& t : texts)
      if (t.is_string()) parts.push_back(t.get<std::string>());
  return join(parts, sep);
}

}  // namespace

// ============================================================================
// Texts and tables
// ============================================================================

std::string StoryCinematicViewModel::avatar_for_speaker(const std::string& speaker) {
  if (speaker.empty() || speaker == NARRATOR) return {};
  for (const PortraitRow& row : portrait_rows()) {
    // The whole name has to match: 药铺掌柜 finds its own row and does not fall to the one for 掌柜.
    if (std::find(row.names.begin(), row.names.end(), speaker) == row.names.end()) continue;
    return row.file == nullptr ? std::string(SYSTEM_PORTRAIT) : std::string(PORTRAIT_DIR) + row.file;
  }
  // An unlisted speaker still gets a face, so show_avatar in build_view never goes with an empty
  // path.
  return std::string(PORTRAIT_DIR) + "OldMan2_Half.png";
}

// Twelve shichen make a day: 30 gives 2日6时辰, 24 gives 2日 and 5 gives 5时辰. Zero or less gives an
// empty text.
std::string StoryCinematicViewModel::format_time_cost(int64_t shichen) {
  if (shichen <= 0) return {};
  const int64_t days = shichen / 12, rest = shichen % 12;
  if (days == 0) return fmt("%d时辰", rest);
  if (rest == 0) return fmt("%d日", days);
  return fmt("%d日%d时辰", days, rest);
}

std::string StoryCinematicViewModel::time_text(int64_t seconds) {
  // Negative input counts as zero. Minutes are not carried into hours: 125 reads 02:05 and 6000
  // reads 100:00.
  seconds = std::max<int64_t>(seconds, 0);
  return fmt("%02d:%02d", seconds / 60, seconds % 60);
}

double StoryCinematicViewModel::auto_seconds_for_text(const std::string& text) {
  // Line breaks go first, so the blank lines between joined pieces do not lengthen the wait.
  const size_t n = text_length(trim(replace_all(text, "\n", "")));
  return std::clamp(AUTO_BASE_SECONDS + double(n) / AUTO_CHARS_PER_SECOND, AUTO_MIN_SECONDS,
                    AUTO_MAX_SECONDS);
}

// ============================================================================
// Sentences and pieces
// ============================================================================

std::vector<std::string> StoryCinematicViewModel::split_into_sentences(const std::string& text) {
  // Works on code points and keeps each end mark with its sentence: 走！」他说。 gives 走！」 and 他说。 as
  // two sentences. Blank results are dropped by flush.
  const std::u32string chars = utf8_decode(text);
  std::vector<std::string> out;
  std::u32string current;
  auto flush = [&] {
    const std::string s = trim(utf8_encode(current));
    if (!s.empty()) out.push_back(s);
    current.clear();
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    current.push_back(chars[i]);
    if (SENTENCE_ENDS.find(chars[i]) == std::u32string::npos) continue;
    // One closing mark right after the end belongs to the sentence.
    if (i + 1 < chars.size() && CLOSING_QUOTES.find(chars[i + 1]) != std::u32string::npos)
      current.push_back(chars[++i]);
    flush();
  }
  // Text after the last end mark becomes a sentence of its own; without this call a paragraph with
  // no end mark would vanish.
  flush();
  return out;
}

std::vector<std::string> StoryCinematicViewModel::bounded_text_chunks(const std::string& text, size_t limit) {
  std::vector<std::string> out;
  const std::u32string chars = utf8_decode(text);
  // A zero limit would leave `at` where it is, and the loop would never end.
  if (limit == 0) limit = 1;
  // Counts code points, so no character is split; 120 characters at a limit of 56 give 56, 56 and
  // 8.
  for (size_t at = 0; at < chars.size(); at += limit) out.push_back(utf8_encode(chars.substr(at, limit)));
  return out;
}

std::string StoryCinematicViewModel::normalized_match_text(const std::string& text) {
  // Both sides of a voice match pass through here, so line breaks, ASCII spacing and a trailing
  // ellipsis cannot keep a line from its text. Other punctuation stays and has to agree.
  std::u32string chars = utf8_decode(trim(text));
  chars.erase(std::remove_if(chars.begin(), chars.end(), is_ascii_space), chars.end());
  if (!chars.empty() && chars.back() == U'…') chars.pop_back();
  if (chars.size() >= 3 && chars.compare(chars.size() - 3, 3, U"...") == 0) chars.resize(chars.size() - 3);
  return utf8_encode(chars);
}

// Containment is tried both ways: a long voice line contains the pieces cut from it, and a short
// one may sit inside a longer piece. The first hit in list order wins, so a very short piece goes
// to the earliest line that contains it.
int StoryCinematicViewModel::matching_voice_line_index(const std::string& piece, const Value& voice_lines) {
  const std::string p = normalized_match_text(piece);
  if (p.empty() || !voice_lines.is_array()) return -1;
  for (size_t i = 0; i < voice_lines.size(); ++i) {
    const Value& line = voice_lines[i];
    if (!line.is_object()) continue;
    const std::string t = normalized_match_text(get_string(line, "text"));
    // An empty text is found inside every string, so a blank line that was not skipped would match
    // whatever piece came along.
    if (t.empty()) continue;
    if (t.find(p) != std::string::npos || p.find(t) != std::string::npos) return int(i);
  }
  return -1;
}

// ============================================================================
// Pagination
// ============================================================================

std::vector<StoryCinematicViewModel::Group> StoryCinematicViewModel::paginate_paragraphs(
    const Value& paragraphs, const Value& voice_lines) {
  // Fills pages greedily. Sentences of 30, 20 and 10 characters with the same voice match give one
  // page of 50 and one of 10, since 60 would pass PAGE_CHARS. A paragraph border alone does not
  // start a new page.
  std::vector<Group> groups;
  if (!paragraphs.is_array()) return groups;
  Group current;
  size_t current_chars = 0;
  for (const Value& paragraph : paragraphs) {
    const std::string text = trimmed_text(paragraph);
    if (text.empty()) continue;
    for (const std::string& sentence : split_into_sentences(text)) {
      for (const std::string& piece : bounded_text_chunks(sentence, PAGE_CHARS)) {
        const size_t length = text_length(piece);
        const int voice = matching_voice_line_index(piece, voice_lines);
        // The emptiness test keeps a blank group from being stored when the first piece already
        // differs from the default voice_index. Going from a matched line to -1 is a change too,
        // so all pieces of a group share one index.
        if (!current.pieces.empty() &&
            (current_chars + length > PAGE_CHARS || voice != current.voice_index)) {
          groups.push_back(std::move(current));
          current = Group{};
          current_chars = 0;
        }
        if (current.pieces.empty()) current.voice_index = voice;
        current.pieces.push_back(piece);
        current_chars += length;
      }
    }
  }
  if (!current.pieces.empty()) groups.push_back(std::move(current));
  return groups;
}

Value StoryCinematicViewModel::split_script_pages(const Value& pages) {
  Value out = Value::array();
  if (!pages.is_array()) return out;
  for (const Value& authored : pages) {
    if (!authored.is_object()) continue;
    Value page = authored;
    // A page with only a film is not split: it passes through with its video_path and is not
    // marked as an intro here.
    const bool has_payload = non_empty_array(page, "paragraphs") || non_empty_array(page, "voice_lines") ||
                             non_empty_array(page, "choices");
    if (!trimmed_text(value_ref(page, "video_path")).empty() && has_payload) {
      // The intro keeps the page's other keys, such as its scene image and side_beat_id, but has
      // nothing to read or answer.
      Value intro = page;
      intro["is_video_intro"] = true;
      intro["paragraphs"] = Value::array();
      intro["voice_lines"] = Value::array();
      intro["choices"] = Value::array();
      intro["subtitle_text"] = "";
      out.push_back(std::move(intro));
      page.erase("video_path");
    }
    const Value& voices = array_ref(page, "voice_lines");
    const std::vector<Group> groups = paginate_paragraphs(value_ref(page, "paragraphs"), voices);
    // No readable paragraph, as on a page of choices or voice lines only: it stays one page with
    // its lists untouched.
    if (groups.empty()) {
      out.push_back(std::move(page));
      continue;
    }
    // Several groups can match the same line when its text fills more than one page. Only the
    // first carries the line, so moving on does not attach the same audio again.
    std::vector<bool> voice_taken(voices.size(), false);
    for (size_t g = 0; g < groups.size(); ++g) {
      Value reading = page;
      Value pieces = Value::array();
      for (const std::string& p : groups[g].pieces) pieces.push_back(p);
      reading["paragraphs"] = pieces;
      reading["choices"] = g + 1 == groups.size() ? get_array(page, "choices") : Value::array();
      Value lines = Value::array();
      const int vi = groups[g].voice_index;
      if (vi >= 0 && size_t(vi) < voices.size() && !voice_taken[size_t(vi)]) {
        lines.push_back(voices[size_t(vi)]);
        voice_taken[size_t(vi)] = true;
      }
      reading["voice_lines"] = lines;
      reading["subtitle_text"] = join(groups[g].pieces, "\n\n");
      out.push_back(std::move(reading));
    }
  }
  return out;
}

// ============================================================================
// The page view
// ============================================================================

Value StoryCinematicViewModel::refused_choice(const Value& choice, const Value& refusal) {
  Value out = choice.is_object() ? choice : Value::object();
  std::string why = trimmed_text(value_ref(refusal, "body"));
  if (why.empty()) why = trimmed_text(value_ref(refusal, "title"));
  if (why.empty()) why = CHOICE_REFUSED_REASON;
  out["state"] = "locked";
  out["disabled_reason"] = why;
  // The cost text is replaced as well, so the effect hint that build_view put there is gone once
  // the choice is closed.
  out["cost"] = why;
  return out;
}

Value StoryCinematicViewModel::mainline_choice_command(const Value& story_snapshot,
                                                       const std::string& script_id,
                                                       const std::string& choice_id) {
  const Value& mainline = ViewReads::section(story_snapshot, "mainline");
  const Value& beat = ViewReads::section(mainline, "current_beat");
  // Both tests are needed: a choice may be active for a script other than the one being read.
  if (get_string(mainline, "phase") != "choice_active" || get_string(beat, "choice_script_id") != script_id)
    return Value::object();
  if (const Value* c = find(ViewReads::section(beat, "choice_commands"), choice_id);
      c != nullptr && c->is_object())
    return *c;
  return Value{{"type", "mainline.resolve_choice"},
               {"beat_id", get_string(mainline, "active_beat_id")},
               {"choice_id", choice_id}};
}

Value StoryCinematicViewModel::build_view(const Value& snapshot, const Value& params) {
  const Value& story = ViewReads::section(snapshot, "story");
  const Value& given_script = ViewReads::section(params, "script");
  const Value& script = given_script.empty() ? ViewReads::section(story, "current_script") : given_script;
  const Value& side_context = ViewReads::section(params, "side_story_context");

  // 1-3. Pages, the mainline filter, pagination.
  Value authored = Value::array();
  const Value& all_pages = ViewReads::list(script, "pages");
  // Filtering comes before the split, so a kept page still has its text paginated, and page_index
  // counts only the pages cut from what was kept. If no page has choices, the whole script is
  // shown.
  if (get_bool(params, "mainline_choice")) {
    for (const Value& p : all_pages)
      if (p.is_object() && non_empty_array(p, "choices")) authored.push_back(p);
    if (authored.empty()) authored = all_pages;
  } else {
    authored = all_pages;
  }
  const Value pages = split_script_pages(authored);
  const int64_t count = int64_t(pages.size());

  // 4. The current page.
  const int64_t index = count == 0 ? 0 : std::clamp<int64_t>(get_int(params, "page_index", 0), 0, count - 1);
  // An index before the first page or past the last was clamped to the nearest one. With no pages
  // an empty object stands in, and the reads below fall back to their defaults.
  const Value& page = count == 0 ? empty_dict() : pages[size_t(index)];

  // 5. Time line.
  const double progress = count <= 1 ? 1.0 : double(index) / double(count - 1);
  const int64_t duration = ViewReads::whole(script, "duration_seconds", 0);
  // Time is spread evenly over the pages: index 1 of 3 pages is progress 0.5, or 45 of 90 seconds.
  // A single page or none counts as finished, which also avoids dividing by zero.
  const int64_t elapsed = count <= 1 ? duration : round_to_int(double(duration) * progress);
  std::string mode = ViewReads::text(script, "presentation_mode", "");
  if (mode.empty()) mode = "video";

  // Dialogue.
  const Value& paragraphs = ViewReads::list(page, "paragraphs");
  const std::string visible = joined(paragraphs, "\n\n");
  const Value& voice_lines = ViewReads::list(page, "voice_lines");
  Value dialogue{
      {"speaker", NARRATOR}, {"text", visible}, {"audio_path", ""}, {"avatar", ""}, {"show_avatar", false}};
  if (!voice_lines.empty()) {
    // Speaker and sound come from the first line alone; a page cut from paragraphs carries at most
    // one.
    const Value& first = voice_lines[0].is_object() ? voice_lines[0] : empty_dict();
    const std::string speaker = get_string(first, "speaker");
    dialogue["text"] = visible.empty() ? get_string(first, "text") : visible;
    dialogue["audio_path"] = get_string(first, "audio_path");
    if (!speaker.empty() && speaker != NARRATOR) {
      dialogue["speaker"] = speaker;
      dialogue["avatar"] = avatar_for_speaker(speaker);
      dialogue["show_avatar"] = true;
    }
  }
  const std::string audio_path = get_string(dialogue, "audio_path");
  // The file has to be packaged too, so a line with a path but no file keeps its speaker and text
  // and is labelled 静读.
  const bool voice_enabled = !audio_path.empty() && StoryAssetCatalog::packaged_file_exists(audio_path);

  // Node time.
  const Value& node = ViewReads::section(story, "current_node");
  const Value& time_change = ViewReads::section(ViewReads::section(node, "on_view"), "time_change");
  const std::string node_time = format_time_cost(ViewReads::whole(time_change, "shichen", 0));

  // Choices.
  Value choices = Value::array();
  for (const Value& c : ViewReads::list(page, "choices")) {
    if (choices.size() >= MAX_CHOICES) break;
    const Value& choice = c.is_object() ? c : empty_dict();
    choices.push_back(Value{{"id", ViewReads::text(choice, "choice_id", "")},
                            {"title", ViewReads::text(choice, "title", CHOICE_TITLE)},
                            {"description", ViewReads::text(choice, "description", CHOICE_DESCRIPTION)},
                            {"cost", ViewReads::text(choice, "effect_hint", "")},
                            {"time_hint", ""},
                            {"icon_text", "择"},
                            {"type", "secondary"},
                            {"state", "available"}});
  }

  const bool is_intro = get_bool(page, "is_video_intro");
  // The first case that holds wins: film intro, choices, static story, then a speaker with a
  // portrait. A page with both choices and a speaker is therefore a choice_node.
  std::string variant = "narration_cg";
  if (is_intro) {
    variant = "video_intro";
  } else if (!choices.empty()) {
    variant = "choice_node";
  } else if (mode == "static_story") {
    variant = "text_narration";
  } else if (get_bool(dialogue, "show_avatar")) {
    variant = "character_dialogue";
  }

  // Skip permission: the node allows it and the script (or scene) was read once.
  const std::string script_id = ViewReads::text(script, "script_id", "");
  // A side scene is judged by its scene id within its arc, any other script by its script id.
  // Outside a side scene, a script without an id is never taken as read.
  bool read_before = false;
  if (!side_context.empty()) {
    const Value& arc =
        ViewReads::section(ViewReads::section(ViewReads::section(story, "side_story"), "arc_states"),
                           ViewReads::text(side_context, "arc_id", ""));
    const std::string scene_id = ViewReads::text(side_context, "scene_id", "");
    for (const Value& id : ViewReads::list(arc, "read_scene_ids"))
      if (id.is_string() && id.get<std::string>() == scene_id) read_before = true;
  } else if (!script_id.empty()) {
    for (const Value& id : ViewReads::list(story, "read_story_script_ids"))
      if (id.is_string() && id.get<std::string>() == script_id) read_before = true;
  }
  const Value& story_mode = ViewReads::section(node, "story_mode");
  const bool can_skip = ViewReads::flag(story_mode, "can_skip", true) && read_before;

  std::string node_id;
  // A script that has the key decides, even when its value is empty; the current node fills in
  // only when the key is absent. The image and overlay below go by the presence of their keys in
  // the same way.
  if (has(script, "node_id")) {
    node_id = ViewReads::text(script, "node_id", "");
  } else {
    node_id = ViewReads::text(story, "current_node_id", "");
  }

  std::string image = DEFAULT_SCENE_IMAGE;
  if (has(page, "scene_image")) {
    image = ViewReads::text(page, "scene_image", "");
  } else if (has(script, "scene_image")) {
    image = ViewReads::text(script, "scene_image", "");
  }
  std::string overlay = has(page, "overlay_text") ? ViewReads::text(page, "overlay_text", "")
                                                  : ViewReads::text(script, "section_title", "");

  Value chronicle = Value::array();
  for (const Value& entry : ViewReads::list(story, "chronicle")) {
    // An entry without script content is left out, so entry["script"] is read only where there is
    // something to open.
    if (!entry.is_object() || ViewReads::section(entry, "script").empty()) continue;
    chronicle.push_back(Value{{"title", ViewReads::text(entry, "title", DEFAULT_VOLUME)},
                              {"volume_title", ViewReads::text(entry, "volume_title", "")},
                              {"status_text", ViewReads::text(entry, "status_text", "")},
                              {"scene_image", ViewReads::text(entry, "scene_image", "")},
                              {"node_titles", get_array(entry, "node_titles")},
                              {"script", entry["script"]}});
  }

  const std::string dialogue_text = get_string(dialogue, "text");
  Value view = Value::object();
  view["title"] = ViewReads::text(script, "volume_title", DEFAULT_VOLUME);
  view["section_title"] = ViewReads::text(script, "section_title", DEFAULT_SECTION);
  view["presentation_mode"] = mode;
  view["display_variant"] = variant;
  view["is_video_intro"] = is_intro;
  view["time_text"] = time_text(elapsed) + " / " + time_text(duration);
  view["elapsed_seconds"] = elapsed;
  view["duration_seconds"] = duration;
  view["page_text"] = fmt("%d / %d", index + 1, std::max<int64_t>(count, 1));
  view["progress"] = progress;
  view["page_index"] = index;
  view["page_count"] = count;
  view["script_id"] = script_id;
  view["node_id"] = node_id;
  view["node_time_text"] = node_time;
  view["scene"] = Value{{"title", ViewReads::text(script, "section_title", "")},
                        {"image", image},
                        {"video_path", ViewReads::text(page, "video_path", "")},
                        {"vertical_tag", VERTICAL_TAG},
                        {"overlay_text", overlay},
                        {"display_variant", variant}};
  view["subtitle"] = ViewReads::text(page, "subtitle_text", "");
  // The side scene's beat the page was cut from (its choices are answered for that beat).
  view["side_beat_id"] = ViewReads::text(page, "side_beat_id", "");
  view["paragraphs"] = paragraphs;
  view["dialogue"] = dialogue;
  view["choices"] = choices;
  view["voice"] = Value{{"enabled", voice_enabled},
                        {"audio_path", audio_path},
                        {"label", voice_enabled ? "有声" : "静读"},
                        {"has_line", !voice_lines.empty()}};
  // Auto-read is withheld on a page with choices, where the reader has to answer. The audio bar
  // needs both the voiced_story mode and a packaged file, while the video controls follow the mode
  // alone.
  view["controls"] = Value{{"can_skip", can_skip},
                           {"audio_enabled", voice_enabled},
                           {"show_audio_bar", mode == "voiced_story" && voice_enabled},
                           {"show_video_controls", mode == "video"},
                           {"can_auto_read", choices.empty()},
                           {"speed_labels", Value::array({"1.0x", "2.0x"})}};
  view["reading"] = Value{{"auto_seconds", auto_seconds_for_text(dialogue_text)}};
  view["story_mode"] = story_mode;
  view["chronicle"] = chronicle;
  return view;
}

}  // namespace tv
