#pragma once
// A wallet result as the wallet hands it back (the query of a "safepay"
// return, percent-decoded, or the text of the kit's callback), read in either
// of its two layouts:
//   JSON:   {"memo":{"ResultStatus":"9000","memo":"","result":R},"result":R}
//           where R is `content&sign_type="RSA"&sign="<b64>"`
//   older:  resultStatus={9000};memo={};result={content&sign="<b64>"&sign_type="RSA"}
// and the check of its signature: RSA PKCS#1 v1.5 with SHA-1 over the UTF-8
// bytes of the signed part, with the wallet's public key (Base64
// SubjectPublicKeyInfo). A missing or unreadable key fails the check.

#include <QString>

namespace app {

struct WalletResult {
    long long status = 0;
    QString statusText = QStringLiteral("未知错误。");
    QString signedPart;
    QString signType;
    QString signature;

    static WalletResult parse(const QString& text);
    // A result the kit handed over as a dictionary of its three values; the
    // signature may come before or after the sign type.
    static WalletResult fromParts(const QString& status, const QString& memo, const QString& result);
    // Whether the signed part names `tradeNo` as its out_trade_no and says
    // success="true".
    bool namesSuccessOf(const QString& tradeNo) const;
    bool signatureValid(const QString& publicKeyBase64) const;
};

} // namespace app
