/*
 * Keeps a list of faults in the order they were added, each built from a posted map. add() checks
 * the map and appends the fault, take() picks the oldest match for a request and spends one use of
 * it, and clear() and list() empty and show the table. Inside the table an empty path stands for
 * every path; "*" is turned into it on the way in and back again on the way out.
 */
#include "FaultTable.h"

#include "kit/foundation/Value.h"

namespace sandbox {

namespace {
struct KindName {
    Fault::Kind kind;
    const char* name;
};
// Both name lookups read this one table, so they cannot disagree. A kind missing here would have
// an empty name and could not be added.
constexpr KindName kKinds[] = {
    {Fault::Kind::Code, "code"},
    {Fault::Kind::Flag, "flag"},
    {Fault::Kind::Numeric, "numeric"},
    {Fault::Kind::Reply, "reply"},
    {Fault::Kind::Status, "status"},
    {Fault::Kind::Drop, "drop"},
    {Fault::Kind::ContentType, "contentType"},
    {Fault::Kind::Unparsable, "unparsable"},
    {Fault::Kind::Delay, "delay"},
};
} // namespace

bool Fault::replacesAnswer() const {
    switch (kind) {
    case Kind::Drop:
        // {"handled": true}: the handler runs, then its answer is lost.
        return !spec.value(QStringLiteral("handled")).toBool();
    case Kind::Code: case Kind::Flag: case Kind::Reply: case Kind::Status:
    case Kind::Unparsable:
        return true;
    // These leave the answer to the handler, so it still has to run.
    case Kind::Numeric: case Kind::ContentType: case Kind::Delay:
        return false;
    }
    return false;
}

QString Fault::kindName() const {
    for (const auto& k : kKinds) {
        if (k.kind == kind) return QString::fromLatin1(k.name);
    }
    return {};
}

// The match is exact and case-sensitive: "Code" gives nothing.
std::optional<Fault::Kind> Fault::kindFromName(const QString& name) {
    for (const auto& k : kKinds) {
        if (name == QLatin1String(k.name)) return k.kind;
    }
    return std::nullopt;
}

std::optional<Fault> FaultTable::add(const QVariantMap& spec, QString* error) {
    // `error` may be null. Every refusal returns before the append, so a bad spec leaves the table
    // and the id counter as they were.
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return std::optional<Fault>();
    };
    const auto kind = Fault::kindFromName(kit::stringValue(spec.value(QStringLiteral("kind"))));
    if (!kind) {
        return fail(QStringLiteral("\"kind\" must be one of code, flag, numeric, reply, status, drop, "
                                   "contentType, unparsable, delay"));
    }
    Fault f;
    f.kind = *kind;
    f.spec = spec;
    f.path = kit::stringValue(spec.value(QStringLiteral("path")));
    // take() finds faults for every path by their empty path, and "*" would fail the "/" check
    // below.
    if (f.path == QLatin1String("*")) f.path.clear();
    if (!f.path.isEmpty() && !f.path.startsWith(QLatin1Char('/')))
        return fail(QStringLiteral("\"path\" must begin with \"/\""));

    // "once" wins over "times", which is then not looked at. With neither, remaining stays -1 and
    // take() never counts it down.
    if (kit::boolValue(spec.value(QStringLiteral("once")))) {
        f.remaining = 1;
    } else if (spec.contains(QStringLiteral("times"))) {
        f.remaining = kit::intValue(spec.value(QStringLiteral("times")));
        if (f.remaining < 1) return fail(QStringLiteral("\"times\" must be 1 or more"));
    }
    // The range is checked for every kind; 0 passes here and is refused further down for a delay
    // fault alone.
    f.delayMs = kit::intValue(spec.value(QStringLiteral("delayMs")));
    if (f.delayMs < 0 || f.delayMs > 600000)
        return fail(QStringLiteral("\"delayMs\" must lie between 0 and 600000"));

    switch (f.kind) {
    // The code may be left out; only a given one that reads as 0 is refused. The flag below
    // follows the same rule.
    case Fault::Kind::Code:
        if (spec.contains(QStringLiteral("code")) && kit::intValue(spec.value(QStringLiteral("code"))) == 0)
            return fail(QStringLiteral("a code fault needs a code other than 0"));
        break;
    case Fault::Kind::Flag:
        if (spec.contains(QStringLiteral("flag")) && kit::intValue(spec.value(QStringLiteral("flag"))) == 0)
            return fail(QStringLiteral("a flag fault needs a flag other than 0"));
        break;
    case Fault::Kind::Reply:
        // Tests for the key, not the value, so that a null reply counts as given.
        if (!spec.contains(QStringLiteral("reply")))
            return fail(QStringLiteral("a reply fault needs \"reply\" (any JSON value, null included)"));
        break;
    case Fault::Kind::Status: {
        // The 500 serves this check only. It is not written to the spec, so a reader of the spec
        // must handle a missing status itself.
        const int status = spec.contains(QStringLiteral("status"))
                               ? kit::intValue(spec.value(QStringLiteral("status"))) : 500;
        if (status < 100 || status > 599) return fail(QStringLiteral("\"status\" must be an HTTP status"));
        break;
    }
    case Fault::Kind::Delay:
        if (f.delayMs <= 0 || f.delayMs > 600000)
            return fail(QStringLiteral("a delay fault needs \"delayMs\" between 1 and 600000"));
        break;
    default:
        break;
    }
    f.id = m_nextId++;
    m_faults.append(f);
    return f;
}

// Two passes, so order of adding matters only within each group: with a "*" fault added before one
// for "/a", take("/a") still returns the second.
std::optional<Fault> FaultTable::take(const QString& path) {
    auto use = [this](qsizetype i) {
        // Copied before the count drops, because removeAt() may delete the entry. With remaining 2
        // the caller's copy says 2 and the table keeps 1; the next use removes it.
        Fault f = m_faults[i];
        if (m_faults[i].remaining > 0 && --m_faults[i].remaining == 0) m_faults.removeAt(i);
        return f;
    };
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        if (m_faults[i].path == path) return use(i);
    }
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        if (m_faults[i].path.isEmpty()) return use(i);
    }
    return std::nullopt;
}

int FaultTable::clear(const QString& path) {
    if (path.isEmpty() || path == QLatin1String("*")) {
        const int n = int(m_faults.size());
        m_faults.clear();
        return n;
    }
    // Only an exact path matches, so faults for every path stay in force.
    return int(m_faults.removeIf([&](const Fault& f) { return f.path == path; }));
}

QVariantList FaultTable::list() const {
    QVariantList out;
    for (const auto& f : m_faults) {
        // Starts from the posted map; the three inserts replace posted keys of the same name, so
        // "remaining" shows the uses left now.
        QVariantMap m = f.spec;
        m.insert(QStringLiteral("id"), f.id);
        m.insert(QStringLiteral("path"), f.path.isEmpty() ? QStringLiteral("*") : f.path);
        m.insert(QStringLiteral("remaining"), f.remaining);
        out.append(m);
    }
    return out;
}

} // namespace sandbox
