#pragma once
// Hands URLs opened from outside to the running application: the first
// instance listens on a local socket only its own user can reach; a later
// start with a URL passes it there and ends. Each URL arrives as its raw
// text, one per line. The socket lives in the user's data directory.
// Sending never waits on the calling thread: it ends on a later turn of the
// main queue.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace kit {

class IncomingURLChannel : public QObject {
    Q_OBJECT
public:
    explicit IncomingURLChannel(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~IncomingURLChannel() override;

    static QString defaultServerName();

    // Starts listening; false when another instance already listens.
    bool listen(std::function<void(const QString& url)> onURL);
    bool isListening() const;
    // Hands `url` to the instance that listens on this channel's name;
    // `done(delivered)` on the main thread once it was written, or failed
    // (nobody listens, or no progress within `timeoutMs`), always later.
    void send(const QString& url, std::function<void(bool delivered)> done = {}, int timeoutMs = 2000) const;

    // The channel this process listens on, if any: URLs meant for this
    // instance go there, never to another instance's name.
    static IncomingURLChannel* listeningInThisProcess();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
    std::function<void(const QString&)> m_onURL;
};

} // namespace kit
