#pragma once
// Layout checks on what the window draws: a label whose text, wrapped between words as the front
// end wraps it, does not fit its rectangle, and a widget drawn outside the 1280 x 720 screen.
#include <string>
#include <vector>

#include "OffscreenView.h"

namespace vtest {

// Labels under `rootPath` (active ones) whose text needs more room than their rectangle.
std::vector<std::string> TextOverflows(OffscreenView& screen, const std::string& rootPath);
// Pictures and labels under `rootPath` (active ones) reaching outside the screen; a widget
// inside a mask counts only as far as the mask shows it.
std::vector<std::string> OffScreenWidgets(OffscreenView& screen, const std::string& rootPath);

}  // namespace vtest
