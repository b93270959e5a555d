/*
 * Tests the mock adapter as a small platform of its own, with a login state in memory and cloud
 * archives as files in a temporary user folder. Most tests upload a save for a slot, list or
 * download it again and compare the day inside, which tells the archives apart. Archives are filed
 * by account hash and slot, and the test account stands in while nobody is logged in. The refusal
 * tests check the listing again afterwards, since a refused upload must leave the older archive as
 * it was.
 */
#include "ui/platform/adapters/MockPlatformAdapter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "services/save/SaveRepository.h"
#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

// The day is the mark by which the tests recognise a save after a round trip. The envelope goes on
// last, around the finished state, so a test that changes the state must wrap it again.
Value save_on_day(int64_t day) {
  return SaveRepository::ensure_save_envelope(
      Value{{"version", 2}, {"state", {{"day", day}, {"farm", {{"plots", Value::array()}}}}}});
}

struct MockAdapterTest : ::testing::Test {
  PlatformTestFolder folder;
  MockPlatformAdapter mock;

  // setup() alone, without initialize() or login. The archive tests run in that state, which the
  // mock allows for cloud calls but not for a login.
  void SetUp() override { mock.setup(Value{{"tap_sdk_version", "4.10.4"}}); }
  // Turns a callback operation into a plain return value. It relies on the mock answering before
  // the operation returns, because the callback holds a reference to a local.
  Value call(const std::function<void(PlatformAdapter::Done)>& op) {
    Value answer;
    op([&](const Value& r) { answer = r; });
    return answer;
  }
  Value upload(const std::string& slot, int64_t day) {
    const Value save = save_on_day(day);
    Value meta = SaveRepository::summary_from_save(save);
    // The slot comes from the summary and not from the save, so it has to be added by hand before
    // the upload.
    meta["slot_id"] = slot;
    return call([&](auto done) { mock.create_archive(meta, save, done); });
  }
  Value list() {
    return call([&](auto done) { mock.list_archives(done); });
  }
};

// Walks through the steps out of order first: login before initialisation, initialisation without
// consent, compliance before login. The account can be read at any of these points and simply says
// logged out.
TEST_F(MockAdapterTest, StartUpOperationsInOrder) {
  Value login = call([&](auto done) { mock.login(Value::array(), done); });
  EXPECT_EQ(login["code"], "not_initialized");
  EXPECT_FALSE(get_bool(mock.get_current_account()["data"], "logged_in"));
  EXPECT_EQ(mock.initialize(Value::object())["code"], "privacy_required");
  ASSERT_TRUE(get_bool(mock.initialize(Value{{"privacy_consent_accepted", true}}), "ok"));
  EXPECT_EQ(mock.start_compliance("")["message"], "请先登录 TapTap");
  login = call([&](auto done) { mock.login(Value::array(), done); });
  EXPECT_EQ(login["data"]["compliance_user_id"], "mock_union_id_round7");
  // A blank identifier makes the mock use the compliance id of the logged-in account.
  const Value passed = mock.start_compliance("");
  EXPECT_TRUE(get_bool(passed["data"], "ready"));
  EXPECT_EQ(passed["data"]["current_user_identifier"], "mock_union_id_round7");

  MockPlatformAdapter restricted;
  restricted.setup(Value{{"mock_compliance_restricted", true}});
  restricted.initialize(Value{{"privacy_consent_accepted", true}});
  // The empty callback is deliberate: a login must still take effect when nobody listens for its
  // answer.
  restricted.login(Value::array(), {});
  const Value refused = restricted.start_compliance("");
  EXPECT_EQ(refused["code"], "compliance_restricted");
  EXPECT_EQ(refused["data"]["last_code"], 9001);
  EXPECT_FALSE(has(refused["data"], "retriable"));
}

TEST_F(MockAdapterTest, OneArchivePerAccountAndSlot) {
  EXPECT_TRUE(list()["data"]["archives"].empty());
  EXPECT_EQ(call([&](auto done) {
              mock.download_archive(MockPlatformAdapter::uuid_for_slot("slot_01"), "", done);
            })["message"],
            "云端存档不存在");
  ASSERT_TRUE(get_bool(upload("slot_02", 9), "ok"));
  // Slot 2 is uploaded before slot 1, yet slot 1 is listed first below, so the listing goes by
  // slot and not by time of upload.
  ASSERT_TRUE(get_bool(upload("slot_01", 3), "ok"));
  // Copied on purpose: list() returns a temporary, and the value is used after that is gone.
  const Value archives = list()["data"]["archives"];
  ASSERT_EQ(archives.size(), 2u) << "slot 1 does not overwrite slot 2";
  EXPECT_EQ(archives[0]["slot_id"], "slot_01");
  EXPECT_EQ(archives[0]["summary"]["day"], 3);
  EXPECT_EQ(archives[1]["summary"]["day"], 9);
  const Value bundle =
      call([&](auto done) { mock.download_archive(get_string(archives[1], "uuid"), "", done); });
  ASSERT_TRUE(get_bool(bundle, "ok"));
  EXPECT_EQ(bundle["data"]["game_save"]["state"]["day"], 9);
  EXPECT_EQ(bundle["data"]["account_hash"], md5_hex(MockPlatformAdapter::TEST_OPEN_ID))
      << "logged out, the files are the test account's";
  // Written whole: nothing but the archive in its folder.
  const std::string path =
      MockPlatformAdapter::archive_path(md5_hex(MockPlatformAdapter::TEST_OPEN_ID), "slot_02");
  // A temporary file left behind by the write would show up as a second entry in this folder.
  EXPECT_EQ(files::list_dir(path.substr(0, path.rfind('/'))), std::vector<std::string>{"chapter1_save.json"});
}

