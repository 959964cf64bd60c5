/*
 * Trims text and splits a jid at its first slash; both jid readers ask isEmpty first, so a blank
 * jid gives a null text.
 */
#include "NBStrUtils.h"

#include "kit/foundation/Value.h"

namespace {

bool isHorizontalSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString NBStrUtils::removeLineFeedFrom(const QString& text) {
    QString out = text.trimmed();
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString NBStrUtils::removeEndSpaceFrom(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && isHorizontalSpace(text[end - 1])) --end;
    return text.left(end);
}

bool NBStrUtils::isEmpty(const QVariant& value) {
    if (!value.isValid() || kit::isNull(value)) return true;
    if (!kit::isText(value)) return false;
    const QString text = value.toString();
    // For " \n" the end-space pass stops at the line feed and leaves the text whole, while the
    // line-feed pass trims it to nothing, so it counts as empty.
    return text.isEmpty() || removeEndSpaceFrom(text).isEmpty() || removeLineFeedFrom(text).isEmpty();
}

QString NBStrUtils::nbUidFromNbJid(const QString& jid) {
    if (isEmpty(jid)) return QString();
    const qsizetype slash = jid.indexOf(QLatin1Char('/'));
    // "a/b/c" gives "a" here and "b/c" as its resource.
    return slash < 0 ? jid : jid.left(slash);
}

QString NBStrUtils::nbResourceFromNbJid(const QString& jid) {
    if (isEmpty(jid)) return QString();
    const qsizetype slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : jid.mid(slash + 1);
}
