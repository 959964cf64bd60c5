#include "TlsTrust.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslSocket>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <vector>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace kit {

namespace {

// What a trusted set was made for: the setting and the file's stamp.
struct Source {
    QString path;
    QDateTime stamp;
    bool operator==(const Source&) const = default;
};

Source currentSource() {
    Source s;
    s.path = Settings::string(QStringLiteral("extraCAFile")).trimmed();
    if (!s.path.isEmpty()) {
        QFileInfo info(s.path);
        if (info.exists()) s.stamp = info.lastModified();
    }
    return s;
}

std::mutex g_mutex;
std::optional<Source> g_readySource;        // what g_ready was made for
// Made on first use, not at load: making a configuration loads the TLS library.
std::optional<QSslConfiguration> g_ready;
std::optional<Source> g_buildingSource;     // set up under way on a worker
std::vector<std::function<void()>> g_waiters;

QList<QSslCertificate> readExtra(const Source& source) {
    if (source.path.isEmpty()) return {};
    QList<QSslCertificate> certs = QSslCertificate::fromPath(source.path, QSsl::Pem);
    if (certs.isEmpty()) qWarning("kit: no CA certificate could be read from \"%s\"", qPrintable(source.path));
    return certs;
}

QSslConfiguration build(const Source& source) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = readExtra(source);
    // Adding to the list turns off on-demand loading of the system's
    // authorities, so name them here.
    if (!extra.isEmpty()) conf.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return conf;
}

void store(const Source& source, const QSslConfiguration& conf) {
    std::lock_guard lock(g_mutex);
    g_readySource = source;
    g_ready = conf;
}

} // namespace

QList<QSslCertificate> TlsTrust::extraCertificates() { return readExtra(currentSource()); }

QSslConfiguration TlsTrust::clientConfiguration() {
    const Source source = currentSource();
    {
        std::lock_guard lock(g_mutex);
        if (g_readySource == source && g_ready) return *g_ready;
    }
    QSslConfiguration conf = build(source);
    store(source, conf);
    return conf;
}

bool TlsTrust::isReady() {
    const Source source = currentSource();
    std::lock_guard lock(g_mutex);
    return g_readySource == source;
}

void TlsTrust::prepare() {
    const Source source = currentSource();
    {
        std::lock_guard lock(g_mutex);
        if (g_readySource == source || g_buildingSource == source) return;
        g_buildingSource = source;
    }
    QThreadPool::globalInstance()->start([source] {
        const QSslConfiguration conf = build(source);
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(g_mutex);
            g_readySource = source;
            g_ready = conf;
            if (g_buildingSource == source) g_buildingSource.reset();
            waiters.swap(g_waiters);
        }
        for (auto& w : waiters) kit::async(std::move(w));
    });
}

void TlsTrust::whenReady(std::function<void()> ready) {
    prepare();
    {
        std::lock_guard lock(g_mutex);
        if (g_buildingSource) {
            g_waiters.push_back(std::move(ready));
            return;
        }
    }
    kit::async(std::move(ready));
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
