#pragma once
// The messaging platform's SDK, as far as start-up needs it: the app
// registers its application id once, and can ask whether the platform's own
// app is installed (a switch, since no such app exists on the desktop).

#include <QString>
#include <QStringList>

namespace kit {

class MessagingPlatform {
public:
    static MessagingPlatform& shared();
    bool registerApp(const QString& appId);
    QStringList registeredAppIds() const { return m_registered; }
    bool isAppInstalled() const { return m_installed; }
    void setAppInstalled(bool installed) { m_installed = installed; }
    void resetForTesting();

private:
    QStringList m_registered;
    bool m_installed = false;
};

} // namespace kit
