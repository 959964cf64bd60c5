/*
 * Turns a wallet's reply into a status, a text and the pieces its signature check needs. parse
 * tries JSON first and falls back to key={value} pairs, while fromParts gets the three values
 * already separated and tries both orders of signature and sign type. The splitters return early
 * when a mark is missing, which leaves the signature empty, and signatureValid answers false for
 * that. namesSuccessOf only reads the signed part and does not check the signature, so its answer
 * and that of signatureValid are independent.
 */
#include "WalletResult.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/RsaSha1.h"
#include "kit/foundation/Value.h"

#include <QRegularExpression>

namespace app {

namespace {

const QString kSignTypeMark = QStringLiteral("&sign_type=\"");
const QString kSignMark = QStringLiteral("sign=\"");

// JSON layout: the signed part runs to the first `&sign_type="`, the sign
// type to the next quote, the signature from the next `sign="` to its quote.
void splitJsonResult(const QString& result, WalletResult& out) {
    // With `a=1&sign_type="RSA"&sign="xyz"` the mark is at 3, the type spans 15 to 18, and the
    // signature spans 26 to 29.
    const qsizetype typeAt = result.indexOf(kSignTypeMark);
    if (typeAt < 0) return;
    out.signedPart = result.left(typeAt);
    const qsizetype typeStart = typeAt + kSignTypeMark.size();
    const qsizetype typeEnd = result.indexOf(QLatin1Char('"'), typeStart);
    if (typeEnd < 0) return;
    out.signType = result.mid(typeStart, typeEnd - typeStart);
    if (out.signType.isEmpty()) return;
    // The search starts behind the type, so a `sign="` inside the content is not taken for the
    // signature.
    const qsizetype signAt = result.indexOf(kSignMark, typeEnd);
    if (signAt < 0) return;
    const qsizetype signStart = signAt + kSignMark.size();
    const qsizetype signEnd = result.indexOf(QLatin1Char('"'), signStart);
    if (signEnd > signStart) out.signature = result.mid(signStart, signEnd - signStart);
}

// Older layout: the signature comes first, then the sign type.
void splitLegacyResult(const QString& result, WalletResult& out) {
    const qsizetype typeAt = result.indexOf(kSignTypeMark);
    if (typeAt < 0) return;
    const qsizetype typeStart = typeAt + kSignTypeMark.size();
    const qsizetype typeEnd = result.indexOf(QLatin1Char('"'), typeStart);
    if (typeEnd <= typeStart) return;
    out.signType = result.mid(typeStart, typeEnd - typeStart);
    // The leading "&" keeps the mark from matching the tail of a longer key.
    const qsizetype signAt = result.indexOf(QStringLiteral("&") + kSignMark);
    if (signAt < 0 || signAt > typeAt) return;
    out.signedPart = result.left(signAt);
    // With `a=1&sign="xyz"&sign_type="RSA"`, signAt is 3 and typeAt 14, so the signature spans 10
    // to 13.
    const qsizetype signStart = signAt + 1 + kSignMark.size();
    const qsizetype signEnd = typeAt - 1;   // the signature's closing quote
    if (signEnd > signStart) out.signature = result.mid(signStart, signEnd - signStart);
}

} // namespace

WalletResult WalletResult::parse(const QString& text) {
    WalletResult out;
    const auto json = kit::json::parse(text.toUtf8());
    if (json && kit::isMap(*json)) {
        const QVariantMap top = json->toMap();
        const QVariantMap memo = top.value(QStringLiteral("memo")).toMap();
        out.status = kit::longLongValue(memo.value(QStringLiteral("ResultStatus")));
        if (memo.contains(QStringLiteral("memo"))) out.statusText = kit::stringValue(memo.value(QStringLiteral("memo")));
        // Any other status leaves the signed fields empty here; the older layout below is split
        // whatever its status.
        if (out.status == 9000) {
            QVariant result = memo.value(QStringLiteral("result"));
            if (!kit::isText(result)) result = top.value(QStringLiteral("result"));
            if (kit::isText(result)) splitJsonResult(result.toString(), out);
        }
        return out;
    }
    // key={value} pairs joined by ';'.
    QString status, memo, result;
    bool hasMemo = false;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QStringLiteral("={"), at);
        if (open < 0) break;
        const QString key = text.mid(at, open - at);
        qsizetype close = open + 2;
        qsizetype end = -1;
        while ((close = text.indexOf(QLatin1Char('}'), close)) >= 0) {
            // A '}' ends a value only before ';' or at the end of the text, so `memo={a}b};`
            // yields `a}b`.
            if (close + 1 == text.size() || text.at(close + 1) == QLatin1Char(';')) {
                end = close;
                break;
            }
            ++close;
        }
        if (end < 0) break;
        const QString value = text.mid(open + 2, end - open - 2);
        if (key == QLatin1String("resultStatus")) status = value;
        else if (key == QLatin1String("memo")) {
            memo = value;
            hasMemo = true;
        } else if (key == QLatin1String("result")) result = value;
        at = end + 2;
    }
    if (status.isEmpty() && !hasMemo && result.isEmpty()) return out;   // nothing readable
    out.status = kit::longLongValue(status);
    out.statusText = memo;
    splitLegacyResult(result, out);
    return out;
}

WalletResult WalletResult::fromParts(const QString& status, const QString& memo, const QString& result) {
    WalletResult out;
    out.status = kit::longLongValue(status);
    out.statusText = memo;
    if (out.status != 9000) return out;
    splitJsonResult(result, out);
    // Text in the older order has no `sign="` behind its type, so the first split leaves the
    // signature empty. The second split fills a separate object, and the fields are replaced
    // together only if it finds a signature.
    if (out.signature.isEmpty()) {
        WalletResult legacy;
        splitLegacyResult(result, legacy);
        if (!legacy.signature.isEmpty()) {
            out.signedPart = legacy.signedPart;
            out.signType = legacy.signType;
            out.signature = legacy.signature;
        }
    }
    return out;
}

bool WalletResult::namesSuccessOf(const QString& tradeNo) const {
    if (tradeNo.isEmpty()) return false;
    bool namesTrade = false, saysSuccess = false;
    for (const QString& pair : signedPart.split(QLatin1Char('&'))) {
        // The whole pair is compared, quotes included, so "12" does not match a signed "123". A
        // pair with the same key and another value refuses at once, even after an earlier match.
        if (pair == QStringLiteral("out_trade_no=\"") + tradeNo + QLatin1Char('"')) namesTrade = true;
        else if (pair.startsWith(QLatin1String("out_trade_no="))) return false;
        if (pair == QLatin1String("success=\"true\"")) saysSuccess = true;
        else if (pair.startsWith(QLatin1String("success="))) return false;
    }
    return namesTrade && saysSuccess;
}

bool WalletResult::signatureValid(const QString& publicKeyBase64) const {
    return !signature.isEmpty() && kit::rsaSha1Verify(signedPart.toUtf8(), signature, publicKeyBase64);
}

} // namespace app
