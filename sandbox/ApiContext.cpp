#include "ApiContext.h"

#include "kit/foundation/Value.h"

#include <QRegularExpression>
#include <cmath>

namespace sandbox {

bool ApiContext::has(const QString& key) const {
    const QVariant v = params.value(key);
    return !kit::isAbsent(v) && !kit::isNull(v);
}

QString ApiContext::client() const {
    return accountId ? QStringLiteral("account:%1").arg(accountId)
                     : QStringLiteral("device:%1").arg(request.peer.toString());
}

QString ApiContext::text(const QString& key) const { return kit::stringValue(params.value(key)); }

qint64 ApiContext::integer(const QString& key, qint64 fallback) const {
    if (!has(key)) return fallback;
    const QVariant v = params.value(key);
    if (kit::isText(v)) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    if (kit::isNumber(v) || kit::isBool(v)) return kit::longLongValue(v);
    return fallback;
}

std::optional<qint64> ApiContext::wholeNumber(const QString& key) const {
    const QVariant v = params.value(key);
    if (kit::isText(v)) {
        static const QRegularExpression digits(QStringLiteral("^-?\\d{1,18}$"));
        if (!digits.match(v.toString()).hasMatch()) return std::nullopt;
        return v.toString().toLongLong();
    }
    if (!kit::isNumber(v)) return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e15) return std::nullopt;
        return qint64(d);
    }
    return kit::longLongValue(v);
}

bool ApiContext::isPlainText(const QString& text, qsizetype maxLength) {
    if (text.size() > maxLength) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        char32_t point = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(ch, text.at(++i));
        } else if (ch.isSurrogate()) {
            return false;   // half of a pair
        }
        if (QChar::isNonCharacter(point)) return false;
        const QChar::Category category = QChar::category(point);
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

qint64 ApiContext::pageOffset(qint64 pageNo, qint64 pageSize) {
    constexpr qint64 kFarPast = qint64(1) << 40;   // beyond any table here
    if (pageNo < 1 || pageSize < 1) return 0;
    return pageNo - 1 > kFarPast / pageSize ? kFarPast : (pageNo - 1) * pageSize;
}

} // namespace sandbox
