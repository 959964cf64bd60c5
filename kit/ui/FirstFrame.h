#pragma once
// Start-up timing: with the environment variable KIT_EXIT_AFTER_FIRST_FRAME
// set, the process ends (status 0, nothing saved) as soon as `window` has
// drawn its first frame, so a benchmark can time start to first frame and
// read the peak memory at that point as whole-process figures. Without the
// variable this does nothing. With KIT_FIRST_FRAME_STAMP_FILE naming a file,
// the moment the frame was out (CLOCK_MONOTONIC, nanoseconds, as text) is
// written there first: the benchmark's time then ends at the frame, not at
// the end of the process's teardown and the parent's wake-up.

#include <functional>

class QWidget;

namespace kit {

void exitAfterFirstFrameIfAsked(QWidget* window);

// Calls `then` once `window` has drawn its first frame: in the turn after the
// first paint of the window or of any view in it (a window wholly covered by
// an opaque view gets no paint of its own), when that paint and its flush
// are done. Watchers added later are called first. Nothing is called if the
// window goes before it draws.
void afterFirstPaint(QWidget* window, std::function<void()> then);

// Writes the stamp (when asked for, as above) and ends the process at once.
[[noreturn]] void stampFrameAndExit();

} // namespace kit
