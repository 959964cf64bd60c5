#pragma once
// Faults that tests switch on for one path or for every path: a different
// envelope, a reply that is not an object, another status, a delay, a
// dropped connection, a wrong content type or a body that does not parse.
// Each is used once, n times or until cleared.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace sandbox {

struct Fault {
    enum class Kind { Code, Flag, Numeric, Reply, Status, Drop, ContentType, Unparsable, Delay };

    qint64 id = 0;
    QString path;           // empty: every path
    Kind kind = Kind::Delay;
    QVariantMap spec;       // as posted
    int remaining = -1;     // -1: until cleared
    int delayMs = 0;

    // Faults that answer in place of the path's handler (which then does not run).
    bool replacesAnswer() const;
    QString kindName() const;
    static std::optional<Kind> kindFromName(const QString& name);
};

class FaultTable {
public:
    // Validates and adds a fault from its control request; nothing on error.
    std::optional<Fault> add(const QVariantMap& spec, QString* error);
    // The fault for a request to `path`, counted as used. A fault for the
    // path itself goes before one for every path.
    std::optional<Fault> take(const QString& path);
    // Removes the faults of one path ("" or "*": every path's own faults
    // and those for all paths); returns how many went.
    int clear(const QString& path);
    void clearAll() { m_faults.clear(); }
    QVariantList list() const;

private:
    QList<Fault> m_faults;
    qint64 m_nextId = 1;
};

} // namespace sandbox
