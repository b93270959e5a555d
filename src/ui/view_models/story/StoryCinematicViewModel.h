#pragma once
// StoryCinematicViewModel: one reading page of the story reader, built from
// the story read model and the reader's params.
//
// The authored pages are cut into reading pages on every call: a page with a
// film and text first gives a film intro page; its paragraphs become pages of
// at most PAGE_CHARS characters, cut at sentence ends and kept apart where the
// matching voice line changes; a voice line is heard on one page only and the
// choices sit on the last page. The reader keeps only a page index, which
// means the same page as long as the script is the same.
//
// Invariants:
//  - Static and pure: reads its arguments and whether a voice file is
//    packaged, changes nothing, never fails; every view key is always present.
//  - Lengths count code points.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class StoryCinematicViewModel {
 public:
  static constexpr size_t PAGE_CHARS = 56;
  static constexpr size_t MAX_CHOICES = 3;
  static constexpr const char* DEFAULT_SCENE_IMAGE =
      "assets/images/transparent/10_storylines/vertical/CG_000.png";
  static constexpr const char* SYSTEM_PORTRAIT = "assets/images/transparent/27_system/xinhuo_049.png";
  static constexpr const char* PORTRAIT_DIR = "assets/images/transparent/00_npc/body/";

  /// The page view; params: script, page_index, mainline_choice, side_story_context.
  /// A choice the game would refuse, shown closed: `state` "locked", and the
  /// refusal's reason (its body, else its title) as `disabled_reason` and `cost`.
  static Value refused_choice(const Value& choice, const Value& refusal);
  /// The command a mainline choice page sends for a choice (the beat's own, else
  /// "mainline.resolve_choice"); {} when the story snapshot waits on no choice of `script_id`.
  static Value mainline_choice_command(const Value& story_snapshot, const std::string& script_id,
                                       const std::string& choice_id);
  static Value build_view(const Value& snapshot, const Value& params = Value::object());

  /// A group of pieces that share one page, with the voice line they matched (-1: none).
  struct Group {
    std::vector<std::string> pieces;
    int voice_index = -1;
  };

  /// Authored pages -> reading pages.
  static Value split_script_pages(const Value& pages);
  static std::vector<Group> paginate_paragraphs(const Value& paragraphs, const Value& voice_lines);
  static std::vector<std::string> split_into_sentences(const std::string& text);
  static std::vector<std::string> bounded_text_chunks(const std::string& text, size_t limit);
  static std::string normalized_match_text(const std::string& text);
  static int matching_voice_line_index(const std::string& piece, const Value& voice_lines);
  /// The portrait of a speaker ("" for the narrator).
  static std::string avatar_for_speaker(const std::string& speaker);
  /// "%d时辰", "%d日", "%d日%d时辰" or "".
  static std::string format_time_cost(int64_t shichen);
  /// "%02d:%02d" of whole minutes and seconds.
  static std::string time_text(int64_t seconds);
  /// How long auto-read waits on a page whose dialogue text is `text`.
  static double auto_seconds_for_text(const std::string& text);
};

}  // namespace tv
