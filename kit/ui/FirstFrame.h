#pragma once
// Start-up timing: with the environment variable KIT_EXIT_AFTER_FIRST_FRAME
// set, the process ends (status 0, nothing saved) as soon as `window` has
// drawn its first frame, so a benchmark can time start to first frame and
// read the peak memory at that point as whole-process figures. Without the
// variable this does nothing.

class QWidget;

namespace kit {

void exitAfterFirstFrameIfAsked(QWidget* window);

} // namespace kit
