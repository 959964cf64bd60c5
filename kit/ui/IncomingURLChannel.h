#pragma once
// Hands URLs opened from outside to the running application: the first
// instance listens on a local socket only its own user can reach; a later
// start with a URL passes it there and ends. Each URL arrives as its raw
// text, one per line. The socket lives in the user's data directory.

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
    // Hands `url` to the instance that listens; false when none does.
    bool send(const QString& url, int timeoutMs = 2000) const;

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
    std::function<void(const QString&)> m_onURL;
};

} // namespace kit
