/*
 * Checks the UTF-8 text helpers: counting and cutting by code point, decoding and encoding, CJK
 * detection, trimming, splitting, joining, and printf-like formatting over Value arguments. The
 * larger tests keep their cases in a table of rows and run one loop over it, streaming the row's
 * input into the failure message. The tests share no state, so they do not depend on their order.
 */
#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

TEST(TextCodePoints, CutsOfMixedChineseAndAscii) {
  const std::string s = "托尔瓦什Tolvash城";  // 4 + 7 + 1 code points, 22 bytes
  EXPECT_EQ(s.size(), 22u);
  EXPECT_EQ(text_length(s), 12u);

  struct Row {
    size_t start, count;
    std::string substr;
  };
  // A start at the length (12) or far past it (40) gives an empty string. A count that runs past
  // the end is cut to what is left, so {10, 5} gives two code points.
  const std::vector<Row> rows = {
      {0, 2, "托尔"}, {3, 3, "什To"}, {4, 7, "Tolvash"}, {10, 5, "h城"}, {11, std::string::npos, "城"},
      {12, 1, ""},    {40, 2, ""},    {0, 0, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text_substr(s, row.start, row.count), row.substr) << row.start << "," << row.count;
  }
  EXPECT_EQ(text_left(s, 5), "托尔瓦什T");
  EXPECT_EQ(text_left(s, 100), s);

  // The limit applies to the kept text and the mark is added on top: a limit of 5 gives five code
  // points plus the ellipsis, six in all.
  EXPECT_EQ(text_cut(s, 5), "托尔瓦什T…");
  EXPECT_EQ(text_cut(s, 12), s) << "exactly the limit is not cut";
  EXPECT_EQ(text_cut(s, 11), "托尔瓦什Tolvash…");
  EXPECT_EQ(text_cut(s, 2, "..."), "托尔...");
  EXPECT_EQ(text_cut("", 0), "");
}

