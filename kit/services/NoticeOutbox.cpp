/*
 * Keeps each payment notice in a list until the back-end accepts it or its tries run out, and
 * mirrors that list to a file. send() adds an entry and trySend() hands it to ProviderNotice;
 * answered() then removes the entry or schedules the next trySend(). resume() merges the file into
 * memory and starts whatever is idle. The lists have no lock: file work runs on the disk() queue
 * and comes back through kit::async before it touches them. Callbacks carry m_generation, so those
 * from before forgetForTesting() change nothing.
 */
#include "NoticeOutbox.h"

#include "ProviderNotice.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/AtomicFile.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace kit {

namespace {

// The sending flag and the timer are left out, since neither means anything in a later run: a
// notice read back is idle and can be tried at once. An absent orderNo reads back as empty, which
// is the same as no note.
QByteArray encode(const QString& id, const QString& channel, const QString& tradeKey, const QString& orderNo,
                  const QMap<QString, QString>& fields, int tries) {
    QJsonObject f;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) f.insert(it.key(), it.value());
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("channel"), channel},
                  {QStringLiteral("tradeKey"), tradeKey},
                  {QStringLiteral("fields"), f},
                  {QStringLiteral("tries"), tries}};
    if (!orderNo.isEmpty()) o.insert(QStringLiteral("orderNo"), orderNo);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

NoticeOutbox::NoticeOutbox() = default;

NoticeOutbox& NoticeOutbox::shared() {
    // Never deleted, so the callbacks that capture this stay valid until the process ends. The
    // first reset forgets the notices but leaves m_taken; the second clears that too.
    static NoticeOutbox* outbox = [] {
        auto* made = new NoticeOutbox;
        registerStateReset(StateLayer::Features, "payment notices", [made] { made->forgetForTesting(); });
        // What the providers took outlives a restart of the app.
        registerStateReset(StateLayer::Hooks, "payments taken", [made] { made->resetForTesting(); });
        return made;
    }();
    return *outbox;
}

// One serial queue for all file work keeps the writes in the order of the save() calls, and a read
// sees the writes queued before it.
SerialQueue& NoticeOutbox::disk() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("payment notices"));
    return *queue;
}

QString NoticeOutbox::filePath() { return Bundle::dataDirectory() + QStringLiteral("/PaymentNotices.json"); }

double NoticeOutbox::pauseAfter(int tries) {
    // Doubles once for each try after the first: 1 gives 15, 2 gives 30, 8 gives 1920. For 9 the
    // loop reaches 3840, which is cut to 3600.
    double pause = 15;
    for (int i = 1; i < tries && pause < 3600; ++i) pause *= 2;
    return std::min(pause, 3600.0);
}

void NoticeOutbox::noteOrder(const QString& channel, const QString& tradeKey, const QString& orderNo) {
    bool noted = false;
    for (Pending& p : m_pending) {
        // A notice that already carries this order is skipped, so repeating the call writes no
        // file. A different earlier note is replaced.
        if (p.channel != channel || p.tradeKey != tradeKey || p.orderNo == orderNo) continue;
        p.orderNo = orderNo;
        noted = true;
    }
    if (noted) save();
}

NoticeOutbox::OrderNote NoticeOutbox::orderNote(const QString& orderNo) const {
    // Notices without a note have an empty orderNo, so an empty argument would match them and
    // answer Waiting.
    if (orderNo.isEmpty()) return OrderNote::None;
    // Waiting is checked first: an order with one notice gone and another still pending counts as
    // waiting.
    if (std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Pending& p) { return p.orderNo == orderNo; }))
        return OrderNote::Waiting;
    return m_told.contains(orderNo) ? OrderNote::Told : OrderNote::None;
}

void NoticeOutbox::forgetOrder(const QString& orderNo) {
    bool dropped = m_told.removeAll(orderNo) > 0;
    for (Pending& p : m_pending) {
        if (p.orderNo != orderNo) continue;
        // With the note cleared, answered() will not list the order as told when this notice goes.
        p.orderNo.clear();
        dropped = true;
    }
    if (dropped) save();
}

void NoticeOutbox::whenRead(std::function<void()> fn) {
    if (!fn) return;
    // The callback is queued only between resume() and the end of its read. Before resume()
    // nothing is being read, so it runs at once.
    if (!m_resumed || m_read) return fn();
    m_whenRead << std::move(fn);
}

void NoticeOutbox::send(const QString& channel, const QString& tradeKey, const QString& providerTrade, qint64 amount,
                        const QMap<QString, QString>& fields, std::function<void(bool)> firstAnswer) {
    m_taken << Taken{channel, tradeKey, providerTrade, amount};
    Pending p;
    // The id is how trySend() and answered() find the entry again, and how resume() tells that a
    // kept notice is already in memory.
    p.id = QStringLiteral("%1-%2").arg(channel, providerTrade);
    p.channel = channel;
    p.tradeKey = tradeKey;
    p.fields = fields;
    m_pending << p;
    // The write is queued before the first try, so the notice does not depend on an answer to
    // reach the file.
    save();
    trySend(p.id, std::move(firstAnswer));
}

