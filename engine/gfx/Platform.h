#pragma once
// What the game asks of the device beyond drawing and sound: opening a link,
// the screen orientation, and whether it runs on a phone.
//
// open_url hands only two kinds of address to the system: "https://" links
// with a host, and packaged pages ("res://…", which must name an existing
// file under the packaged root and open as a file:// URL). Anything else
// (another scheme, spaces or control characters, a path leaving the packaged
// root) is refused with a log line and never reaches the opener, so text from
// content or a config cannot make the system run or open something else. The
// opener is SDL_OpenURL; tests put their own in its place.
//
// request_orientation asks phones (Android, iOS) to turn the screen; on
// desktop only the request is kept. Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace tv::gfx {

enum class Orientation : uint8_t { Portrait, Landscape };

class Platform {
 public:
  using Opener = std::function<bool(const std::string& url)>;

  Platform();
  /// The process-wide instance the game uses.
  static Platform& shared();

  /// Opens an https link or a packaged page with the system (see above).
  /// False when refused or when the opener failed.
  bool open_url(std::string_view url);
  /// The address open_url would hand to the opener ("" when refused).
  static std::string checked_url(std::string_view url);
  /// Replaces the opener (nullptr puts SDL_OpenURL back).
  void set_opener(Opener opener);

  /// True on Android and iOS.
  bool is_mobile() const;
  void request_orientation(Orientation o);
  Orientation requested_orientation() const { return orientation_; }

 private:
  Opener opener_;
  Orientation orientation_ = Orientation::Portrait;
};

}  // namespace tv::gfx
