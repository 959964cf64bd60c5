/*
 * Keeps secrets under a service and account name in process memory, in a property list file or in
 * the desktop's Secret Service. set, get and remove each take the mutex, have resolvedLocked
 * settle the backend, then switch on it. The automatic choice probes the service and is then kept
 * until setBackend changes it. QtKeychain jobs are asynchronous; runJob makes them blocking by
 * spinning a local event loop.
 */
#include "SecretStore.h"

#include "AtomicFile.h"
#include "Bundle.h"
#include "PropertyList.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace kit {

namespace {

Q_LOGGING_CATEGORY(lcSecrets, "kit.secrets")

// Real time allowed to the Secret Service for one operation (it may have to
// start or unlock a keyring).
constexpr int kSecretServiceTimeoutMs = 5000;
const QString kSecretsFileName = QStringLiteral("Secrets.plist");

// Guards the three variables below and the file's read-change-write cycle. It is recursive because
// runJob runs an event loop while the lock is held: a handler run there may call back in on the
// same thread, which would deadlock a plain mutex. Other threads wait meanwhile.
std::recursive_mutex g_secretsMutex;
SecretStore::Backend g_chosen = SecretStore::Backend::Automatic;
QHash<QString, QHash<QString, QByteArray>> g_memory;
// Becomes 0 or 1 at the first probe and is not asked again, even after setBackend.
int g_serviceAvailable = -1;   // -1 not asked yet

// Runs a QtKeychain job to its end, or until the time-out passes.
// Returns the job's error, or OtherError on time-out.
QKeychain::Error runJob(QKeychain::Job* job, QByteArray* readData = nullptr) {
    // The job must survive its finished signal, as its error and data are read afterwards; it is
    // deleted by hand below.
    job->setAutoDelete(false);
    // Without a keyring the job fails instead of storing the secret in plain text.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // A guard against a keyring that never answers: real time, as this
    // waits on another process, not on an app delay.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kSecretServiceTimeoutMs);
    job->start();
    // A quit() before exec() has no effect, so if the job finished inside start(), entering the
    // loop would wait out the whole guard time.
    if (!finished) loop.exec();
    if (!finished) {
        // Let the job delete itself whenever it ends.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        qCWarning(lcSecrets) << "secret service did not answer in time";
        return QKeychain::OtherError;
    }
    QKeychain::Error error = job->error();
    if (readData && error == QKeychain::NoError)
        *readData = static_cast<QKeychain::ReadPasswordJob*>(job)->binaryData();
    delete job;
    return error;
}

bool probeSecretService() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        return false;
    // Registered: make sure it really answers a read.
    auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("org.patientapp.probe"));
    job->setKey(QStringLiteral("probe"));
    QKeychain::Error e = runJob(job);
    // A missing entry is as good as a found one here, since either shows that the service
    // answered.
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

// Call with g_secretsMutex held. The outcome replaces Automatic in g_chosen, so callers get a
// concrete backend: a probe result of 1 gives SecretService, 0 gives File.
SecretStore::Backend resolvedLocked() {
    if (g_chosen == SecretStore::Backend::Automatic) {
        if (g_serviceAvailable < 0) g_serviceAvailable = probeSecretService() ? 1 : 0;
        g_chosen = g_serviceAvailable ? SecretStore::Backend::SecretService : SecretStore::Backend::File;
    }
    return g_chosen;
}

// File backend: {service: {account: data}} as a binary property list.
QVariantMap readFile() {
    auto v = PropertyList::fromFile(SecretStore::filePath());
    // A missing or broken file, or one whose root is not a dictionary, reads as an empty map.
    return v && v->typeId() == QMetaType::QVariantMap ? v->toMap() : QVariantMap();
}

bool writeFile(const QVariantMap& items) {
    QByteArray bytes = PropertyList::toData(items, PropertyList::Format::Binary);
    // When the items cannot be serialised, AtomicFile is not called and the file on disk stays as
    // it was.
    return !bytes.isNull() && AtomicFile::write(SecretStore::filePath(), bytes);
}

} // namespace

