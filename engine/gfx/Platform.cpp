/*
 * Checks addresses before the system opens them and passes orientation wishes to SDL on phones.
 * open_url runs checked_url first and hands the opener the string it returns, not the caller's
 * text; an empty result means refused.
 */
#include "engine/gfx/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"

namespace tv::gfx {
namespace {

bool sdl_open(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  // Only `s` is lowered, so the prefix must be given in lower case. The cast is needed because
  // tolower is undefined for negative char values.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

Platform::Platform() : opener_(sdl_open) {}

Platform& Platform::shared() {
  static Platform p;
  return p;
}

std::string Platform::checked_url(std::string_view url) {
  // No white space or control bytes anywhere: one token, as typed.
  if (url.empty() || std::any_of(url.begin(), url.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        // Covers space, the control bytes below it and DEL; bytes from 0x80 up pass.
        return c <= 0x20 || c == 0x7F;
      }))
    return {};
  if (starts_with_nocase(url, "https://")) {
    std::string_view rest = url.substr(8);
    size_t end = rest.find_first_of("/?#");
    // With no '/', '?' or '#', `end` is npos and substr keeps all of the rest.
    std::string_view authority = rest.substr(0, end);
    // Refuses an address with nothing before its port or after an empty user part.
    if (authority.empty() || authority.front() == ':' || authority.front() == '@') return {};
    return std::string(url);
  }
  if (starts_with_nocase(url, "res://")) {
    auto path = resolve_asset_path(url);  // refuses ".." and absolute remainders
    if (!path || !tv::files::exists(*path) || tv::files::is_dir(*path)) return {};
    // The error_code overload reports failure through `ec` instead of throwing.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(*path, ec);
    if (ec) return {};
    return "file://" + abs.lexically_normal().string();
  }
  return {};
}

bool Platform::open_url(std::string_view url) {
  std::string checked = checked_url(url);
  if (checked.empty()) {
    log::warning("[Platform] refused to open '" + std::string(url) +
                 "': only https links and packaged pages are opened");
    return false;
  }
  if (!opener_ || !opener_(checked)) {
    log::warning("[Platform] the system could not open " + checked);
    return false;
  }
  return true;
}

// An empty opener is replaced by sdl_open.
void Platform::set_opener(Opener opener) { opener_ = opener ? std::move(opener) : Opener(sdl_open); }

bool Platform::is_mobile() const {
  std::string_view p = SDL_GetPlatform();
  return p == "Android" || p == "iOS";
}

void Platform::request_orientation(Orientation o) {
  orientation_ = o;
  // The wish is stored before this return, so requested_orientation answers on desktop too.
  if (!is_mobile()) return;
  SDL_SetHint(SDL_HINT_ORIENTATIONS,
              o == Orientation::Landscape ? "LandscapeLeft LandscapeRight" : "Portrait");
}

}  // namespace tv::gfx
