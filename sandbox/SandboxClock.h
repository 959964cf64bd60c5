#pragma once
// The back-end's own time: the real clock plus whatever tests have added
// through the control port. Expiries and waiting periods read it.

#include <QDateTime>

namespace sandbox {

class SandboxClock {
public:
    qint64 nowMs() const;
    qint64 nowSeconds() const { return nowMs() / 1000; }
    QDateTime now() const;   // in the hospital's zone (UTC+8)
    void advance(double seconds);
    qint64 offsetMs() const { return m_offsetMs; }
    void reset() { m_offsetMs = 0; }

private:
    qint64 m_offsetMs = 0;
};

} // namespace sandbox
