#include "engine/core/KeyFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

Value record_of(int members) {
  Value record = Value::object();
  for (int i = 0; i < members; ++i) record["key_" + std::to_string(i)] = i;
  return record;
}

// Whatever the order of the lookups and the width of the record (a small
// one is searched, a wide one indexed after a few searches), a finder
// answers what the record's own lookup answers, the very member included.
TEST(KeyFinder, AnswersAsTheRecordsOwnLookupInAnyOrder) {
  struct Case {
    const char* name;
    int members;
    int lookups;
  };
  const Case cases[] = {{"small record", 5, 40}, {"catalogue", 61, 400}, {"wide record", 5000, 12000}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value record = record_of(c.members);
    std::vector<std::string> keys;
    for (int i = 0; i < c.members; ++i) keys.push_back("key_" + std::to_string(i));
    std::vector<std::string> reversed(keys.rbegin(), keys.rend());
    std::vector<std::string> mixed;
    for (int i = 0; i < c.lookups; ++i) {
      const int n = static_cast<int>(rng() % static_cast<unsigned>(c.members + c.members / 4 + 1));
      mixed.push_back(n < c.members ? keys[static_cast<size_t>(n)] : "missing_" + std::to_string(n));
    }
    for (const auto* order : {&keys, &reversed, &mixed}) {
      KeyFinder finder(record);
      for (const std::string& key : *order) ASSERT_EQ(finder.find(key), find(record, key)) << key;
    }
  }
}

TEST(KeyFinder, FindsNothingInWhatIsNoRecord) {
  for (const Value& v : {Value(), Value(3), Value("key_0"), Value::array({1, 2})}) {
    KeyFinder finder(v);
    EXPECT_EQ(finder.find("key_0"), nullptr) << v;
  }
}

// A merge adds the keys it does not find: with room made first, a member
// added while the finder searches is found like any other, and the members
// found before keep their place.
TEST(KeyFinder, MembersAddedAfterRoomWasMadeAreFoundBySearch) {
  Value record = record_of(3);
  reserve_members(record, 8);
  KeyFinder finder(record);
  Value* first = finder.find_writable("key_0");
  ASSERT_NE(first, nullptr);
  add_member(record, "late", 9);
  ASSERT_NE(finder.find("late"), nullptr);
  EXPECT_EQ(*finder.find("late"), 9);
  *first = 42;
  EXPECT_EQ(record["key_0"], 42) << "the writable member is the record's own";
}

}  // namespace
}  // namespace tv
