#pragma once
// The back-end's half of the "sign" header: the private RSA key that opens
// the client's encrypted digest, and the digest of the text the request
// should have been signed over. Also opens RSA-encrypted passwords.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace sandbox {

class SignVerifier {
public:
    enum class Verdict { Ok, Missing, NotBase64, NotDecryptable, NotDigest, Mismatch };

    SignVerifier();
    ~SignVerifier();
    SignVerifier(const SignVerifier&) = delete;
    SignVerifier& operator=(const SignVerifier&) = delete;

    bool loadPrivateKey(const QString& pemPath, QString* error);
    bool isLoaded() const;

    // signHeader: the header value as received; signText: what the client
    // must have digested (body + "_" + token and its variants).
    Verdict verify(const QByteArray& signHeader, const QByteArray& signText) const;
    static QString verdictName(Verdict verdict);

    // RSA PKCS#1 v1.5 decryption of strict, padded Base64; nothing when the
    // text is not Base64 of one key-sized block or does not decrypt.
    std::optional<QByteArray> decryptBase64(const QByteArray& base64) const;

    static QByteArray md5Hex(const QByteArray& bytes);   // 32 lower-case hex digits

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

} // namespace sandbox
