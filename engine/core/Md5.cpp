/*
 * Computes MD5 through OpenSSL's EVP calls and spells the digest as lower-case hex. Both public
 * functions take one path: begin_md5 makes a context, updates feed it bytes, and finish_hex closes
 * it and formats the result. Text goes in as one update, a file in chunks, so memory use does not
 * grow with the file.
 */
#include "engine/core/Md5.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>

#include "engine/core/Files.h"

namespace tv {

namespace {

struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_MD_CTX, CtxFree>;

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

CtxPtr begin_md5() {
  CtxPtr ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
  return ctx;
}

std::optional<std::string> finish_hex(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: byte 0x3a becomes '3', then 'a'.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0f]);
  }
  return out;
}

}  // namespace

std::string md5_hex(std::string_view data) {
  CtxPtr ctx = begin_md5();
  // Only an out-of-memory OpenSSL fails here; an empty text is never a valid
  // digest, so callers comparing checksums see a mismatch rather than a crash.
  if (!ctx || EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return {};
  return finish_hex(ctx.get()).value_or(std::string());
}

std::optional<std::string> md5_file_hex(std::string_view path) {
  std::string full = files::globalize(path);
  // Some platforms let fopen open a directory, so it is turned away here.
  if (full.empty() || files::is_dir(full)) return std::nullopt;
  std::unique_ptr<std::FILE, FileClose> f(std::fopen(full.c_str(), "rb"));
  if (!f) return std::nullopt;
  CtxPtr ctx = begin_md5();
  if (!ctx) return std::nullopt;
  char buf[64 * 1024];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buf, n) != 1) return std::nullopt;
    // A short read means end of file or an error; only ferror tells which, and a partial digest
    // must not be returned.
    if (n < sizeof buf) {
      if (std::ferror(f.get())) return std::nullopt;
      break;
    }
  }
  return finish_hex(ctx.get());
}

}  // namespace tv