void NoticeOutbox::trySend(const QString& id, std::function<void(bool)> firstAnswer) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& p) { return p.id == id; });
    if (it == m_pending.end() || it->sending) {
        // Nothing is sent for an unknown notice or one already on its way. The false comes later
        // through kit::async, so the caller is not called back from inside its own call.
        if (firstAnswer) kit::async([firstAnswer] { firstAnswer(false); });
        return;
    }
    it->sending = true;
    // The timer has fired or been cancelled by now; a stale handle would make resume() take the
    // notice for scheduled.
    it->work = 0;
    const int generation = m_generation;
    // The id is captured rather than the iterator, because the list can change before the answer
    // comes. firstAnswer is called even if the generation has moved on; only the outbox's own
    // update is skipped.
    ProviderNotice::send(it->channel, it->fields, [this, generation, id, firstAnswer = std::move(firstAnswer)](bool accepted) {
        if (generation == m_generation) answered(id, accepted);
        if (firstAnswer) firstAnswer(accepted);
    });
}

void NoticeOutbox::answered(const QString& id, bool accepted) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& p) { return p.id == id; });
    if (it == m_pending.end()) return;
    it->sending = false;
    ++it->tries;
    // The twentieth refusal removes the notice just as an acceptance does. Its order moves to
    // m_told before save(), so one write holds both changes.
    if (accepted || it->tries >= kMaxTries) {
        if (!it->orderNo.isEmpty() && !m_told.contains(it->orderNo)) m_told << it->orderNo;
        m_pending.erase(it);
        save();
        return;
    }
    save();
    const int generation = m_generation;
    it->work = kit::after(pauseAfter(it->tries), [this, generation, id] {
        if (generation == m_generation) trySend(id, nullptr);
    });
}

void NoticeOutbox::save() {
    // One array holds both kinds of entry: notices with an id, then objects with only a told key,
    // which resume() tells apart by that key. A size above 1 means something follows the opening
    // bracket, so a comma is due.
    QByteArray bytes = "[";
    for (const Pending& p : m_pending) {
        if (bytes.size() > 1) bytes += ',';
        bytes += encode(p.id, p.channel, p.tradeKey, p.orderNo, p.fields, p.tries);
    }
    for (const QString& orderNo : m_told) {
        if (bytes.size() > 1) bytes += ',';
        bytes += QJsonDocument(QJsonObject{{QStringLiteral("told"), orderNo}}).toJson(QJsonDocument::Compact);
    }
    bytes += ']';
    // The data folder is made and read on the worker too.
    disk().async([bytes] { AtomicFile::write(filePath(), bytes); });
}

void NoticeOutbox::resume() {
    if (m_resumed) return;
    m_resumed = true;
    const int generation = m_generation;
    disk().async([this, generation] {
        const QByteArray bytes = AtomicFile::read(filePath());
        kit::async([this, generation, bytes] {
            if (generation != m_generation) return;
            const QJsonArray kept = QJsonDocument::fromJson(bytes).array();
            bool added = false;
            for (const QJsonValue& v : kept) {
                const QJsonObject o = v.toObject();
                if (const QString told = o.value(QStringLiteral("told")).toString(); !told.isEmpty()) {
                    if (!m_told.contains(told)) {
                        m_told << told;
                        added = true;
                    }
                    continue;
                }
                Pending p;
                p.id = o.value(QStringLiteral("id")).toString();
                p.channel = o.value(QStringLiteral("channel")).toString();
                p.tradeKey = o.value(QStringLiteral("tradeKey")).toString();
                p.orderNo = o.value(QStringLiteral("orderNo")).toString();
                p.tries = o.value(QStringLiteral("tries")).toInt();
                const QJsonObject fields = o.value(QStringLiteral("fields")).toObject();
                for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) p.fields.insert(it.key(), it.value().toString());
                if (p.id.isEmpty() || p.channel.isEmpty() || p.fields.isEmpty()) continue;
                // The copy in memory wins over the one in the file, as it may already be on its
                // way or have more tries.
                if (std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Pending& q) { return q.id == p.id; })) continue;
                m_pending << p;
                added = true;
            }
            // A send() made during the read has queued a file without the kept entries; this
            // writes the merged lists back.
            if (added) save();
            m_read = true;
            // The list is moved out and m_read set first, so a callback that calls whenRead()
            // again runs at once and does not alter the list being walked.
            for (const auto& fn : std::exchange(m_whenRead, {})) fn();
            // Notices on their way or waiting for their timer are left alone. The ids are gathered
            // first because trySend() works on m_pending itself.
            QStringList ids;
            for (const Pending& p : m_pending)
                if (!p.sending && !p.work) ids << p.id;
            for (const QString& id : ids) trySend(id, nullptr);
        });
    });
}

void NoticeOutbox::retryAllNow() {
    QStringList ids;
    for (Pending& p : m_pending) {
        if (p.sending) continue;
        // Without the cancel, the old timer would still fire and bring an extra try. These forced
        // tries count towards kMaxTries too.
        if (p.work) Scheduler::instance().cancel(p.work);
        p.work = 0;
        ids << p.id;
    }
    for (const QString& id : ids) trySend(id, nullptr);
}

int NoticeOutbox::sendingCount() const {
    return int(std::count_if(m_pending.cbegin(), m_pending.cend(), [](const Pending& p) { return p.sending; }));
}

void NoticeOutbox::forgetForTesting() {
    // Answers, timers and reads from before this point compare their generation and stop.
    // Callbacks waiting in m_whenRead are dropped without being run, and save() is not called, so
    // the file keeps its notices.
    ++m_generation;
    for (const Pending& p : m_pending)
        if (p.work) Scheduler::instance().cancel(p.work);
    m_pending.clear();
    m_told.clear();
    m_resumed = false;
    m_read = false;
    m_whenRead.clear();
}

void NoticeOutbox::resetForTesting() {
    forgetForTesting();
    m_taken.clear();
}

} // namespace kit
