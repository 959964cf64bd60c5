// Sign value, RSA, Base64 variants and the text encodings.

#include "TestKeys.h"

#include "net/Base64.h"
#include "net/CryptoFunctions.h"
#include "net/DataBase64Additions.h"
#include "net/Encoding.h"
#include "net/RSADataEncypter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/RsaSha1.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <thread>
#include <vector>

using namespace net;

// The lengths follow from the 1024-bit key: the ciphertext is 128 bytes, which is 42 groups of
// three and two bytes over, so Base64 gives 43 × 4 = 172 characters ending in a single "=".
// Because the padding is random, the ciphertext cannot be compared with a fixed value; it is
// decrypted with the matching key instead.
TEST(RSADataEncypter, SignValueIsFreshCiphertextOfTheDigest) {
    coretest::installBackendKey();
    const QString digest = Encoding::MD5("{}_T0K").toLower();
    EXPECT_EQ(digest, QString("35ac09d65b405f97d79187cfa1f2ad5a"));
    const QString a = RSADataEncypter::encryptString(digest);
    const QString b = RSADataEncypter::encryptString(digest);
    for (const QString& sign : {a, b}) {
        ASSERT_EQ(sign.size(), 172) << sign.toStdString();
        EXPECT_TRUE(sign.endsWith("=") && !sign.endsWith("=="));
        EXPECT_EQ(coretest::decryptWithBackendKey(QByteArray::fromBase64(sign.toLatin1())), digest.toLatin1());
    }
    EXPECT_NE(a, b);   // random padding
}

TEST(RSADataEncypter, FailuresGiveNoValue) {
    coretest::installBackendKey();
    // PKCS#1 padding takes at least 11 bytes of the 128-byte block, so 128 - 11 = 117 bytes is the
    // longest text that fits. One more must give a null string, not a cut or split ciphertext.
    EXPECT_FALSE(RSADataEncypter::encryptString(QString(117, 'a')).isNull());
    EXPECT_TRUE(RSADataEncypter::encryptString(QString(118, 'a')).isNull());
    kit::Settings::set("backendPublicKey", "bm90IGEga2V5");
    EXPECT_TRUE(RSADataEncypter::encryptString("x").isNull());
    kit::Settings::set("backendPublicKey", "");
    EXPECT_TRUE(RSADataEncypter::encryptString("x").isNull());
}

// The steps go from the back-end key to another valid key, to a text that is no key, and back to
// the first. Each change must take effect on the next call: a stale key would decrypt when it
// should not, and a remembered failure would spoil the last step.
TEST(RSADataEncypter, TheKeyReadOnceFollowsTheSettingAndServesEveryThread) {
    QFile walletFile(coretest::certPath("wallet_public.b64"));
    ASSERT_TRUE(walletFile.open(QIODevice::ReadOnly));
    const QString walletKey = QString::fromLatin1(walletFile.readAll()).trimmed();
    const QString backendKey = coretest::backendPublicKeyStored();
    struct Step {
        QString key;
        bool backendDecrypts;   // only ciphertext made with the back-end key does
    };
    const QList<Step> steps = {{backendKey, true}, {walletKey, false}, {"bm90IGEga2V5", false}, {backendKey, true}};
    for (const Step& step : steps) {
        // The setting changes while no worker runs, so both threads of a step see the same key.
        kit::Settings::set("backendPublicKey", step.key);
        const bool valid = step.key != QLatin1String("bm90IGEga2V5");
        // The same key from the main thread and from a worker at once.
        QString fromWorker;
        std::thread worker([&] { fromWorker = RSADataEncypter::encryptString("digest"); });
        const QString fromMain = RSADataEncypter::encryptString("digest");
        // The join must come before `fromWorker` is read, as the worker writes it without a lock.
        worker.join();
        for (const QString& cipher : {fromMain, fromWorker}) {
            EXPECT_EQ(cipher.isNull(), !valid) << step.key.left(12).toStdString();
            if (!valid) continue;
            // Ciphertext made with the wallet key is not null, but the back-end's private key does
            // not turn it back into "digest". Comparing the two truth values therefore covers both
            // valid keys with one check.
            EXPECT_EQ(coretest::decryptWithBackendKey(QByteArray::fromBase64(cipher.toLatin1())) == "digest",
                      step.backendDecrypts)
                << step.key.left(12).toStdString();
        }
    }
}

