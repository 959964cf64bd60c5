#include "TlsTrust.h"

#include "kit/foundation/Bundle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslSocket>
#include <mutex>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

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

namespace {
X509* toX509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &bytes, long(der.size()));
}
} // namespace

bool TlsTrust::chainIsTrusted(const QList<QSslCertificate>& chain, const QString& host) {
    if (chain.isEmpty() || host.isEmpty()) return false;
    QList<QSslCertificate> authorities = extraCertificates();
    authorities += QSslConfiguration::systemCaCertificates();

    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509* leaf = toX509(chain.first());
    bool trusted = false;
    if (store && untrusted && context && leaf) {
        for (const QSslCertificate& ca : std::as_const(authorities)) {
            if (X509* x = toX509(ca)) {
                X509_STORE_add_cert(store, x);
                X509_free(x);
            }
        }
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (X509* x = toX509(chain.at(i))) sk_X509_push(untrusted, x);
        if (X509_STORE_CTX_init(context, store, leaf, untrusted) == 1) {
            X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
            const QByteArray name = host.toUtf8();
            const bool named = QHostAddress(host).isNull()
                                   ? X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size())) == 1
                                   : X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1;
            trusted = named && X509_verify_cert(context) == 1;
        }
    }
    X509_free(leaf);
    X509_STORE_CTX_free(context);
    sk_X509_pop_free(untrusted, X509_free);
    X509_STORE_free(store);
    return trusted;
}

} // namespace kit
