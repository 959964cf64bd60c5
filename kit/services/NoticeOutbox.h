#pragma once
// The payment providers' side of a payment's notice: once a provider took
// the money it tells the merchant's back-end (ProviderNotice), and tells it
// again, after growing pauses, until the back-end answers "success". The
// notices not yet taken are kept in "PaymentNotices.json" in
// Bundle::dataDirectory(), written and read on a worker queue, so that one
// outlives the app: resume() (at start-up) reads them and sends them again.
//
// Pauses: 15 s after the first refusal, doubling, at most an hour between
// two tries; a notice refused 20 times is given up (as real providers stop
// after a day), and the back-end's own records settle it.
//
// The app that was paid may note on a notice the order it pays
// (noteOrder): the note is kept with the notice, in the same file, and once
// the notice went (taken, or given up) it stays there, as told, until the
// app drops it (forgetOrder).
//
// Every payment a stand-in took is also listed in taken() (tests compare it
// with what the back-end recorded).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace kit {

class SerialQueue;

class NoticeOutbox {
public:
    struct Taken {
        QString channel;
        QString tradeKey;        // the merchant's trade: out_trade_no, prepay id, transaction number
        QString providerTrade;   // the provider's own trade number
        qint64 amount = 0;       // fen
    };

    static NoticeOutbox& shared();

    // A payment the provider took: keeps its notice, sends it, and again
    // until taken. `firstAnswer(accepted)` on the main thread after the first
    // try (later; false when it could not be signed or sent).
    void send(const QString& channel, const QString& tradeKey, const QString& providerTrade, qint64 amount,
              const QMap<QString, QString>& fields, std::function<void(bool accepted)> firstAnswer);
    // Reads the notices a former run kept and sends them (once a run).
    void resume();
    // `fn` on the main thread once the notices a former run kept are read:
    // at once when they are, or when nothing is being read.
    void whenRead(std::function<void()> fn);

    // Notes on the notice of that trade, while it waits to be taken, the
    // merchant's order it pays.
    void noteOrder(const QString& channel, const QString& tradeKey, const QString& orderNo);
    enum class OrderNote {
        None,
        Waiting,   // a notice noted with the order waits to be taken
        Told,      // the notices noted with it went
    };
    OrderNote orderNote(const QString& orderNo) const;
    // Drops the order's notes (the notices stay).
    void forgetOrder(const QString& orderNo);
    int pendingCount() const { return int(m_pending.size()); }
    const QList<Taken>& taken() const { return m_taken; }

    // The pause before try `tries + 1` after `tries` refused ones (seconds).
    static double pauseAfter(int tries);
    static constexpr int kMaxTries = 20;

    // Tests: every pending notice is tried now.
    void retryAllNow();
    // Tests: how many notices are on their way now (their answer not in).
    int sendingCount() const;
    // As the app ends: what is in memory and scheduled is forgotten, the
    // file stays (resume() reads it again).
    void forgetForTesting();
    // Tests: also forgets what was taken.
    void resetForTesting();

private:
    struct Pending {
        QString id;
        QString channel;
        QString tradeKey;
        QString orderNo;   // the app's note
        QMap<QString, QString> fields;
        int tries = 0;
        bool sending = false;
        quint64 work = 0;
    };
    NoticeOutbox();
    void trySend(const QString& id, std::function<void(bool)> firstAnswer);
    void answered(const QString& id, bool accepted);
    void save();
    static QString filePath();
    SerialQueue& disk();

    QList<Pending> m_pending;
    QList<Taken> m_taken;
    QStringList m_told;   // orders noted on notices that went
    int m_generation = 0;
    bool m_resumed = false;
    bool m_read = false;
    QList<std::function<void()>> m_whenRead;
    quint64 m_nextId = 0;
};

} // namespace kit
