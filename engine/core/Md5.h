#pragma once
// MD5 digests as lower-case hex text (save checksums, account folder names).

#include <optional>
#include <string>
#include <string_view>

namespace tv {

/// MD5 of the bytes, 32 lower-case hex characters.
std::string md5_hex(std::string_view data);
/// MD5 of a file's bytes (res://, user:// or a plain path); nullopt when the
/// file cannot be read.
std::optional<std::string> md5_file_hex(std::string_view path);

}  // namespace tv
