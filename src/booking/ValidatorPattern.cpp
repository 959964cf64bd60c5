#include "ValidatorPattern.h"

#include "kit/foundation/Value.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QVector>

namespace booking {

namespace {

// How a quantifier repeats: not at all or a fixed number of times, over a
// bounded range, or without bound.
enum Repeat { Once = 0, Bounded = 1, Unbounded = 2 };

// The quantifier at `i` (after an atom or a group): how far it repeats, and
// how many characters it takes.
Repeat quantifierAt(const QString& p, int i, int* length) {
    *length = 0;
    if (i >= p.size()) return Once;
    const QChar c = p.at(i);
    if (c == QLatin1Char('*') || c == QLatin1Char('+')) {
        *length = 1;
        return Unbounded;
    }
    if (c == QLatin1Char('?')) {
        *length = 1;
        return Once;
    }
    if (c != QLatin1Char('{')) return Once;
    const int close = p.indexOf(QLatin1Char('}'), i);
    if (close < 0) return Once;
    const QString body = p.mid(i + 1, close - i - 1);
    static const QRegularExpression form(QStringLiteral("^(\\d*)(,?)(\\d*)$"));
    const QRegularExpressionMatch m = form.match(body);
    if (!m.hasMatch() || body.isEmpty()) return Once;
    *length = close - i + 1;
    if (!m.captured(2).isEmpty() && m.captured(3).isEmpty()) return Unbounded;
    // An exact count ("{3}") repeats one way only; a range can split a text
    // in several.
    if (m.captured(2).isEmpty()) return Once;
    return m.captured(3).toInt() > m.captured(1).toInt() ? Bounded : Once;
}

void logOnce(const QString& pattern, const char* why) {
    static QSet<QString> told;
    if (told.contains(pattern)) return;
    if (told.size() > 256) told.clear();
    told.insert(pattern);
    qWarning().noquote() << "booking: order-form pattern ignored (" << why << "):" << pattern.left(80);
}

} // namespace

bool ValidatorPattern::isRunaway(const QString& p) {
    // Per open group: the strongest repetition found inside it.
    QVector<int> inside{Once};
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            int len = 0;
            inside.last() = std::max(inside.last(), int(quantifierAt(p, i + 1, &len)));
            i += len;
            continue;
        }
        if (c == QLatin1Char('[')) {
            int j = i + 1;
            if (j < p.size() && p.at(j) == QLatin1Char('^')) ++j;
            if (j < p.size() && p.at(j) == QLatin1Char(']')) ++j;
            while (j < p.size() && p.at(j) != QLatin1Char(']')) j += p.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
            int len = 0;
            inside.last() = std::max(inside.last(), int(quantifierAt(p, i + 1, &len)));
            i += len;
            continue;
        }
        if (c == QLatin1Char('(')) {
            inside.append(Once);
            continue;
        }
        if (c == QLatin1Char(')')) {
            const int inner = inside.size() > 1 ? inside.takeLast() : Once;
            int len = 0;
            const Repeat outer = quantifierAt(p, i + 1, &len);
            if ((inner == Unbounded && outer != Once) || (inner != Once && outer == Unbounded)) return true;
            inside.last() = std::max({inside.last(), inner, int(outer)});
            i += len;
            continue;
        }
        int len = 0;
        const Repeat q = quantifierAt(p, i + 1, &len);
        inside.last() = std::max(inside.last(), int(q));
        i += len;
    }
    return false;
}

std::optional<QRegularExpression> ValidatorPattern::compile(const QVariant& validator) {
    if (!kit::isText(validator) && !kit::isNumber(validator)) return std::nullopt;
    const QString pattern = kit::stringValue(validator);
    if (pattern.isEmpty()) return std::nullopt;
    static QHash<QString, std::optional<QRegularExpression>> cache;
    const auto it = cache.constFind(pattern);
    if (it != cache.constEnd()) return *it;
    std::optional<QRegularExpression> compiled;
    if (pattern.size() > kMaxPatternLength) {
        logOnce(pattern, "too long");
    } else if (isRunaway(pattern)) {
        logOnce(pattern, "nested repetition");
    } else {
        QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        if (!re.isValid()) logOnce(pattern, "does not compile");
        else compiled = re;
    }
    if (cache.size() > 256) cache.clear();
    cache.insert(pattern, compiled);
    return compiled;
}

bool ValidatorPattern::accepts(const QVariant& validator, const QString& text) {
    const std::optional<QRegularExpression> re = compile(validator);
    if (!re) return true;
    if (text.size() > kMaxTextLength) return false;
    return re->match(text).hasMatch();
}

} // namespace booking
