/*
 * Carries SIGTERM and SIGINT into the Qt event loop: the handler writes one byte to a socket pair,
 * and a notifier on the other end reads it and emits stopRequested().
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox {

namespace {
int g_pipe[2] = {-1, -1};
}

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c;
        if (::read(g_pipe[1], &c, 1) > 0) emit stopRequested();
    });
    // Installed after the pair exists, so if socketpair() fails the signals keep their earlier
    // handling.
    struct sigaction action {};
    action.sa_handler = &SignalWatcher::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalWatcher::~SignalWatcher() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void SignalWatcher::onSignal(int) {
    const char c = 1;
    // write() may be called in a signal handler; emitting a Qt signal may not.
    if (g_pipe[0] >= 0) [[maybe_unused]] auto n = ::write(g_pipe[0], &c, 1);
}

} // namespace sandbox
