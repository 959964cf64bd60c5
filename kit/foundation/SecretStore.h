#pragma once
// The secret store (the phone's keychain): named items holding bytes, each
// named by a service and an account, e.g. ("org.patientapp.client",
// "plainText").
//
// Backends:
// - SecretService: the desktop's Secret Service (through QtKeychain), used
//   when one answers on the session bus;
// - File: otherwise, "Secrets.plist" in Bundle::dataDirectory(), owner-only
//   (0600) and written atomically; apart from the user-defaults file;
// - Memory: for tests, nothing leaves the process.
// Automatic picks SecretService or File once, on first use, and keeps that
// choice for the run so items never split between two places.
//
// Items are never logged. Calls block until the backend answers (the Secret
// Service at most a few seconds) and are safe from any thread.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kit {

class SecretStore {
public:
    enum class Backend { Automatic, SecretService, File, Memory };

    // Stores `secret` under the item; false when the backend refused it.
    static bool set(const QString& service, const QString& account, const QByteArray& secret);
    // The item's bytes, or nothing when there is no such item (or the
    // backend could not be read).
    static std::optional<QByteArray> get(const QString& service, const QString& account);
    // Removes the item; true when it is gone (also when it never existed).
    static bool remove(const QString& service, const QString& account);

    // Chooses the backend (tests: Memory or File). Memory items are dropped.
    static void setBackend(Backend backend);
    // The backend in use (Automatic is resolved here, on first call).
    static Backend backend();
    // Whether a Secret Service answers on the session bus (asked once, with
    // a short time-out).
    static bool secretServiceAvailable();

    static QString filePath();   // the File backend's file
};

} // namespace kit