TEST(RSADataEncypter, PemArmourIgnoresLineBreaks) {
    const QString stored = coretest::backendPublicKeyStored();
    // The key is 162 bytes, so its Base64 is 162 / 3 × 4 = 216 characters, which matches the 76 +
    // 76 + 64 of the PEM lines below. The other three of the 219 stored characters must not reach
    // the PEM text.
    ASSERT_EQ(stored.size(), 219);
    QString oneLine = stored;
    oneLine.remove('\r');
    const QString pem = RSADataEncypter::formatPublicKey(stored);
    EXPECT_EQ(pem, RSADataEncypter::formatPublicKey(oneLine));
    QStringList lines = pem.split('\n');
    // Two armour lines and three key lines make five; the sixth piece is the empty one after the
    // final line feed, which shows that the closing armour line is terminated.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QString("-----BEGIN PUBLIC KEY-----"));
    EXPECT_EQ(lines[1].size(), 76);
    EXPECT_EQ(lines[2].size(), 76);
    EXPECT_EQ(lines[3].size(), 64);
    EXPECT_EQ(lines[4], QString("-----END PUBLIC KEY-----"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(RSADataEncypter("k").algorithmName(), QString("RSA"));
}

TEST(Encoding, DigestsAndPercentForms) {
    struct Case { QString in; QString out; };
    // MD5 returns upper-case hex, so callers that need the lower-case form, as the sign value
    // does, convert it themselves.
    EXPECT_EQ(Encoding::MD5(""), QString("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(Encoding::MD5("{}_").toLower(), QString("fd61c474d7ae2d6525549b491d274f04"));
    EXPECT_EQ(Encoding::MD5("_(null)").toLower(), QString("1f6b9ab04c0c44a3008a83792930bc75"));
    // Letters, digits and "-._~" stay as they are; everything else here is escaped byte by byte
    // from UTF-8, so one Chinese character becomes three escapes. Each pair is checked in both
    // directions.
    const Case encoded[] = {
        {"a b", "a%20b"}, {"a/b", "a%2Fb"}, {"妇", "%E5%A6%87"},
        {"-._~AZaz09", "-._~AZaz09"}, {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
    };
    for (const Case& c : encoded) {
        EXPECT_EQ(Encoding::URLEncodedString(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(Encoding::URLDecodedString(c.out), c.in) << c.out.toStdString();
    }
    // A plus sign is no space here, unlike in form encoding; a space travels as %20.
    EXPECT_EQ(Encoding::URLDecodedString("a+b"), QString("a+b"));
    EXPECT_TRUE(Encoding::URLDecodedString("%E5%A6").isNull());   // cut UTF-8
    // This variant takes raw bytes, so the invalid UTF-8 byte 0xFF is kept as %FF, and it escapes
    // "-" too, which the other encoder leaves alone. The two are not interchangeable.
    EXPECT_EQ(RSADataEncypter::urlEncodedString(QByteArray("a-b\xff", 4)), QString("a%2Db%FF"));
}

TEST(Base64, ThreeDecodersAgreeOnCleanTextAndDifferOnDirt) {
    struct Case { const char* text; QByteArray block; QByteArray strict; QByteArray lenient; };
    const QByteArray invalid;   // null: not Base64
    // The block decoder refuses anything but whole, padded groups, line breaks included. The
    // strict one accepts LF and CRLF but returns nothing at all for other faults. The lenient one
    // skips foreign characters, stops at "=" and then gives out what the open group holds: in
    // "Q===", Q is 16, and 16 << 2 = 64 is "@". Without an "=" the open group is dropped, so
    // "QUJDRA" yields just "ABC".
    const Case cases[] = {
        {"QUI=", "AB", "AB", "AB"},
        {"QUJD", "ABC", "ABC", "ABC"},
        {"QQ==", "A", "A", "A"},
        {"QU*=", invalid, "", "A"},          // outside the alphabet
        {"QUJD\nRA==", invalid, "ABCD", "ABCD"},
        {"QUJD\r\nRA==", invalid, "ABCD", "ABCD"},
        {"QUJD\rRA==", invalid, "", "ABCD"},  // a lone carriage return
        {"Q===", invalid, "", "@"},           // three "="
        {"QQ=A", invalid, "", "A"},           // data after "="
        {"QUI", invalid, "", ""},             // padding left out
        {"QQ", invalid, "", ""},
        {"QQ=", invalid, "", "A"},            // half the padding
        {"QUJDRA", invalid, "", "ABC"},
        {"QUJD\nRA", invalid, "", "ABC"},     // padding left out after a line feed
        {"QUJDR", invalid, "", "ABC"},        // one character over a group
    };
    for (const Case& c : cases) {
        const QByteArray block = base64_text_to_data(c.text);
        // Qt treats a null and an empty byte array as equal, so null, the block decoder's mark for
        // invalid text, has to be compared separately.
        EXPECT_EQ(block.isNull(), c.block.isNull()) << c.text;
        if (!c.block.isNull()) {
            EXPECT_EQ(block, c.block) << c.text;
        }
        EXPECT_EQ(Base64::decodeString(c.text), c.strict) << c.text;
        EXPECT_EQ(DataBase64Additions::dataWithBase64EncodedString(c.text), c.lenient) << c.text;
    }
    EXPECT_TRUE(DataBase64Additions::dataWithBase64EncodedString(QString()).isEmpty());
    EXPECT_EQ(data_to_base64_text("AB"), QString("QUI="));
    EXPECT_EQ(DataBase64Additions::base64Encoding("ABCDEFGHI"), QString("QUJDREVGR0hJ"));
    // Ten bytes make 16 characters, so two lines of 8. The last line gets its line feed too, even
    // though it ends exactly at the limit.
    EXPECT_EQ(DataBase64Additions::base64EncodingWithLineLength("ABCDEFGHIJ", 8), QString("QUJDREVG\nR0hJSg==\n"));
}

TEST(Base64, EncodersGiveTheSameEmptyTextForNoData) {
    // A null array and an empty one are different values in Qt, and both must encode to an empty
    // text that is not null, since encryptString above uses null to report failure.
    for (const QByteArray& none : {QByteArray(), QByteArray("")}) {
        const QString viaBlock = data_to_base64_text(none);
        const QString viaAdditions = DataBase64Additions::base64Encoding(none);
        const QString viaLines = DataBase64Additions::base64EncodingWithLineLength(none, 8);
        for (const QString& text : {viaBlock, viaAdditions, viaLines}) {
            EXPECT_FALSE(text.isNull());
            EXPECT_TRUE(text.isEmpty());
        }
    }
}


TEST(CryptoFunctions, Sha1SignaturesWithKeyFiles) {
    const QByteArray message = "resultStatus=9000";
    // The buffer is larger than the signature may be; `sigLen` tells how many bytes count, and
    // just those go into the Base64 text.
    unsigned char sig[256];
    int sigLen = 0;
    ASSERT_TRUE(sign_sha1_with_key_file(reinterpret_cast<const unsigned char*>(message.constData()),
                                        int(message.size()), sig, sizeof sig, &sigLen,
                                        coretest::certPath("wallet_private.pem")));
    const QString sigText = data_to_base64_text(QByteArray(reinterpret_cast<char*>(sig), sigLen));

    // The check takes the path of a PEM file, while the public key is stored as bare Base64, so it
    // is wrapped in armour and written to a temporary directory first.
    QTemporaryDir dir;
    const QString pubPath = dir.filePath("wallet_public.pem");
    QFile b64(coretest::certPath("wallet_public.b64"));
    ASSERT_TRUE(b64.open(QIODevice::ReadOnly));
    QFile pub(pubPath);
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write(RSADataEncypter::formatPublicKey(QString::fromLatin1(b64.readAll()).trimmed()).toLatin1());
    // Closing flushes the buffered text; the check opens the file by path and would otherwise find
    // it incomplete.
    pub.close();

    EXPECT_TRUE(verify_text_signature(QString::fromLatin1(message), sigText, pubPath));
    // Each refusal changes one input of the successful check above: first the message, then the
    // signature text, then the key file. A failure thus points to one cause.
    EXPECT_FALSE(verify_text_signature("resultStatus=9001", sigText, pubPath));
    EXPECT_FALSE(verify_text_signature(QString::fromLatin1(message), "not*base64", pubPath));
    EXPECT_FALSE(verify_text_signature(QString::fromLatin1(message), sigText, dir.filePath("missing.pem")));
    EXPECT_FALSE(sign_sha1_with_key_file(reinterpret_cast<const unsigned char*>(message.constData()),
                                         int(message.size()), sig, sizeof sig, &sigLen, dir.filePath("missing.pem")));
    // The public half is no private key.
    EXPECT_FALSE(sign_sha1_with_key_file(reinterpret_cast<const unsigned char*>(message.constData()),
                                         int(message.size()), sig, sizeof sig, &sigLen, pubPath));
}

// The back-end's key is read by a quick RSA reader before the general PEM
// reader: whatever is done to the key's bytes, encrypting with it works
// exactly when it works with the key as the general reader reads it.
TEST(CryptoFunctions, KeysReadQuicklyEncryptExactlyAsTheGeneralReadersKeys) {
    const QByteArray der = QByteArray::fromBase64(coretest::backendPublicKeyStored().toLatin1());
    ASSERT_EQ(der.size(), 162);
    const QByteArray message = "digest";
    // The reference answer, made with OpenSSL directly. It asks whether encryption works, not just
    // whether the key parses, since a damaged key may parse and still be unusable. A key that
    // cannot be read leaves `ctx` null, so `done` is false, and the free functions accept null.
    auto generalEncrypts = [&](const QByteArray& pem) {
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        EVP_PKEY_CTX* ctx = key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
        unsigned char out[512];
        size_t outLength = sizeof out;
        const bool done = ctx && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
                          EVP_PKEY_encrypt(ctx, out, &outLength, reinterpret_cast<const unsigned char*>(message.constData()),
                                           size_t(message.size())) > 0;
        EVP_PKEY_CTX_free(ctx);
        EVP_PKEY_free(key);
        BIO_free(bio);
        // Broken keys leave entries on the thread's error queue; they are dropped so that they
        // cannot affect the next form.
        ERR_clear_error();
        return done;
    };
    auto encrypts = [&](const QByteArray& pem) {
        unsigned char out[512];
        return encrypt_with_public_pem(reinterpret_cast<const unsigned char*>(message.constData()), int(message.size()),
                                       out, sizeof out, QString::fromLatin1(pem)) > 0;
    };
    // Besides the untouched key these are a key with a byte too many, one with a byte missing, and
    // no bytes at all: the length errors a hand-written reader could easily miss.
    std::vector<QByteArray> forms = {der, der + '\0', der.left(der.size() - 1), QByteArray()};
    for (qsizetype i = 0; i < der.size(); ++i) {
        // Flipping the lowest and the highest bit of each byte reaches tags, lengths, modulus and
        // exponent alike. It gives 162 × 2 = 324 forms, 328 with the four above.
        for (char bits : {'\x01', '\x80'}) {
            QByteArray changed = der;
            changed[i] = char(changed[i] ^ bits);
            forms.push_back(changed);
        }
    }
    int taken = 0;
    for (const QByteArray& form : forms) {
        const QByteArray pem = RSADataEncypter::formatPublicKey(QString::fromLatin1(form.toBase64())).toLatin1();
        const bool general = generalEncrypts(pem);
        EXPECT_EQ(encrypts(pem), general) << form.toHex().toStdString();
        // The bool adds 0 or 1. The total guards against empty agreement: if both readers refused
        // everything, or took everything, each comparison above would pass and prove nothing.
        taken += general;
    }
    EXPECT_GT(taken, 1) << "the key itself, and keys with other odd moduli";
    EXPECT_LT(taken, int(forms.size())) << "and not every broken one";
}

TEST(CryptoFunctions, FailedOperationsLeaveTheThreadsErrorQueueEmpty) {
    // The TLS library takes an error left on the thread's queue as the
    // failure of the next TLS read there (another connection's).
    const QByteArray message = "resultStatus=9000";
    const QString walletKey = [] {
        QFile b64(coretest::certPath("wallet_public.b64"));
        return b64.open(QIODevice::ReadOnly) ? QString::fromLatin1(b64.readAll()).trimmed() : QString();
    }();
    ASSERT_FALSE(walletKey.isEmpty());
    QTemporaryDir dir;
    QFile pub(dir.filePath("wallet_public.pem"));
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write(RSADataEncypter::formatPublicKey(walletKey).toLatin1());
    pub.close();
    QFile garbage(dir.filePath("garbage.pem"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    garbage.close();
    // Well-formed Base64 of 128 bytes, so the text itself decodes and the refusal has to come from
    // the signature check.
    const QString wrongSignature = QString::fromLatin1(QByteArray(128, '\x5a').toBase64());
    unsigned char out[512];
    int outLen = 0;
    const struct {
        const char* what;
        std::function<bool()> call;   // false: the operation failed, as it should
    } cases[] = {
        {"wallet check, wrong signature", [&] { return kit::rsaSha1Verify(message, wrongSignature, walletKey); }},
        {"wallet check, key that is no key", [&] { return kit::rsaSha1Verify(message, wrongSignature, "AAAA"); }},
        {"signature check with a key file", [&] { return verify_text_signature(message, wrongSignature, pub.fileName()); }},
        {"signing with a public key", [&] {
             return sign_sha1_with_key_file(reinterpret_cast<const unsigned char*>(message.constData()), int(message.size()),
                                            out, sizeof out, &outLen, pub.fileName());
         }},
        {"signing with a file that is no key", [&] {
             // Signing reports failure with an empty result, so it is turned round to fit the
             // table's rule that true means success.
             return !kit::rsaSha1Sign(message, garbage.fileName()).isEmpty();
         }},
        {"encrypting with a key that is no key", [&] {
             // With >= 0, a result of zero would count as success, so the failure has to be
             // reported as a negative number.
             return encrypt_with_public_pem(reinterpret_cast<const unsigned char*>(message.constData()), int(message.size()),
                                            out, sizeof out, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----") >= 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case, so an entry found afterwards belongs to this call and not to
        // the case before it.
        ERR_clear_error();
        EXPECT_FALSE(c.call());
        // Peeking leaves the entry on the queue, so the message can read the same error again when
        // the check fails.
        EXPECT_EQ(ERR_peek_error(), 0ul) << ERR_error_string(ERR_peek_error(), nullptr);
    }
}
