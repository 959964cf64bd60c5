#include "TlsTrust.h"

#include "kit/foundation/Bundle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSslSocket>
#include <mutex>

namespace kit {

namespace {
std::mutex g_mutex;
QString g_loadedPath;
QDateTime g_loadedStamp;
QList<QSslCertificate> g_loaded;
QList<QSslCertificate> g_trusted;   // the system's and the extra ones, read once per change
}

QList<QSslCertificate> TlsTrust::extraCertificates() {
    QString path = Settings::string(QStringLiteral("extraCAFile")).trimmed();
    std::lock_guard lock(g_mutex);
    if (path.isEmpty()) {
        g_loadedPath.clear();
        g_loaded.clear();
        return {};
    }
    QFileInfo info(path);
    QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    if (path != g_loadedPath || stamp != g_loadedStamp) {
        g_loadedPath = path;
        g_loadedStamp = stamp;
        g_loaded = QSslCertificate::fromPath(path, QSsl::Pem);
        g_trusted.clear();
        if (g_loaded.isEmpty())
            qWarning("kit: no CA certificate could be read from \"%s\"", qPrintable(path));
    }
    return g_loaded;
}

QSslConfiguration TlsTrust::clientConfiguration() {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> extra = extraCertificates();
    if (!extra.isEmpty()) {
        // Adding to the list turns off on-demand loading of the system's
        // authorities, so name them here.
        std::lock_guard lock(g_mutex);
        if (g_trusted.isEmpty()) g_trusted = QSslConfiguration::systemCaCertificates() + extra;
        conf.setCaCertificates(g_trusted);
    }
    return conf;
}

} // namespace kit
