#include "ApiContext.h"

#include "kit/foundation/Value.h"

namespace sandbox {

bool ApiContext::has(const QString& key) const {
    const QVariant v = params.value(key);
    return !kit::isAbsent(v) && !kit::isNull(v);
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

bool ApiContext::isPlainText(const QString& text, qsizetype maxLength) {
    if (text.size() > maxLength) return false;
    for (const QChar ch : text) {
        const QChar::Category category = ch.category();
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
