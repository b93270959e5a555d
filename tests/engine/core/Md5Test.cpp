/*
 * Compares md5_hex with known digests, then md5_file_hex with md5_hex over files written to a
 * fresh temporary folder.
 */
#include "engine/core/Md5.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Files.h"

namespace tv {
namespace {

TEST(Md5, KnownVectors) {
  struct Case {
    std::string text, hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"你好", "7eca689f0d3389d9dea66ae112e5cfd7"},
      {"回到托尔瓦什", "824ccc4af54b2b0821563a33ab56cc27"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  // The entry with a zero byte gives its length, 3, as the string would otherwise stop after "a".
  for (const auto& c : cases) EXPECT_EQ(md5_hex(c.text), c.hex) << c.text;
}

TEST(Md5, FileDigestEqualsTextDigest) {
  char tmpl[] = "/tmp/tolvash-md5-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // Longer than one read buffer, so chunked reading must join up exactly.
  std::string big;
  // The bytes repeat every 251, a prime, so power-of-two blocks differ from their neighbours and a
  // lost or swapped one changes the digest.
  for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 31 % 251));
  ASSERT_TRUE(files::write_text(dir + "/big.bin", big));
  ASSERT_TRUE(files::write_text(dir + "/empty.bin", ""));

  EXPECT_EQ(md5_file_hex(dir + "/big.bin"), md5_hex(big));
  EXPECT_EQ(md5_file_hex(dir + "/empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
  // No digest is nullopt, which keeps a missing path apart from an empty file, whose digest is a
  // valid one.
  EXPECT_EQ(md5_file_hex(dir + "/missing.bin"), std::nullopt);
  EXPECT_EQ(md5_file_hex(dir), std::nullopt) << "a folder has no digest";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace tv
