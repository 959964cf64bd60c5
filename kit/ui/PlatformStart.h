#pragma once
// What the process sets up around the application object so that Qt starts
// quietly and the remote display stays on this machine.

namespace kit {

// Before the application object and any thread: limits the memory
// allocator to two arenas for all threads, gives Qt the private runtime folder it
// wants when the login session has none, and drops Qt's start-up notice
// that a platform without OpenGL cannot make the web engine's shared
// OpenGL context (the web engine draws in software there). Every other
// message goes to the handler that was installed before.
void preparePlatform();

// After the application object. Qt's VNC platform opens its listening
// socket on every interface and has no option for the address; this moves
// that socket to 127.0.0.1 the moment the platform opens it, before the
// event loop can accept anyone, so viewers connect from this machine only
// (or through an SSH tunnel). Does nothing on other platforms.
void keepVncOnLoopback();

} // namespace kit