QString SecretStore::filePath() { return Bundle::dataDirectory() + QLatin1Char('/') + kSecretsFileName; }

bool SecretStore::secretServiceAvailable() {
    std::lock_guard lock(g_secretsMutex);
    if (g_serviceAvailable < 0) g_serviceAvailable = probeSecretService() ? 1 : 0;
    return g_serviceAvailable == 1;
}

void SecretStore::setBackend(Backend backend) {
    std::lock_guard lock(g_secretsMutex);
    g_chosen = backend;
    // Memory items go on every call, even when the same backend is chosen again; file and keyring
    // items stay.
    g_memory.clear();
}

SecretStore::Backend SecretStore::backend() {
    std::lock_guard lock(g_secretsMutex);
    return resolvedLocked();
}

bool SecretStore::set(const QString& service, const QString& account, const QByteArray& secret) {
    std::lock_guard lock(g_secretsMutex);
    switch (resolvedLocked()) {
    case Backend::Memory:
        g_memory[service][account] = secret;
        return true;
    case Backend::File: {
        // The file is rewritten whole, so the lock must span reading and writing: two threads both
        // starting from {a} and adding b and c would otherwise leave only one addition.
        QVariantMap items = readFile();
        QVariantMap accounts = items.value(service).toMap();
        accounts.insert(account, secret);
        items.insert(service, accounts);
        if (writeFile(items)) return true;
        qCWarning(lcSecrets) << "could not write the secret file";
        return false;
    }
    case Backend::SecretService:
    case Backend::Automatic: {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setBinaryData(secret);
        QKeychain::Error e = runJob(job);
        if (e != QKeychain::NoError) qCWarning(lcSecrets) << "secret service refused an item of" << service << e;
        return e == QKeychain::NoError;
    }
    }
    return false;
}

std::optional<QByteArray> SecretStore::get(const QString& service, const QString& account) {
    std::lock_guard lock(g_secretsMutex);
    switch (resolvedLocked()) {
    case Backend::Memory: {
        auto s = g_memory.constFind(service);
        if (s == g_memory.cend()) return std::nullopt;
        auto a = s->constFind(account);
        if (a == s->cend()) return std::nullopt;
        return *a;
    }
    case Backend::File: {
        QVariant v = readFile().value(service).toMap().value(account);
        // An absent account gives an invalid QVariant, which toByteArray() would turn into an
        // empty secret; the type check keeps "none" apart from "empty".
        if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
        return v.toByteArray();
    }
    case Backend::SecretService:
    case Backend::Automatic: {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        QByteArray data;
        QKeychain::Error e = runJob(job, &data);
        if (e == QKeychain::NoError) return data;
        // A missing entry is an ordinary answer and is not logged; other errors are, though the
        // caller gets nullopt for both.
        if (e != QKeychain::EntryNotFound) qCWarning(lcSecrets) << "secret service read failed for" << service << e;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

bool SecretStore::remove(const QString& service, const QString& account) {
    std::lock_guard lock(g_secretsMutex);
    switch (resolvedLocked()) {
    case Backend::Memory: {
        auto s = g_memory.find(service);
        if (s != g_memory.end()) {
            s->remove(account);
            if (s->isEmpty()) g_memory.erase(s);
        }
        return true;
    }
    case Backend::File: {
        QVariantMap items = readFile();
        QVariantMap accounts = items.value(service).toMap();
        // Removing what is not there succeeds without rewriting the file.
        if (!accounts.contains(account)) return true;
        accounts.remove(account);
        // A service leaves with its last account: {s: {a: x}} without a becomes {}, not {s: {}}.
        if (accounts.isEmpty()) items.remove(service);
        else items.insert(service, accounts);
        return writeFile(items);
    }
    case Backend::SecretService:
    case Backend::Automatic: {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        QKeychain::Error e = runJob(job);
        // An entry already gone counts as removed, as with the other backends.
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }
    }
    return false;
}

} // namespace kit