// The hash becomes a folder name in the archive path, so only 32 lower-case hex digits are taken.
// Upper case is refused as well, since it would name another folder on file systems that tell case
// apart.
TEST_F(MockAdapterTest, HashOverrideMustBeAnAccountHash) {
  const std::string other = md5_hex("someone_else");
  EXPECT_FALSE(mock.set_cloud_account_hash_override("../../escape"));
  EXPECT_FALSE(mock.set_cloud_account_hash_override("ABCDEF0123456789ABCDEF0123456789"));
  ASSERT_TRUE(mock.set_cloud_account_hash_override(other));
  ASSERT_TRUE(get_bool(upload("slot_01", 4), "ok"));
  EXPECT_TRUE(files::exists(MockPlatformAdapter::archive_path(other, "slot_01")));
  mock.clear_cloud_account_hash_override();
  EXPECT_TRUE(list()["data"]["archives"].empty()) << "back to the test account's folder";
  // The binding source is checked on each read and not when it is set: a malformed hash falls back
  // to the test account, and a proper one is used at once.
  mock.set_binding_hash_source([] { return std::string("not-a-hash"); });
  EXPECT_EQ(mock.cloud_account_hash(), md5_hex(MockPlatformAdapter::TEST_OPEN_ID));
  mock.set_binding_hash_source([other] { return other; });
  EXPECT_EQ(mock.cloud_account_hash(), other);
}

TEST_F(MockAdapterTest, BadBundlesAndBrokenFiles) {
  ASSERT_TRUE(get_bool(upload("slot_01", 5), "ok"));
  Value broken = SaveRepository::build_cloud_bundle(save_on_day(6), "x");
  // The bundle is sound except for this checksum, so the refusal can only come from the comparison
  // with the content.
  broken["game_save"]["checksum"] = "0000";
  const Value refused = call([&](auto done) {
    mock.update_archive("mock_cloud_slot_01", Value{{"slot_id", "slot_01"}}, broken, done);
  });
  EXPECT_EQ(refused["code"], "invalid_argument");
  EXPECT_EQ(list()["data"]["archives"][0]["summary"]["day"], 5) << "the archive is untouched";

  // One broken archive is named as damaged; the other slots list as they are
  // (the whole listing once failed, and the uploads went on without it).
  ASSERT_TRUE(get_bool(upload("slot_02", 8), "ok"));
  // "[1]" is valid JSON of the wrong shape. The reader must therefore check the structure and not
  // just whether the text parses.
  files::write_text(MockPlatformAdapter::archive_path(md5_hex(MockPlatformAdapter::TEST_OPEN_ID), "slot_01"),
                    "[1]");
  const Value listed = list();
  ASSERT_TRUE(get_bool(listed, "ok")) << listed;
  const Value& archives = listed["data"]["archives"];
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives[0]["slot_id"], "slot_01");
  EXPECT_TRUE(get_bool(archives[0], "damaged"));
  EXPECT_EQ(archives[0]["message"], "云端存档格式损坏");
  EXPECT_EQ(archives[0]["uuid"], "mock_cloud_slot_01") << "an upload still meets it";
  EXPECT_FALSE(get_bool(archives[1], "damaged"));
  EXPECT_EQ(archives[1]["summary"]["day"], 8);
  EXPECT_EQ(call([&](auto done) { mock.download_archive("mock_cloud_slot_01", "", done); })["message"],
            "云端存档格式损坏");
}

// An archive the listing and the download would refuse to read is never
// written: uploads of a save at its cap once answered ok and came back as
// "云端存档格式损坏".
TEST_F(MockAdapterTest, AnArchiveTooLargeToReadBackIsNeverWritten) {
  ASSERT_TRUE(get_bool(upload("slot_01", 5), "ok"));
  Value big = save_on_day(6);
  // Notes of half the limit are already refused, so a save well below ARCHIVE_LIMIT can still make
  // an archive above it. The size has to be checked on what is written, not on the save.
  big["state"]["notes"] = std::string(static_cast<size_t>(MockPlatformAdapter::ARCHIVE_LIMIT / 2), 'n');
  // Wrapped again after the notes went in, so the envelope belongs to the changed save. A checksum
  // refusal carries the same invalid_argument code, and only the message below shows that the size
  // was the reason.
  big = SaveRepository::ensure_save_envelope(big);
  Value meta = SaveRepository::summary_from_save(big);
  meta["slot_id"] = "slot_01";
  const Value refused = call([&](auto done) { mock.update_archive("mock_cloud_slot_01", meta, big, done); });
  EXPECT_EQ(refused["code"], "invalid_argument");
  EXPECT_EQ(refused["message"], "云端存档过大");
  EXPECT_EQ(list()["data"]["archives"][0]["summary"]["day"], 5) << "the archive is untouched";
}

}  // namespace
}  // namespace tv
