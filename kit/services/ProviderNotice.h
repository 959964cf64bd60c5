#pragma once
// What a payment provider does on its own side when a payment goes through:
// it tells the merchant's back-end, server to server, and signs what it
// says. The stand-ins post a JSON object of text fields to
// "<payNotifyURL>/<channel>" with "sign_type" "RSA" and "sign": the Base64
// RSA-SHA1 signature (PKCS#1 v1.5) of the fields other than those two,
// sorted by key and written "key=value" joined by "&". The signing key is
// the PEM file of the setting "payProviderKeyFile" (made on each machine;
// the back-end holds its public half). The back-end answers the text
// "success" when it took the notice.
//
// Before a provider shows its cashier it checks what the merchant sent: a
// signature by the merchant's key (the setting "payMerchantPublicKey",
// Base64 SubjectPublicKeyInfo) and the trade the merchant registered with
// it, which "<payProviderURL>/trade?channel=&key=" answers: {"amount" in
// fen, and "partnerId" or "mode" where the channel has them}.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kit {

class ProviderNotice {
public:
    // The text that is signed: sorted "key=value" pairs joined by "&".
    static QByteArray signedText(const QMap<QString, QString>& fields);
    // Base64 RSA-SHA1 signature of `text` with the private key in `keyPath`;
    // empty when the key cannot be read.
    // Reads the key where it is called: not for the main thread.
    static QString sign(const QByteArray& text, const QString& keyPath);
    // The same signature made on a worker, where the key is read from disk;
    // `done(signature)` on the main queue, later (empty: no key).
    static void signOnWorker(const QByteArray& text, const QString& keyPath, std::function<void(const QString&)> done);

    // Signs the notice on a worker, then posts it; `done(accepted)` on the
    // main thread, later.
    static void send(const QString& channel, QMap<QString, QString> fields, std::function<void(bool accepted)> done);

    // Whether `signatureBase64` is the merchant's signature of `text`.
    static bool merchantSigned(const QByteArray& text, const QString& signatureBase64);
    // The provider's record of a trade; `done` on the main thread, later,
    // with nothing when the trade is unknown or the record could not be read.
    static void lookUpTrade(const QString& channel, const QString& key,
                            std::function<void(const std::optional<QVariantMap>& trade)> done);
    // "30.00" for 3000 fen.
    static QString yuanText(qint64 fen);
    // A provider's own number for a payment it took: `prefix` and `digits`
    // random digits.
    static QString newTradeNumber(const QString& prefix, int digits);

private:
    static void post(const QString& channel, QMap<QString, QString> fields, const QString& signature, QString base,
                     std::function<void(bool accepted)> done);
};

} // namespace kit
