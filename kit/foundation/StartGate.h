#pragma once
// Work that can wait until the app's first frame is on screen, so that it
// takes neither time nor memory from the start (setting up the trusted
// certificates, for one). The application closes the gate while it
// launches; its window's first paint opens it again. When a launch shows no
// window (tools, most tests) the gate is open, and work runs at once.

#include <functional>

namespace kit::startgate {

// Closed from the start of the launch until open() (main thread).
void close();
// Opens the gate and runs what waited, in the order it came (main thread).
void open();
bool isOpen();
// Runs `fn` here and now when the gate is open; otherwise on the main queue
// once it opens. Any thread.
void afterFirstFrame(std::function<void()> fn);

} // namespace kit::startgate
