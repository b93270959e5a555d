#pragma once
// The module kit: the small helpers every gameplay module needs, written once
// so that every module reads ids, builds refusals and lists emphasis words the
// same way. Part of the core's protocol layer: it knows values, never a module.
//
// In namespace tv::kit so that a module still carrying its own copy of a helper
// does not meet an ambiguous name; a converted module says `using namespace
// kit;` or names the helpers it uses.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv::kit {

// --- Text of a value ----------------------------------------------------------------

/// The text of a value as ids and "as text" comparisons read it: strings as
/// they are, numbers without a needless fraction (5.0 reads "5"), bools
/// "true"/"false" (a flag compared with a threshold of true must not match a
/// missing one), null "", containers their canonical JSON.
std::string text_of(const Value& v);
/// The same for a member that may be missing (nullptr: "").
std::string text_of(const Value* v);
/// text_of(dict[key]); "" when the key is missing.
std::string member_text(const Value& dict, std::string_view key);
/// text_of(dict[key]), or `def` when the key is missing or its text is empty.
std::string member_text_or(const Value& dict, std::string_view key, const std::string& def);

/// A section of the state but one member (an object; empty for a missing
/// section): for a read of the rest of a section one member of which most
/// writes move.
Value section_but(const Value& state, std::string_view section, std::string_view member);
/// Whether `section_but(state, section, member)` would give `seen`, compared
/// where the section lies.
bool section_but_holds(const Value& seen, const Value& state, std::string_view section,
                       std::string_view member);

/// The text of a value handed where an id belongs: strings as they are,
/// numbers in their text form; a bool, null or container names no id and
/// reads "", so a flag or a record in an id's place is refused as a missing id
/// and never stored as one (the story's commands and its saved side arcs).
std::string id_text(const Value& v);
/// id_text(dict[key]); "" when the key is missing.
std::string member_id(const Value& dict, std::string_view key);

/// True when `command` holds `key` and it is not a whole number of at least
/// `least` (-5, 2.5, "三" and 1e15 past `most` are not a count a player asks
/// for). An absent key is not bad: the command's default stands.
bool bad_count(const Value& command, std::string_view key, int64_t least = 1,
               int64_t most = int64_t{1} << 40);

/// One id or a list of ids as texts, empty ones dropped; with `unique` each
/// text is kept once, in first-seen order.
std::vector<std::string> id_list(const Value& v, bool unique = false);
/// True when `list` is an array holding an entry whose text is `text`.
bool list_has_text(const Value& list, std::string_view text);

// --- Word lists -----------------------------------------------------------------------

/// A JSON array of words (the emphasis of a result, a list of lines).
Value words(std::initializer_list<std::string_view> list);
Value words(const std::vector<std::string>& list);

// --- Refusal and acceptance records ------------------------------------------------------

/// The words a refused preview says where its rules give the preview other
/// words than the settle (a button that keeps its own title and only greys
/// out, a gate whose rows come in another order than the settle's). Its
/// emphasis is shown only when it is an array.
struct PreviewWords {
  std::string title;
  std::string body;
  Value emphasis = Value();
};

/// What a refused command says. An empty emphasis stands for the title alone,
/// unless the refusal is quiet: then it highlights nothing. `leading` and
/// `extra` hold the members a module's refused results carry besides the words,
/// before them and after them (the action a refused survival action names, the
/// story a blocked mainline step waits on). `preview` holds the preview's own
/// words, where they are not the settle's.
struct Refusal {
  std::string title;
  std::string body;
  Value emphasis = Value::array();
  bool quiet = false;
  Value leading = Value::object();
  Value extra = Value::object();
  // A refusal that says no words: its results carry only "success", "blocked"
  // and the extra members (a reason code a caller reads).
  bool bare = false;
  std::optional<PreviewWords> preview = std::nullopt;
};

/// A command's check answers nothing (it passes) or the first refusal that holds.
using Verdict = std::optional<Refusal>;

/// A refusal whose emphasis is the title.
Refusal refusal(std::string title, std::string body);
/// A refusal with its own emphasis words.
Refusal refusal(std::string title, std::string body, Value emphasis);
/// A refusal whose texts highlight no word: its emphasis stays empty.
Refusal quiet_refusal(std::string title, std::string body);
/// `r` whose refused results also carry the members of `extra`, after the words.
Refusal with_extra(Refusal r, Value extra);
/// A wordless refusal: {"success": false, "blocked": true} and `extra`.
Refusal bare_refusal(Value extra);
/// `r` whose refused results open with the members of `leading`, before "success".
Refusal with_leading(Refusal r, Value leading);
/// `r` whose refused preview says `title` and `body` (and `emphasis`, when an
/// array) in place of the settle's words: availability stays the one check's.
Refusal with_preview_words(Refusal r, std::string title, std::string body, Value emphasis = Value());

/// The refusal's leading members, {"success": false, "blocked": true, "title",
/// "body", "emphasis"}, then its extra members; the emphasis defaults to
/// [title] unless quiet. The words stand as the refusal says them.
Value blocked_result(const Refusal& r);
/// {"blocked": true, "title", "body", "emphasis"}: what a preview function
/// shows of a refusal beside "available" (its preview words where it has them).
Value refused_preview(const Refusal& r);
/// A command row's preview: "available" (the check passed), then what the
/// row's preview function shows (`shown`, its own "available" ignored), and,
/// when refused, the refusal's words over them: "blocked" true and the very
/// "title" and "body" the refused settle carries (and its emphasis where the
/// function shows one, or where it shows nothing at all), or the refusal's
/// preview words where it has them; a wordless refusal shows no words. So a
/// greyed-out button gives the settle's reason, unless its rules give the
/// preview words of its own, whatever its preview function shows. A batched
/// preview composes its answers with this too.
Value row_preview(const Verdict& verdict, Value shown);
/// The same with "available": false after "blocked": the hub's gate refusals,
/// which answer both a dispatch and a preview.
Value unavailable_result(const Refusal& r);
/// {"effects": {}, "result": blocked_result(r)}: a refused settle.
Value refused(const Refusal& r);
/// {"success": true, "title", "body", "emphasis"}.
Value success_result(const std::string& title, const std::string& body, Value emphasis);
/// {"effects": effects, "result": result}: an accepted settle.
Value accepted(Value effects, Value result);
/// An accepted settle whose effects also carry the result as their narration
/// ({"success", "title", "body", "emphasis"} of the result).
Value accepted_with_narration(Value effects, Value result);

// --- Values written over ----------------------------------------------------------------

/// `into` made equal to `from`, its own nodes reused wherever the two agree in
/// shape (the same keys in order, a list's entries by place): a copy made again
/// after a write differs from the kept one in a few values, and copying it whole
/// would free every node kept and allocate each again.
void assign_over(Value& into, const Value& from);

// --- Records built key by key ------------------------------------------------------------

/// A record with room for its keys: a braced list grows member by member, and
/// every growth copies the members it already holds.
///   Record(3)("id", id)("name", name)("amount", n).v
struct Record {
  Value v = Value::object();
  explicit Record(size_t keys) { reserve_members(v, keys); }
  Record& operator()(const char* key, Value value) & {
    v[key] = std::move(value);
    return *this;
  }
  // On a temporary the chain stays one, so `Record(n)(...).v` moves the
  // record out instead of copying it.
  Record&& operator()(const char* key, Value value) && {
    v[key] = std::move(value);
    return std::move(*this);
  }
};

}  // namespace tv::kit