TEST(TextCodePoints, InvalidBytesCountOnceAndCutsStayWhole) {
  const std::string bad =
      "a\xff"
      "中\xe4\xb8";  // stray byte, a character, a cut-off character
  EXPECT_FALSE(utf8_valid(bad));
  EXPECT_TRUE(utf8_valid("中文 and \xef\xbf\xbd"));  // a real U+FFFD is valid
  // The bytes of a cut-off character count separately: a, \xff, 中, \xe4 and \xb8 make five.
  EXPECT_EQ(text_length(bad), 5u);
  EXPECT_EQ(utf8_decode(bad), (std::u32string{U'a', 0xFFFD, U'中', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(text_left(bad, 3),
            "a\xff"
            "中");

  // Overlong forms and encoded surrogates are refused.
  for (const std::string& s :
       {std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80")}) {
    // The third sequence would decode to 0x110000, one past the last Unicode code point.
    EXPECT_FALSE(utf8_valid(s));
  }

  const std::u32string cps = U"ß中😀";
  EXPECT_EQ(utf8_encode(cps), "ß中😀");
  EXPECT_EQ(utf8_decode(utf8_encode(cps)), cps);
  EXPECT_EQ(text_length("ß中😀"), 3u);
  // A lone surrogate has no valid UTF-8 form, so U+FFFD is written in its place.
  EXPECT_EQ(utf8_encode(char32_t{0xD800}), "\xef\xbf\xbd");
}

TEST(TextCodePoints, ContainsCjk) {
  struct Row {
    std::string text;
    bool cjk;
  };
  const std::vector<Row> rows = {
      {"hello", false},        {"", false},
      {"粮食 x3", true},       {"、。「」", false},  // punctuation is not a character
      {"\xe3\x90\x80", true},                        // U+3400
      {"\xef\xa4\x80", true},                        // U+F900
      {"\xe4\xb7\x80", false},                       // U+4DC0, just past the first block
      {"ｶﾅ", false},
  };
  for (const auto& row : rows) EXPECT_EQ(contains_cjk(row.text), row.cjk) << row.text;
}

TEST(TextStrings, TrimSplitJoinReplace) {
  // The ideographic space U+3000 is trimmed like ASCII blanks, but only at the ends.
  EXPECT_EQ(trim(" \t\u3000 你好 世界\u3000\n"), "你好 世界");
  EXPECT_EQ(trim("\u3000\u3000"), "");
  EXPECT_EQ(trim("x"), "x");

  // Empty pieces are kept by default, so an empty text still splits into one empty piece; with
  // false they are dropped and it gives none.
  EXPECT_EQ(split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(split("a,,b,", ",", false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
  EXPECT_TRUE(split("", ",", false).empty());
  EXPECT_EQ(split("a/b", ""), (std::vector<std::string>{"a/b"}));
  EXPECT_EQ(split("甲——乙——丙", "——"), (std::vector<std::string>{"甲", "乙", "丙"}));
  EXPECT_EQ(join(split("x|y|z", "|"), "、"), "x、y、z");
  EXPECT_EQ(join({}, ","), "");

  // Inserted text is not searched again: three letters become six, where a rescan would find new
  // matches without end.
  EXPECT_EQ(replace_all("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(replace_all("{name}与{name}", "{name}", "阿兹"), "阿兹与阿兹");
  EXPECT_EQ(replace_all("abc", "", "x"), "abc");
  EXPECT_TRUE(starts_with("托尔瓦什", "托尔"));
  EXPECT_TRUE(ends_with("a.json", ".json"));
  EXPECT_FALSE(ends_with("json", "a.json"));
}

TEST(TextFormat, Conversions) {
  struct Row {
    std::string fmt;
    std::vector<Value> args;
    std::string out;
  };
  // Halves round away from zero by the decimal as written: 1.005 gives 1.01 although the stored
  // double lies slightly below it. %d cuts toward zero, a result of zero loses its minus sign, and
  // the width and precision of %s count code points.
  const std::vector<Row> rows = {
      {"%d", {5}, "5"},
      {"%d", {5.0}, "5"},
      {"%d", {5.9}, "5"},
      {"%d", {-5.9}, "-5"},
      {"%d", {Value(18446744073709551615ull)}, "18446744073709551615"},
      {"%s", {5.0}, "5"},
      {"%s", {0.1}, "0.1"},
      {"%s", {"粮"}, "粮"},
      {"%s", {true}, "true"},
      {"%.1f", {0.25}, "0.3"},
      {"%.1f", {-0.25}, "-0.3"},
      {"%.1f", {0.15}, "0.2"},
      {"%.1f", {-0.04}, "0.0"},
      {"%.1f", {3}, "3.0"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {0.5}, "1"},
      {"%.2f", {1.005}, "1.01"},
      {"%.2f", {2.675}, "2.68"},
      {"%.1f", {9.96}, "10.0"},
      {"%.1f", {0.05}, "0.1"},
      {"%.2f", {0.0096}, "0.01"},
      {"%.2f", {1e-7}, "0.00"},
      {"%.3f", {-12.5}, "-12.500"},
      {"%f", {1.5}, "1.500000"},
      {"%.1f", {1e300}, std::string("1") + std::string(300, '0') + ".0"},
      {"%02d", {7}, "07"},
      {"%02d", {123}, "123"},
      {"%5d", {42}, "   42"},
      {"%-5d|", {42}, "42   |"},
      {"%05d", {-42}, "-0042"},
      {"%+d", {3}, "+3"},
      {"%5.1f", {2.25}, "  2.3"},
      {"%4s|", {"中文"}, "  中文|"},
      {"%.2s", {"托尔瓦什"}, "托尔"},
      {"100%%", {}, "100%"},
      {"第%d天 %s", {3, "上旬"}, "第3天 上旬"},
      {"%d-%d", {1}, "1-"},    // missing argument prints empty
      {"%d", {1, 2, 3}, "1"},  // extra arguments are ignored
      {"%d", {"abc"}, "abc"},  // not a number: shown as given
      {"%d|%s", {nullptr, nullptr}, "|"},
      {"%x %q", {1}, "%x %q"},  // unknown conversions stay literal
      {"end %", {1}, "end %"},
      {"%5", {1}, "%5"},
  };
  for (const auto& row : rows) EXPECT_EQ(format(row.fmt, row.args), row.out) << row.fmt;
  EXPECT_EQ(fmt("%s得%d文", "卖粮", 12.0), "卖粮得12文");
}

}  // namespace
}  // namespace tv
