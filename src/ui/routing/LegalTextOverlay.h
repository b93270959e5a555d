#pragma once
// LegalTextOverlay: what the boot gate needs of the legal page it mounts over
// the consent screen (the layout "ui/platform/legal/LegalTextScreen").

#include <string>

#include "engine/core/Signal.h"

namespace tv::ui {

class LegalTextOverlay {
 public:
  virtual ~LegalTextOverlay() = default;
  /// The title and the link; a packaged page shows as text, anything else as a notice.
  virtual void setup_legal(const std::string& title, const std::string& url) = 0;

  Signal<> close_requested;
};

}  // namespace tv::ui
