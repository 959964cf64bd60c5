#pragma once
// Turns SIGTERM and SIGINT into a clean quit of the event loop.

#include <QObject>

class QSocketNotifier;

namespace sandbox {

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

signals:
    void stopRequested();

private:
    static void onSignal(int signal);
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace sandbox
