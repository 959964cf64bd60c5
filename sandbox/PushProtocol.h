#pragma once
// The push protocol on top of the push server's frame plumbing: login with
// the account's token (1000), logout (1002), offline pages (9004 / 9005 /
// 9006), "logged in elsewhere" (1005) when an account signs in again, and
// the /ctl/push/* controls that tests and the demo use to push notices.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace sandbox {

class PushConnection;
class Sandbox;
struct PushFrame;

class PushProtocol {
public:
    enum class LoginMode { Accept, Refuse, Silent };

    explicit PushProtocol(Sandbox& sandbox);

    // Registers the frame handlers, the supersede hook, the reset hook and
    // the control routes.
    void install();

    // The user id an account logs in to the push server with.
    QString userIdOfAccount(qint64 accountId);

    // Connections logged in as the user.
    QList<PushConnection*> connectionsOf(const QString& userId) const;

    // A surgery notice as the push server sends it.
    static QVariantMap surgeryPush(const QVariantMap& notice, qint64 nowMs);

private:
    struct Offline {
        qint64 id;
        qint64 type;
        QVariant json;
        qint64 ts;
    };

    void onLogin(PushConnection& connection, const PushFrame& frame);
    void onLogout(PushConnection& connection, const PushFrame& frame);
    void onOfflinePageQuery(PushConnection& connection, const PushFrame& frame);
    void sendOfflineRange(PushConnection& connection, const QString& userId);
    void onSuperseded(const QString& oldToken);
    void registerControls();
    void reset();

    Sandbox& m_sandbox;
    LoginMode m_loginMode = LoginMode::Accept;
    QHash<QString, QList<Offline>> m_offline;   // by user id, oldest first
    qint64 m_nextOfflineId = 1;
    quint16 m_pushPort = 0;   // where a stopped push server listens again
};

// Called once by registerPushProtocol().
void installPushProtocol(Sandbox& sandbox);

} // namespace sandbox
