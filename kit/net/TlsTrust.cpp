#include "TlsTrust.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/CryptoErrors.h"
#include "kit/foundation/CryptoLibraries.h"
#include "kit/foundation/StartGate.h"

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
#include <openssl/x509v3.h>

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

std::mutex g_trustMutex;
// One trusted set a reach (see TlsTrust::Reach), made on first use, not at
// load: making a configuration loads the TLS library.
struct TrustedSet {
    std::optional<Source> readySource;     // what `ready` was made for
    std::optional<QSslConfiguration> ready;
    std::optional<Source> buildingSource;  // set up under way on a worker
    std::vector<std::function<void()>> waiters;
};
TrustedSet g_sets[2];

TrustedSet& setFor(TlsTrust::Reach reach) { return g_sets[reach == TlsTrust::Reach::WithSystem ? 1 : 0]; }

QList<QSslCertificate> readExtra(const Source& source) {
    if (source.path.isEmpty()) return {};
    QList<QSslCertificate> certs = QSslCertificate::fromPath(source.path, QSsl::Pem);
    if (certs.isEmpty()) qWarning("kit: no CA certificate could be read from \"%s\"", qPrintable(source.path));
    return certs;
}

// Without extra authorities: the default configuration, which leaves the
// system's authorities to the TLS library (looked up in the system's folder
// when a handshake needs one). With them: only they, or (WithSystem) they
// and the system's, which then must be named one by one: the whole bundle
// parsed, over 100 ms.
QSslConfiguration build(const Source& source, TlsTrust::Reach reach) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = readExtra(source);
    if (!extra.isEmpty()) {
        conf.setCaCertificates(reach == TlsTrust::Reach::WithSystem ? QSslConfiguration::systemCaCertificates() + extra
                                                                     : extra);
    }
    return conf;
}

// Sets the trusted set up on a worker, then wakes whoever waits for it.
// The crypto and TLS libraries load on a second worker meanwhile, while Qt
// looks for its TLS back-end (which then finds them loaded).
void buildOnWorker(const Source& source, TlsTrust::Reach reach) {
    QThreadPool::globalInstance()->start([] { crypto::loadLibraries(); });
    QThreadPool::globalInstance()->start([source, reach] {
        const QSslConfiguration conf = build(source, reach);
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(g_trustMutex);
            TrustedSet& set = setFor(reach);
            set.readySource = source;
            set.ready = conf;
            if (set.buildingSource == source) set.buildingSource.reset();
            waiters.swap(set.waiters);
        }
        for (auto& w : waiters) kit::async(std::move(w));
    });
}

} // namespace

QList<QSslCertificate> TlsTrust::extraCertificates() { return readExtra(currentSource()); }

bool TlsTrust::hasExtraAuthorities() { return !currentSource().path.isEmpty(); }

QSslConfiguration TlsTrust::clientConfiguration(Reach reach) {
    const Source source = currentSource();
    {
        std::lock_guard lock(g_trustMutex);
        const TrustedSet& set = setFor(reach);
        if (set.readySource == source && set.ready) return *set.ready;
    }
    QSslConfiguration conf = build(source, reach);
    std::lock_guard lock(g_trustMutex);
    TrustedSet& set = setFor(reach);
    set.readySource = source;
    set.ready = conf;
    return conf;
}

bool TlsTrust::isReady(Reach reach) {
    const Source source = currentSource();
    std::lock_guard lock(g_trustMutex);
    return setFor(reach).readySource == source;
}

void TlsTrust::prepare(Reach reach) {
    const Source source = currentSource();
    {
        std::lock_guard lock(g_trustMutex);
        TrustedSet& set = setFor(reach);
        if (set.readySource == source || set.buildingSource == source) return;
        set.buildingSource = source;
    }
    // Loading the TLS library (and, for the wider set, reading the system's
    // bundle) takes time and memory the first frame should not share:
    // started once it is on screen. What waits for it stays queued
    // meanwhile (whenReady).
    startgate::afterFirstFrame([source, reach] { buildOnWorker(source, reach); });
}

void TlsTrust::whenReady(std::function<void()> ready, Reach reach) {
    prepare(reach);
    {
        std::lock_guard lock(g_trustMutex);
        TrustedSet& set = setFor(reach);
        if (set.buildingSource) {
            set.waiters.push_back(std::move(ready));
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

namespace {
// Whether `chain` leads to one of `authorities` or to an authority the TLS
// library finds in the system's folder, is within its dates, may serve TLS
// and names `host`.
bool verifyChain(const QList<QSslCertificate>& chain, const QString& host,
                 const QList<QSslCertificate>& authorities) {
    if (chain.isEmpty() || host.isEmpty()) return false;
    CryptoErrorScope clean;   // a chain that fails leaves its reasons on the queue
    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509* leaf = toX509(chain.first());
    bool trusted = false;
    if (store && untrusted && context && leaf) {
        for (const QSslCertificate& ca : authorities) {
            if (X509* x = toX509(ca)) {
                X509_STORE_add_cert(store, x);
                X509_free(x);
            }
        }
        // The system's, looked up by name when needed ($SSL_CERT_DIR or the
        // library's own folder) instead of parsing the whole bundle.
        if (X509_LOOKUP* folder = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir()))
            X509_LOOKUP_add_dir(folder, nullptr, X509_FILETYPE_DEFAULT);
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (X509* x = toX509(chain.at(i))) sk_X509_push(untrusted, x);
        if (X509_STORE_CTX_init(context, store, leaf, untrusted) == 1) {
            X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_SERVER);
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
} // namespace

bool TlsTrust::chainIsTrusted(const QList<QSslCertificate>& chain, const QString& host) {
    return verifyChain(chain, host, extraCertificates());
}

} // namespace kit
