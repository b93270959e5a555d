/*
 * Checks the ordered JSON Value and the helpers around it: the printers, the parser, the number
 * rules, the forgiving getters and the tree comparisons. Much of it holds one implementation
 * against another, so that the reference gives the expected answer: compact_json against the
 * library's dump, parse_json against the library's parse, canonical_equal against a comparison of
 * canonical texts. parse_ok turns literals into values for most tests, and RandomValue supplies
 * the two printer comparisons with trees from a fixed seed, so a failing case number can be run
 * again.
 */
#include "engine/core/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

// Text that does not parse marks the test as failed and gives null, so the caller can go on
// without reading an empty optional.
Value parse_ok(const std::string& text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(Value());
}

// Uses explicit iterators because key() belongs to the iterator; a range-based loop would give
// only the values. The keys come back in stored order, which is what the order tests compare.
std::vector<std::string> keys_of(const Value& dict) {
  std::vector<std::string> keys;
  for (auto it = dict.begin(); it != dict.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(ValueOrder, InsertionOrderSurvivesParseCopyAndPrint) {
  // The text is already in canonical form, so it serves as both input and expected output. Its
  // keys are out of alphabetical order at both levels, so a map that sorts would fail here.
  const std::string text = R"({"zeta":1,"alpha":{"yak":true,"bee":[3,2,1]},"mid":"中"})";
  Value v = parse_ok(text);
  EXPECT_EQ(keys_of(v), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(canonical_json(v), text);

  Value copy = deep_copy(v);
  // One edit adds a member at the top and the other changes a list two levels down, because a copy
  // that shared its inner containers would show only in the second.
  copy["aardvark"] = 0;
  copy["alpha"]["bee"].push_back(0);
  EXPECT_EQ(keys_of(copy), (std::vector<std::string>{"zeta", "alpha", "mid", "aardvark"}));
  EXPECT_EQ(keys_of(copy["alpha"]), (std::vector<std::string>{"yak", "bee"}));
  EXPECT_EQ(canonical_json(v), text) << "the copy must not share members with the original";

  // Pretty text reads back to the same canonical text.
  EXPECT_EQ(canonical_json(parse_ok(pretty_json(v))), text);
}

TEST(ValueText, PrettyJsonLayout) {
  Value v = parse_ok(R"({"b":[1,2.5],"a":{},"c":[]})");
  // Fixes the layout: two spaces for each level, one item on a line, empty containers closed on
  // the same line, and no newline at the end.
  EXPECT_EQ(pretty_json(v), "{\n  \"b\": [\n    1,\n    2.5\n  ],\n  \"a\": {},\n  \"c\": []\n}");
}

TEST(ValueText, WholeRealsPrintLikeIntegers) {
  EXPECT_EQ(canonical_json(Value(5)), canonical_json(Value(5.0)));
  // Whole reals stand in both texts at different places, so neither side is the plain integer
  // form. The -0.0 must lose its sign to match the 0 in the other list.
  Value a = parse_ok(R"({"n":5,"list":[1,2.0,-0.0],"x":{"k":3}})");
  Value b = parse_ok(R"({"n":5.0,"list":[1.0,2,0],"x":{"k":3.0}})");
  EXPECT_EQ(canonical_json(a), canonical_json(b));
  EXPECT_EQ(canonical_json(a), R"({"n":5,"list":[1,2,0],"x":{"k":3}})");
  EXPECT_TRUE(values_equal(a, b));
  EXPECT_FALSE(values_equal(Value(5), Value(5.5)));
  EXPECT_FALSE(values_equal(Value(5), Value("5")));

  struct Row {
    Value value;
    std::string canonical;
  };
  // Reals that are not finite have no JSON form and print as null. One third takes 16 digits, the
  // fewest that read back to the same double. Multi-byte text is written as it is, while the
  // quote, the backslash and the newline are escaped.
  const std::vector<Row> rows = {
      {Value(0.1), "0.1"},
      {Value(-2.5), "-2.5"},
      {Value(1.0 / 3.0), "0.3333333333333333"},
      {Value(std::nan("")), "null"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value("引号\"与\\换行\n"), "\"引号\\\"与\\\\换行\\n\""},
  };
  for (const auto& row : rows) EXPECT_EQ(canonical_json(row.value), row.canonical) << row.canonical;

  // A whole real too large for int64 stays a real across print and parse.
  Value big(1e20);
  // 1e20 lies beyond the range of both 64-bit integer kinds (uint64 ends near 1.8e19), so reading
  // it back as an integer would lose the value.
  Value back = parse_ok(canonical_json(big));
  EXPECT_TRUE(back.is_number_float());
  EXPECT_EQ(canonical_json(back), canonical_json(big));
}

// An indent of -1 keeps the text on one line, and false leaves non-ASCII characters unescaped. The
// replace handler writes U+FFFD for broken UTF-8; the library's default handler would throw on the
// broken strings used below.
std::string library_compact(const Value& v) {
  return v.dump(-1, ' ', false, Value::error_handler_t::replace);
}

// A random value built from the pieces that print differently between
// printers: reals of every scale and form, 64-bit integers, control
// characters, multi-byte and broken UTF-8, in keys as well as strings.
class RandomValue {
 public:
  explicit RandomValue(uint32_t seed) : rng_(seed) {}

  Value make(int depth) {
    // Depth bounds the recursion: at zero only the seven scalar choices can be drawn, above it two
    // more open an array or an object whose members get one level less. make(4) therefore nests at
    // most four containers.
    switch (pick(depth > 0 ? 9 : 7)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return static_cast<int64_t>(rng_());
      case 3:
        // Setting the top bit puts the number at 2^63 or above, where only the unsigned kind can
        // hold it.
        return static_cast<uint64_t>(rng_()) | (uint64_t{1} << 63);
      case 4:
        return real();
      case 5:
      case 6:
        return text();
      case 7: {
        Value arr = Value::array();
        // The count is drawn once, before the loop, so a container gets zero to four items and
        // empty ones occur too.
        for (int i = pick(5); i > 0; --i) arr.push_back(make(depth - 1));
        return arr;
      }
      default: {
        Value obj = Value::object();
        // Keys are random text as well and may repeat, often as the empty string. The later value
        // then replaces the earlier one, and the object has fewer members than were drawn.
        for (int i = pick(5); i > 0; --i) obj[text()] = make(depth - 1);
        return obj;
      }
    }
  }

 private:
  // Gives 0 to n - 1, so n must be positive. The slight unevenness of the modulo does not matter
  // for choosing test cases.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  double real() {
    // Special values that the random draws below would rarely or never hit: both zeros, the ends
    // of the double range, the values that are not finite, and powers of ten near which a printer
    // may change between plain digits and an exponent.
    static const double fixed[] = {0.0,
                                   -0.0,
                                   5.0,
                                   0.1,
                                   1e300,
                                   -1e-300,
                                   1e15,
                                   1e16,
                                   1e-4,
                                   1e-5,
                                   123456789012345680.0,
                                   std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   std::nan(""),
                                   std::numeric_limits<double>::infinity()};
    switch (pick(4)) {
      case 0:
        return fixed[pick(static_cast<int>(std::size(fixed)))];
      case 1:
        // Gives eighths from -125000 to 124999.875. They are exact in binary, and about one in
        // eight is whole, which exercises the fraction kept on whole reals.
        return static_cast<double>(static_cast<int64_t>(rng_() % 2000000) - 1000000) / 8.0;
      case 2:
        // Spreads whole numbers below a million over scales from 2^-100 to 2^99, so very long and
        // very short digit strings both occur.
        return std::ldexp(static_cast<double>(rng_() % 1000000), pick(200) - 100);
      default: {
        uint64_t bits = rng_();
        double d;
        // Copying the bytes is the defined way to read an integer's bits as a double. Any bit
        // pattern can come up, including NaN and subnormal numbers.
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
    }
  }

  std::string text() {
    // The entries after the emoji are not valid UTF-8: a lone \xff, two sequences cut short, an
    // encoded surrogate, a value past U+10FFFF and an overlong form. Joined at random they land
    // before quotes, controls or good characters, where a printer must pick up again at the same
    // byte as the library.
    static const char* pieces[] = {"a",
                                   "Z",
                                   " ",
                                   "\"",
                                   "\\",
                                   "/",
                                   "\n",
                                   "\t",
                                   "\b",
                                   "\f",
                                   "\r",
                                   "\x01",
                                   "\x1f",
                                   "\x7f",
                                   "托尔瓦什",
                                   "é",
                                   "😀",
                                   "\xff",
                                   "\xc3",
                                   "\xe2\x82",
                                   "\xed\xa0\x80",
                                   "\xf4\x90\x80\x80",
                                   "\xc0\xaf"};
    std::string out;
    for (int i = pick(6); i > 0; --i) out += pieces[pick(static_cast<int>(std::size(pieces)))];
    return out;
  }

  // All draws come from this one generator, so adding a choice or a piece anywhere above changes
  // the cases that follow for the same seed.
  std::mt19937_64 rng_;
};

TEST(ValueText, CompactJsonIsTheLibraryText) {
  struct Row {
    const char* name;
    Value value;
  };
  Value binary = Value::binary({1, 2, 3});
  // Compact text keeps what canonical text drops: 5.0 stays 5.0 instead of becoming 5, and
  // negative zero keeps its sign. The expected text is taken from the library, so the rows need
  // only a name and a value.
  const std::vector<Row> rows = {
      {"whole real keeps its fraction", Value(5.0)},
      {"negative zero", Value(-0.0)},
      {"huge real", Value(1e300)},
      {"real past the fixed range", Value(1e16)},
      {"small real", Value(1e-5)},
      {"not a number", Value(std::nan(""))},
      {"largest unsigned", Value(std::numeric_limits<uint64_t>::max())},
      {"broken text in a key", Value{{std::string("k\xff"), std::string("v\xfe")}}},
      {"binary", Value{{"b", binary}}},
      {"empty containers", parse_ok(R"({"a":{},"b":[],"":[{}]})")},
  };
  for (const Row& row : rows) EXPECT_EQ(compact_json(row.value), library_compact(row.value)) << row.name;
  EXPECT_EQ(compact_json(parse_ok(R"({"n":5.0,"m":[0.1,2]})")), R"({"n":5.0,"m":[0.1,2]})");

  RandomValue random(20261231);
  for (int i = 0; i < 20000; ++i) {
    Value v = random.make(4);
    // ASSERT ends the test at the first difference, which avoids thousands of repeated failures;
    // the case number together with the seed identifies the tree.
    ASSERT_EQ(compact_json(v), library_compact(v)) << "case " << i;
  }
}

// One walk gives both texts; the canonical one must be the canonical printer's
// own, and the spliced record the library's text of the whole record.
TEST(ValueText, CompactAndCanonicalFromOneWalk) {
  struct Row {
    const char* name;
    Value value;
  };
  const std::vector<Row> rows = {
      {"reals in both forms", parse_ok(R"({"a":5.0,"b":[0.1,-0.0,1e300,1e16,2],"c":"5.0"})")},
      {"broken key", Value{{std::string("k\xff"), 1.0}}},
      {"binary", Value{{"b", Value::binary({7})}}},
      {"no reals", parse_ok(R"({"a":[1,"x",null,true]})")},
  };
  auto check = [](const Value& v) {
    // The outputs start with old text, so a function that appended to them instead of replacing
    // them would be caught.
    std::string compact = "left over", canonical = "left over";
    // Starts as the opposite of the right answer, so the check below fails if the call leaves the
    // flag unset.
    bool round_trips = !canonical_json_round_trips(v);
    compact_and_canonical_json(v, compact, canonical, round_trips);
    EXPECT_EQ(compact, library_compact(v));
    EXPECT_EQ(canonical, canonical_json(v));
    EXPECT_EQ(round_trips, canonical_json_round_trips(v));
    Value record{{"version", 2}, {"state", v}, {"tail", Value::array({1.5, 5.0})}};
    // The member's finished text is put into the record's text in place of printing it again. The
    // members before and after it show that the joins on both sides are right.
    EXPECT_EQ(compact_json_with_member(record, "state", compact), library_compact(record));
    // HasFailure looks at the whole test so far, so a failed row in the table also ends the random
    // loop after its first case.
    return !::testing::Test::HasFailure();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check(row.value);
  }
  RandomValue random(7);
  for (int i = 0; i < 5000; ++i) {
    SCOPED_TRACE(i);
    if (!check(random.make(4))) break;
  }
}

TEST(ValueText, InvalidUtf8InStringsPrintsWithoutThrowing) {
  Value v = object();
  // Neither byte can occur in valid UTF-8, and a dump with the library's default error handler
  // would throw on them.
  v["name"] = std::string("ab\xff\xfe");
  std::string text;
  EXPECT_NO_THROW(text = canonical_json(v));
  // Printing again after reading back gives the same text (the checksum rule).
  EXPECT_EQ(canonical_json(parse_ok(text)), text);
}

TEST(ValueText, SixtyFourBitIntegersSurvivePrintAndParse) {
  const int64_t above_double = 9007199254740993;  // 2^53 + 1: not exact as a double
  // The top bit is set, so the cast gives a negative number that uses the full 64 bits.
  const int64_t high_bit = static_cast<int64_t>(0x9E3779B97F4A7C15ull);
  const std::vector<int64_t> values = {above_double, -above_double, high_bit,
                                       std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max()};
  for (int64_t x : values) {
    Value state = object();
    state["random_state"] = x;
    Value back = parse_ok(canonical_json(state));
    EXPECT_EQ(get_int(back, "random_state"), x);
    EXPECT_TRUE(values_equal(back, state)) << x;
  }

  // An unsigned 64-bit value (as a generator state may be stored) keeps its bits.
  const uint64_t u = 0xFEDCBA9876543210ull;
  Value state = object();
  state["seed"] = u;
  std::string text = canonical_json(state);
  EXPECT_EQ(text, R"({"seed":18364758544493064720})");
  Value back = parse_ok(text);
  // The value is above the int64 range, so get_int returns it as a negative number; casting back
  // to unsigned recovers the same bits.
  EXPECT_EQ(static_cast<uint64_t>(get_int(back, "seed")), u);
  EXPECT_EQ(canonical_json(back), text);
}

TEST(ValueNumbers, RoundingIsHalfAwayFromZero) {
  struct Row {
    double in;
    int64_t out;
  };
  // 0.49999999999999994 is the largest double below one half: adding 0.5 and taking the floor
  // would give 1, because the sum itself rounds up to 1.0. Values outside the int64 range stop at
  // its ends, and NaN gives 0.
  const std::vector<Row> rows = {{2.5, 3},
                                 {-2.5, -3},
                                 {0.5, 1},
                                 {-0.5, -1},
                                 {1.49, 1},
                                 {-1.49, -1},
                                 {0.49999999999999994, 0},
                                 {1e30, std::numeric_limits<int64_t>::max()},
                                 {-1e30, std::numeric_limits<int64_t>::min()},
                                 {std::nan(""), 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(round_to_int(row.in), row.out) << row.in;
    // round_half_away returns a double, so it is compared only where the expected integer is the
    // true rounded value; the clamped rows and NaN are left out.
    if (std::isfinite(row.in) && std::fabs(row.in) < 1e15) {
      EXPECT_EQ(round_half_away(row.in), static_cast<double>(row.out)) << row.in;
    }
  }
}

TEST(ValueNumbers, WholeResultsStayIntegers) {
  struct Row {
    const char* name;
    Value a, b;
    std::string sum;
    bool integer;
  };
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The kind of the result follows the operands, not the sum: 2.5 + 0.5 prints as 3 but stays
  // real, while 2.0 + -7.0 becomes an integer because both are whole. The large row needs integer
  // arithmetic, since 2^53 + 1 has no exact double.
  const std::vector<Row> rows = {
      {"int+int", 2, 3, "5", true},
      {"int+whole real", 2, 3.0, "5", true},
      {"whole reals", 2.0, -7.0, "-5", true},
      {"int+fraction", 1, 0.5, "1.5", false},
      {"fractions adding to whole stay real", 2.5, 0.5, "3", false},
      {"missing counts as zero", nullptr, 4, "4", true},
      {"string counts as zero", "x", 0.25, "0.25", false},
      {"large ints exact", 9007199254740993, 2, "9007199254740995", true},
      {"overflow becomes real", max, 1, "9223372036854775808", false},
  };
  for (const auto& row : rows) {
    Value s = add_numbers(row.a, row.b);
    EXPECT_EQ(number_text(s), row.sum) << row.name;
    EXPECT_EQ(s.is_number_integer(), row.integer) << row.name;
  }

  EXPECT_TRUE(number_value(4.0).is_number_integer());
  EXPECT_TRUE(number_value(4.5).is_number_float());
  // 1e300 is whole but fits no 64-bit integer, so it has to stay real.
  EXPECT_TRUE(number_value(1e300).is_number_float());
  EXPECT_TRUE(is_whole(Value(2.0)));
  EXPECT_TRUE(is_whole(Value(7u)));
  EXPECT_FALSE(is_whole(Value(2.1)));
  EXPECT_FALSE(is_whole(Value(std::nan(""))));
  EXPECT_FALSE(is_whole(Value(true)));
  EXPECT_FALSE(is_number(Value(true)));
  EXPECT_FALSE(is_number(Value("3")));
}

TEST(ValueText, NumberText) {
  struct Row {
    Value value;
    std::string text;
  };
  // Strings come out bare, without JSON quotes, and null gives an empty text. Reals use the fewest
  // digits that read back to the same double: 0.1 needs one, 0.30000000000000004 needs seventeen.
  const std::vector<Row> rows = {
      {5, "5"},
      {5.0, "5"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e20, "100000000000000000000"},
      {"文字", "文字"},
      {true, "true"},
      {nullptr, ""},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& row : rows) EXPECT_EQ(number_text(row.value), row.text) << row.text;
  EXPECT_EQ(number_text(12.0), "12");
}

// Every getter on every kind of member and container: defaults, never a throw.
TEST(ValueGetters, WrongTypesGiveDefaults) {
  Value dict = parse_ok(R"({"i":7,"f":2.9,"nf":-2.9,"b":true,"s":"七","n":null,"a":[1],"o":{"k":1}})");
  struct Row {
    const char* key;
    int64_t i;
    double f;
    bool b;
    std::string s;
    bool is_dict, is_array;
  };
  // The calls below pass -1, -1.0, false and "def" as defaults, so those entries mean that the
  // member had the wrong kind or was missing. Numbers convert between kinds, cutting toward zero
  // (2.9 gives 2, -2.9 gives -2), but a bool is not read as a number, nor a 7 as true.
  const std::vector<Row> rows = {
      {"i", 7, 7.0, false, "def", false, false},         {"f", 2, 2.9, false, "def", false, false},
      {"nf", -2, -2.9, false, "def", false, false},      {"b", -1, -1.0, true, "def", false, false},
      {"s", -1, -1.0, false, "七", false, false},        {"n", -1, -1.0, false, "def", false, false},
      {"a", -1, -1.0, false, "def", false, true},        {"o", -1, -1.0, false, "def", true, false},
      {"missing", -1, -1.0, false, "def", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_NO_THROW({
      EXPECT_EQ(get_int(dict, row.key, -1), row.i);
      EXPECT_EQ(get_float(dict, row.key, -1.0), row.f);
      EXPECT_EQ(get_bool(dict, row.key, false), row.b);
      EXPECT_EQ(get_string(dict, row.key, "def"), row.s);
      EXPECT_EQ(!get_dict(dict, row.key).empty(), row.is_dict);
      EXPECT_TRUE(get_dict(dict, row.key).is_object());
      EXPECT_EQ(!get_array(dict, row.key).empty(), row.is_array);
      EXPECT_TRUE(get_array(dict, row.key).is_array());
      EXPECT_TRUE(dict_ref(dict, row.key).is_object());
      EXPECT_TRUE(array_ref(dict, row.key).is_array());
    });
  }
  // Without a kind to match, the default is used only for a missing key.
  EXPECT_EQ(get_value(dict, "missing", 3), Value(3));
  EXPECT_EQ(get_value(dict, "s"), Value("七"));

  // The container itself of the wrong type.
  for (const Value& not_dict : {Value(), Value(3), Value("s"), parse_ok("[1,2]")}) {
    EXPECT_NO_THROW({
      EXPECT_EQ(get_int(not_dict, "i", 9), 9);
      EXPECT_FALSE(has(not_dict, "i"));
      EXPECT_EQ(find_path(not_dict, "a/b"), nullptr);
      EXPECT_TRUE(dict_ref(not_dict, "o").empty());
    });
  }
}

// value_ref reads what get_value copies, in place: a reference to the member
// itself, or a shared null for a missing key or a container of another type.
TEST(ValueGetters, ValueRefIsTheMemberWithoutACopy) {
  const Value dict = parse_ok(R"({"i":7,"f":2.5,"s":"七","n":null,"a":[1,{"k":2}],"o":{"k":{"d":1}}})");
  for (const char* key : {"i", "f", "s", "n", "a", "o"}) {
    SCOPED_TRACE(key);
    const Value& ref = value_ref(dict, key);
    // A copy would print the same text; only the equal address shows that the reference is the
    // member itself.
    EXPECT_EQ(&ref, find(dict, key));
    EXPECT_EQ(canonical_json(ref), canonical_json(get_value(dict, key)));
  }
  for (const Value& container : {dict, Value(), Value(3), Value("o"), parse_ok(R"(["o"])")}) {
    EXPECT_NO_THROW(EXPECT_TRUE(value_ref(container, "missing").is_null()));
  }
  EXPECT_TRUE(value_ref(parse_ok(R"(["o"])"), "o").is_null());
}

// After reserve_members the record reads the same and the reserved keys go in
// without moving the members already there (a growth would copy them all).
TEST(ValueGetters, ReserveMembersKeepsRecordAndRoom) {
  Value dict = parse_ok(R"({"b":[1,2,{"x":"七"}],"a":{"k":1.5},"n":null})");
  const std::string before = canonical_json(dict);
  reserve_members(dict, 10);
  EXPECT_EQ(canonical_json(dict), before);
  // Taken after the reserve, because making room may itself move the members.
  const Value* b = find(dict, "b");
  // Seven new members on top of three fill the reserved ten exactly, so a reserve that is one
  // short would move the list held by b.
  for (int i = 0; i < 7; ++i) dict["k" + std::to_string(i)] = i;
  EXPECT_EQ(find(dict, "b"), b);
  EXPECT_EQ(canonical_json(*b), R"([1,2,{"x":"七"}])");
  EXPECT_EQ(dict.begin().key(), "b");
  EXPECT_EQ(dict.size(), 10u);

  reserve_members(dict, 2);  // already roomier: nothing changes
  EXPECT_EQ(find(dict, "b"), b);
  for (const Value& other : {Value(), Value(3), Value("s"), parse_ok("[1,{}]")}) {
    Value copy = other;
    EXPECT_NO_THROW(reserve_members(copy, 8));
    EXPECT_EQ(canonical_json(copy), canonical_json(other));
  }
}

// A wide record's lookup starts where the same key was last found in a record
// of its size: records of one size with their members in other orders, one
// grown or shrunk, or the key gone, must each still give their own member.
TEST(ValueGetters, WideRecordsFindTheirOwnMemberWhateverWasFoundBefore) {
  const auto wide = [](const std::vector<int>& order) {
    Value dict = Value::object();
    for (int i : order) dict["key" + std::to_string(i)] = i;
    return dict;
  };
  std::vector<int> forward(24), backward(24), without(24), longer(25);
  // The third list puts 99 in place of 5, so key5 is gone while the record still has 24 members.
  for (int i = 0; i < 24; ++i) forward[i] = i, backward[i] = 23 - i, without[i] = i == 5 ? 99 : i;
  for (int i = 0; i < 25; ++i) longer[i] = 24 - i;
  // Leaves out key0, so the record has 23 members and the others sit one place earlier.
  const std::vector<int> shorter(forward.begin() + 1, forward.end());
  struct Case {
    const char* what;
    std::vector<int> order;
  };
  const Case cases[] = {{"the same order", forward},
                        {"the members reversed", backward},
                        {"the key gone, the size kept", without},
                        {"one member more", longer},
                        {"one member fewer", shorter},
                        {"the first order again", forward}};
  for (const char* key : {"key5", "key0", "key23"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + ", " + c.what);
      const Value dict = wide(c.order);
      // Looks the key up in the first order before each case, so the lookup under test starts from
      // that place whatever the previous case found. key5, for example, was last found at index 5,
      // while the reversed record has it at 18.
      ASSERT_NE(find(wide(forward), key), nullptr);  // the place a scan of the first order finds
      const Value* found = find(dict, key);
      // The expected place comes from the order list, using the number after "key", so it does not
      // rely on the lookup being tested.
      const auto at = std::find(c.order.begin(), c.order.end(), std::stoi(std::string(key).substr(3)));
      if (at == c.order.end()) {
        EXPECT_EQ(found, nullptr);
        continue;
      }
      ASSERT_NE(found, nullptr);
      const Value::object_t::Container& members = dict.get_ref<const Value::object_t&>();
      // Members lie in one vector in insertion order, so the index in the list gives the exact
      // address. A wrong member, or a copy of the right one, would fail.
      EXPECT_EQ(found, &members[static_cast<size_t>(at - c.order.begin())].second);
      EXPECT_EQ(found, find(dict, key));  // found again at the place just kept
    }
  }
}

TEST(ValueGetters, EnsureAndFindPath) {
  Value root = parse_ok(R"({"a":{"b":{"c":5}},"x":3})");
  // A path may be one text with slashes or a list of keys. A step through a missing key or through
  // a number gives a null pointer instead of an error.
  ASSERT_NE(find_path(root, "a/b/c"), nullptr);
  EXPECT_EQ(as_int(*find_path(root, "a/b/c")), 5);
  ASSERT_NE(find_path(root, {"a", "b"}), nullptr);
  EXPECT_TRUE(find_path(root, {"a", "b"})->is_object());
  EXPECT_EQ(find_path(root, "a/missing/c"), nullptr);
  EXPECT_EQ(find_path(root, "x/y"), nullptr);

  ensure_dict(root, "x")["y"] = 1;  // replaces the number
  EXPECT_EQ(canonical_json(root["x"]), R"({"y":1})");
  ensure_array(root, "list").push_back(1);
  ensure_array(root, "list").push_back(2);  // kept, not replaced
  EXPECT_EQ(canonical_json(root["list"]), "[1,2]");

  // A null parent counts as not yet filled and becomes a dictionary, unlike the array below.
  Value null_root;
  ensure_dict(null_root, "d")["k"] = true;
  EXPECT_EQ(canonical_json(null_root), R"({"d":{"k":true}})");

  // A parent that is not a dictionary keeps its data; the write goes nowhere.
  Value list = parse_ok("[1,2]");
  EXPECT_NO_THROW(ensure_dict(list, "d")["k"] = 1);
  EXPECT_EQ(canonical_json(list), "[1,2]");
}

TEST(ValueParse, BadTextGivesNullopt) {
  // The parser is strict: trailing commas, single quotes, comments and text after the value are
  // refused. So is 1e400, which is too large for a double and would otherwise turn into infinity.
  const std::vector<std::string> bad = {
      "",        "   ",   "{",     "{\"a\":}", "[1,]", "nul", "{} x", "\"unterminated",
      "{'a':1}", "1e400", "[1 2]", "// c\n{}",
  };
  for (const auto& text : bad) EXPECT_FALSE(parse_json(text).has_value()) << text;
  EXPECT_EQ(canonical_json(parse_ok(" [1, 2.5, \"三\"] ")), "[1,2.5,\"三\"]");
}

// The parser builds objects itself (moving members into a reserved record);
// it must give exactly what the library's own builder gives.
TEST(ValueParse, BuildsWhatTheLibraryBuilds) {
  std::string wide = "{";
  for (int i = 0; i < 300; ++i)
    wide += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":[" + std::to_string(i) +
            ",{\"x\":\"v\"}]";
  wide += "}";
  // Reopens the record by dropping its closing brace, then repeats k7 and k0. The later values
  // win, but k0 keeps its place at the front, as checked at the end of this test.
  std::string wide_repeat = wide.substr(0, wide.size() - 1) + ",\"k7\":\"late\",\"k0\":null}";
  const std::vector<std::string> texts = {
      R"({"b":1,"a":2,"c":{"z":[],"y":{}}})",            // insertion order kept
      R"({"a":1,"b":2,"a":3})",                          // repeated key: later value, earlier place
      R"({"k":{"x":1},"j":0,"k":{"y":[1,2]},"k":"s"})",  // repeated key holding records
      R"([1,-2,3.5,-0.0,1e2,18446744073709551615,-9223372036854775808,true,false,null])",
      R"("\u4e09\n\"")",
      "7",
      "null",
      R"([[],[{}],[[1]]])",
      R"({"":{"":""}})",
      wide,
      wide_repeat,
  };
  for (const auto& text : texts) {
    const Value expected = Value::parse(text);
    const std::optional<Value> got = parse_json(text);
    ASSERT_TRUE(got.has_value()) << text.substr(0, 80);
    EXPECT_EQ(got->dump(), expected.dump()) << text.substr(0, 80);
    EXPECT_EQ(got->type(), expected.type());
  }
  // Number kinds are the library's: unsigned, integer and real stay apart.
  const std::string kinds = "[5,-5,5.0,18446744073709551615,-0]";
  const Value nums = parse_ok(kinds), lib = Value::parse(kinds);
  // A signed and an unsigned 5 dump as the same text, so the comparison above cannot tell them
  // apart and the kinds are compared item by item.
  for (size_t i = 0; i < lib.size(); ++i) EXPECT_EQ(nums[i].type(), lib[i].type()) << i;
  EXPECT_TRUE(nums[2].is_number_float());
  EXPECT_EQ(get_string(parse_ok(wide_repeat), "k7"), "late");
  EXPECT_EQ(parse_ok(wide_repeat).begin().key(), "k0");
}

TEST(ValueParse, NestingLimit) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The default limit lets 512 levels through and refuses the 513th.
  EXPECT_TRUE(parse_json(nested(512)).has_value());
  EXPECT_FALSE(parse_json(nested(513)).has_value());
  EXPECT_FALSE(parse_json(nested(100000)).has_value());
  // Text without a single closing bracket must be refused as well, so the limit cannot depend on
  // the brackets matching.
  EXPECT_FALSE(parse_json(std::string(100000, '{')).has_value());

  // The second argument sets the limit, and records and lists count alike: a list inside a record
  // is two levels, one more list makes three.
  EXPECT_TRUE(parse_json(R"({"a":[1]})", 2).has_value());
  EXPECT_FALSE(parse_json(R"({"a":[[1]]})", 2).has_value());
  // Brackets inside strings, also after an escaped quote, do not count.
  EXPECT_TRUE(parse_json(R"({"a":"[[[[{{{{\"[[[["})", 1).has_value());
}

// --- Identity ------------------------------------------------------------------

// identical_values is a shortcut for the printed comparison: it may say "no" where
// the texts agree (5 and 5.0), never "yes" where they differ.
TEST(ValueIdentity, IdenticalOnlyForTheSameTree) {
  struct Case {
    const char* a;
    const char* b;
    bool identical;
  };
  const Case cases[] = {
      {R"({"a":1,"b":[1,2,{"c":"x"}]})", R"({"a":1,"b":[1,2,{"c":"x"}]})", true},
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", false},  // member order prints differently
      {R"([1,2])", R"([1,2,3])", false},
      {R"({"a":5})", R"({"a":5.0})", false},  // same text, different kinds
      {R"({"a":0.1})", R"({"a":0.1})", true},
      {R"({"a":0.1})", R"({"a":0.2})", false},
      {R"({"a":"x"})", R"({"a":"y"})", false},
      {R"({"a":"x"})", R"({"b":"x"})", false},
      {R"({"a":null,"b":true})", R"({"a":null,"b":true})", true},
      {R"({"a":true})", R"({"a":false})", false},
      {R"([])", R"({})", false},
      {R"(9007199254740993)", R"(9007199254740992.0)", false},  // the library's == says equal
  };
  for (const Case& c : cases) {
    const Value a = parse_ok(c.a), b = parse_ok(c.b);
    EXPECT_EQ(identical_values(a, b), c.identical) << c.a << " vs " << c.b;
    EXPECT_EQ(canonical_equal(a, b), canonical_json(a) == canonical_json(b)) << c.a << " vs " << c.b;
    if (c.identical) {
      EXPECT_EQ(canonical_json(a), canonical_json(b)) << c.a;
    }
  }
  // The two zeros compare equal as doubles, so a plain == on reals would wrongly call them
  // identical.
  EXPECT_FALSE(identical_values(Value(0.0), Value(-0.0)));
  EXPECT_EQ(canonical_equal(Value(0.0), Value(-0.0)),
            canonical_json(Value(0.0)) == canonical_json(Value(-0.0)));
  const Value nan = std::nan("");
  EXPECT_TRUE(canonical_equal(nan, nan));  // not identical, but the texts agree
}

// canonical_equal walks the two trees instead of printing them: every pair
// whose texts agree or differ in a way a walk could miss (kinds, reals, bad
// bytes that print alike, shapes that nest apart) answers as the texts do.
TEST(ValueIdentity, CanonicalEqualAnswersAsThePrintedTextsDo) {
  const Value inf = std::numeric_limits<double>::infinity();
  const Value nan = std::nan("");
  const std::string bad_a = "\xff", bad_b = "\xfe";  // both print as U+FFFD
  struct Case {
    const char* what;
    Value a, b;
    bool equal;
  };
  // 1e19 lies between the int64 and uint64 limits; as a real it prints differently from the same
  // count held as an unsigned integer, so equal value alone is not enough. Lists are built with
  // Value::array because the library turns a braced list of pairs that start with a string into a
  // record.
  const Case cases[] = {
      {"an integer and the same whole real, nested", Value{{"a", Value::array({1, 5})}},
       Value{{"a", Value::array({1, 5.0})}}, true},
      {"a real and the next one", Value(0.1), Value(0.2), false},
      {"zero and minus zero", Value(0), Value(-0.0), true},
      {"a NaN and null", Value::array({nan}), Value::array({nullptr}), true},
      {"infinity and null", Value{{"x", inf}}, Value{{"x", nullptr}}, true},
      {"a signed and an unsigned count", Value(int64_t{7}), Value(uint64_t{7}), true},
      {"a whole real past int64 and a count", Value(1e19), Value(uint64_t{10000000000000000000ULL}), false},
      {"a text of digits and the number", Value("1"), Value(1), false},
      {"the text null and null", Value("null"), Value(nullptr), false},
      {"texts with escapes", Value("a\"b\n"), Value("a\"b\n"), true},
      {"a tab and its escape written out", Value("\t"), Value("\\t"), false},
      {"two bad bytes that print alike", Value(bad_a), Value(bad_b), true},
      {"a bad byte and its replacement", Value(bad_a), Value("\xef\xbf\xbd"), true},
      {"keys of bad bytes that print alike", Value{{bad_a, 1}}, Value{{bad_b, 1.0}}, true},
      {"keys that differ", Value{{"a", 1}}, Value{{"b", 1}}, false},
      {"members in another order", Value{{"a", 1}, {"b", 2}}, Value{{"b", 2}, {"a", 1}}, false},
      {"one member more", Value{{"a", 1}}, Value{{"a", 1}, {"b", 2}}, false},
      {"an empty record and an empty list", Value::object(), Value::array(), false},
      {"a list and its item", Value::array({1}), Value(1), false},
      {"lists nested apart", Value::array({Value::array({1, 2})}), Value::array({1, 2}), false},
      {"a record inside where a list was", Value{{"a", Value::object()}}, Value{{"a", Value::array()}},
       false},
      {"true and false", Value(true), Value(false), false},
      {"true and one", Value(true), Value(1), false},
  };
  for (const Case& c : cases) {
    const bool printed = canonical_json(c.a) == canonical_json(c.b);
    ASSERT_EQ(printed, c.equal) << c.what;  // the case says what the texts do
    EXPECT_EQ(canonical_equal(c.a, c.b), printed) << c.what;
    // Asked both ways round, because a walk led by one side could miss a member or an item that
    // only the other side has.
    EXPECT_EQ(canonical_equal(c.b, c.a), printed) << c.what;
  }
}

TEST(ValueIdentity, CopyWithoutLeavesOutOnlyTheNamedMembers) {
  const Value v = parse_ok(R"({"a":1,"run":{"big":[1,2]},"b":[true],"log":[],"c":"x"})");
  // The members that stay keep their order, and a name that is not present changes nothing.
  EXPECT_EQ(canonical_json(copy_without(v, {"run", "log"})), R"({"a":1,"b":[true],"c":"x"})");
  EXPECT_EQ(canonical_json(copy_without(v, {"missing"})), canonical_json(v));
  EXPECT_EQ(copy_without(Value::array({1, 2}), {"a"}), Value::array({1, 2}));  // not an object: whole
}

TEST(ValueReads, TextRefReadsLikeGetStringWithoutACopy) {
  // text_ref returns a view into this record, so the record has to outlive the views taken from
  // it.
  const Value v = parse_ok(R"({"s":"abc","n":5,"e":"","o":{"s":"x"},"a":["s"]})");
  struct Case {
    const Value* dict;
    const char* key;
    const char* def;
  };
  const Value list = Value::array({"s"});
  // A member holding an empty string returns that string, not the default. The default is for a
  // missing key, a member of another kind, or a container that is not a record, even when a list
  // holds a string equal to the key.
  const Case cases[] = {
      {&v, "s", "d"},       {&v, "n", "d"},      {&v, "e", "d"},    {&v, "o", "d"},
      {&v, "missing", "d"}, {&v, "missing", ""}, {&list, "s", "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_ref(*c.dict, c.key, c.def), get_string(*c.dict, c.key, c.def)) << c.key;
  }
  // In place: the view points into the record, not at a copy.
  EXPECT_EQ(text_ref(v, "s").data(), v["s"].get_ref<const std::string&>().data());
  EXPECT_TRUE(text_ref(v, "missing").empty());
}

TEST(ValueReads, AddMemberAppendsInOrderLikeIndexing) {
  Value added = Value::object();
  // Room is reserved for two while five members follow, so appending must also work past the
  // reserved room.
  reserve_members(added, 2);
  Value indexed = Value::object();
  const std::pair<const char*, Value> members[] = {
      {"b", 1}, {"a", "x"}, {"list", Value::array({1, 2})}, {"r", 2.5}, {"o", Value::object()}};
  for (const auto& [key, value] : members) {
    add_member(added, key, value);
    indexed[key] = value;
  }
  EXPECT_EQ(canonical_json(added), canonical_json(indexed));
  // Stricter than the text above: this also compares the kinds of the numbers.
  EXPECT_TRUE(identical_values(added, indexed));
  EXPECT_EQ(get_string(added, "a"), "x");  // found by the usual reads
  Value not_a_record = Value::array({1});
  // A value that is not a record is replaced by a new one and its items are lost, whereas
  // ensure_dict leaves an array parent as it was.
  add_member(not_a_record, "k", true);
  EXPECT_EQ(canonical_json(not_a_record), R"({"k":true})");
}

}  // namespace
}  // namespace tv
