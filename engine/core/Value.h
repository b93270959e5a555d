#pragma once
// Value helpers for the game's dynamic data.
//
// Every dictionary, array and scalar of the game state and of the packaged
// content is a `Value` (nlohmann::ordered_json): dictionaries keep insertion
// order, integers and reals stay distinct. Module code reads through the typed
// getters below, which never throw on a missing or mistyped key.
//
// Sections: typedefs; whole-number and rounding rules; typed getters; text
// forms (number text, canonical JSON); parse helpers.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tv {

using Value = nlohmann::ordered_json;

// --- Number rules ------------------------------------------------------------

/// True for an integer, or a real with no fraction (2.0 counts). NaN/inf: false.
bool is_whole(const Value& v);
/// True for any integer or real (not bool).
bool is_number(const Value& v);
/// Half away from zero (2.5 -> 3, -2.5 -> -3, 0.5 -> 1).
double round_half_away(double x);
/// Rounds and clamps to int64 range.
int64_t round_to_int(double x);
/// An integer value when `x` has no fraction, else a real value, so whole
/// results of arithmetic stay integers.
Value number_value(double x);
/// Adds two numbers: integer + integer stays integer; a whole result of any
/// mix stays integer when both inputs are whole. A non-number counts as 0;
/// an int64 overflow gives a real.
Value add_numbers(const Value& a, const Value& b);

// --- Typed getters with defaults (never throw) -------------------------------

/// The number as int64: integers as they are, reals truncated toward zero;
/// bools, strings and anything else give `def`. Unsigned values above int64
/// keep their 64 bits (generator states survive a save as int64 or uint64).
int64_t as_int(const Value& v, int64_t def = 0);
/// The number as double; non-numbers give `def`.
double as_float(const Value& v, double def = 0.0);
/// Bools as they are; anything else gives `def`.
bool as_bool(const Value& v, bool def = false);
/// Strings as they are; anything else gives `def`.
std::string as_string(const Value& v, const std::string& def = {});

/// `dict[key]` when `dict` is an object holding `key`, else nullptr.
const Value* find(const Value& dict, std::string_view key);
Value* find(Value& dict, std::string_view key);
bool has(const Value& dict, std::string_view key);

int64_t get_int(const Value& dict, std::string_view key, int64_t def = 0);
double get_float(const Value& dict, std::string_view key, double def = 0.0);
bool get_bool(const Value& dict, std::string_view key, bool def = false);
std::string get_string(const Value& dict, std::string_view key, const std::string& def = {});
/// The member when it is an object, else an empty object (a copy).
Value get_dict(const Value& dict, std::string_view key);
/// The member when it is an array, else an empty array (a copy).
Value get_array(const Value& dict, std::string_view key);
/// The member, or `def` when missing (a copy, any type).
Value get_value(const Value& dict, std::string_view key, const Value& def = nullptr);
/// Reference to the member when it is an object/array, else a shared empty one.
const Value& dict_ref(const Value& dict, std::string_view key);
const Value& array_ref(const Value& dict, std::string_view key);
/// Reference to the member of any type, else a shared null (get_value without the copy).
const Value& value_ref(const Value& dict, std::string_view key);

/// Makes room in an object for `count` members without copying any member.
/// An object's members live in one vector whose growth copies every member
/// deeply (its keys are const, so they cannot move): reserve before adding
/// many keys to a large record. Anything but an object is left as it is.
void reserve_members(Value& dict, size_t count);

/// Makes `dict[key]` an object (replacing a value of another type) and returns it.
Value& ensure_dict(Value& dict, std::string_view key);
/// Makes `dict[key]` an array (replacing a value of another type) and returns it.
/// For both: a null `dict` becomes an object; a `dict` of another type is left
/// as it is and the returned value is a scratch one whose writes are dropped.
Value& ensure_array(Value& dict, std::string_view key);

/// Follows a path of keys ("a/b/c" or {"a","b","c"}); nullptr when any step is missing.
const Value* find_path(const Value& root, std::string_view slash_path);
const Value* find_path(const Value& root, std::initializer_list<std::string_view> keys);

inline Value object() { return Value::object(); }
inline Value array() { return Value::array(); }

// --- Text forms ----------------------------------------------------------------

/// Text of a number: integers and whole reals without a fraction ("5"), other
/// reals in the shortest form that reads back equal ("0.1"). Strings pass
/// through; bool "true"/"false"; null "".
std::string number_text(const Value& v);
std::string number_text(double x);
/// Canonical JSON text: compact, insertion order, whole reals printed as
/// integers, so 5 and 5.0 give the same text. Used for checksums and state
/// comparison.
std::string canonical_json(const Value& v);
/// True when canonical_json(v), read back and printed again, gives the same
/// text: reals print in a form that reads back equal, so only object keys of
/// invalid UTF-8 (which could merge once their bad bytes are replaced) stop it.
bool canonical_json_round_trips(const Value& v);
/// The JSON library's compact text with bad UTF-8 bytes replaced
/// (`dump(-1, ' ', false, error_handler_t::replace)`), byte for byte, printed
/// without the library's per-value overhead: reals keep the library's form
/// (5.0 stays 5.0, 1e+300). The text of save files.
std::string compact_json(const Value& v);
/// compact_json(v) and canonical_json(v) from one walk (the two differ only in
/// their reals), with canonical_json_round_trips(v) in `round_trips`.
void compact_and_canonical_json(const Value& v, std::string& compact, std::string& canonical,
                                bool& round_trips);
/// compact_json(object) with the value of member `key` taken as already
/// printed: `member_text` must be compact_json of that value.
std::string compact_json_with_member(const Value& object, std::string_view key, std::string_view member_text);
/// Pretty JSON text (indent 2) with the same number rules, for files people read.
std::string pretty_json(const Value& v);
/// Structural equality where 5 == 5.0 (canonical comparison).
bool values_equal(const Value& a, const Value& b);

/// Parses JSON text; nullopt on malformed text (never throws). Nesting deeper
/// than `max_depth` is refused.
std::optional<Value> parse_json(std::string_view text, int max_depth = 512);

/// A deep copy (ordered_json copies are deep; spelled out where it matters).
inline Value deep_copy(const Value& v) { return v; }

/// True when `a` and `b` are the same tree: the same kinds (an integer and a
/// real never match), members in the same order, reals with the same bits.
/// Such values print the same canonical text; the reverse need not hold.
bool identical_values(const Value& a, const Value& b);
/// The answer of values_equal, without printing when the two are identical.
bool canonical_equal(const Value& a, const Value& b);

/// A copy of `dict` without the members named in `skipped` (the rest in order,
/// room made up front). Anything but an object is copied whole.
Value copy_without(const Value& dict, std::initializer_list<std::string_view> skipped);

/// get_string without the copy, for call sites that only read or compare: the
/// string at `key` in place, else `def`. Valid while `dict` (or `def`) lives.
std::string_view text_ref(const Value& dict, std::string_view key, std::string_view def = {});

/// Appends `key` to a record without looking for it first (`operator[]` scans
/// every member): only for a key the record does not hold yet, e.g. a record
/// built key by key. Anything but an object becomes an empty object first.
void add_member(Value& dict, std::string_view key, Value value);

}  // namespace tv
