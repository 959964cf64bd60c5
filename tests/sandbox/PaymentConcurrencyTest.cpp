// Many peers at once against a listening sandbox: fifty payment notices for
// one order pay it once, fifty submissions for a session's last place book
// it once. Each peer is a thread of its own with its own connection, all
// let go together.

#include "ClientSign.h"

#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace sandbox;

namespace {

// Puts a listening sandbox under simultaneous load and checks that one order or one place is
// settled once. Requests are built as raw bytes beforehand, so a peer thread does nothing but run
// exchange(); sendAtOnce() releases all peers together and collects their answers by index while
// the calling thread serves them. Set-up and checks use the database and handleHttps() directly,
// before the peers start and after they are joined, so the peers never touch the sandbox object.
// Both tests send kPeers requests.
constexpr int kPeers = 50;

// A status of 0 means that no usable answer arrived: the connection or the write failed, or what
// came back had no complete HTTP head.
struct RawAnswer {
    int status = 0;
    QByteArray body;
};

// One request over a connection of its own, "Connection: close".
RawAnswer exchange(quint16 port, const QByteArray& request) {
    RawAnswer answer;
    // The socket is created and used on the peer's own thread. The blocking waitFor calls let it
    // work there without an event loop.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(20000)) return answer;
    socket.write(request);
    if (!socket.waitForBytesWritten(20000)) return answer;
    // Reads until the server closes the connection, which the request asked for, so the
    // Content-Length of the answer needs no parsing.
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000)) received += socket.readAll();
    // Bytes may still sit in the buffer when the connection closes and the loop ends; without this
    // read the tail of an answer could be lost.
    received += socket.readAll();
    const qsizetype head = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.1 ") || head < 0) return answer;
    // "HTTP/1.1 " takes nine characters, so in "HTTP/1.1 200 OK" the three from position 9 are
    // "200". The body starts after the four bytes of the blank line.
    answer.status = received.mid(9, 3).toInt();
    answer.body = received.mid(head + 4);
    return answer;
}

// The length is counted on the encoded bytes, not on characters, which matters as soon as a body
// holds Chinese text. Without extra headers it suits payment notices, whose proof lies in the
// body.
QByteArray post(const QString& path, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QByteArray out = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    out += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    return out + "\r\n" + body;
}

// The app's headers and sign for a body sent with `token`.
QList<QPair<QByteArray, QByteArray>> appHeaders(const QByteArray& body, const QByteArray& token) {
    // The signature covers body, underscore and token: for "{}" and "T" that is "{}_T". The body
    // passed here must be the same bytes later given to post().
    return {{"User-Agent", "iphone"},
            {"version", "1.0.0"},
            {"version-type", "hospital"},
            {"appid", "u_xtr_hxzwzza_neenjxrz"},
            {"hospital", "QHEXXGZ_HJGLVUMS_JOPNPN"},
            {"authentication", token},
            {"sign", testsupport::clientSign(body + "_" + token)}};
}

QByteArray json(const QVariantMap& map) { return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact); }

class PaymentConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        Sandbox::Options options;
        options.certsDir = testsupport::certsDir();
        options.seedDir = SandboxProcess::seedDir();
        // exchange() speaks over a bare TCP socket with no TLS handshake, so the listener must
        // take plain HTTP, even though its port is read through httpsPort().
        options.plainHttp = true;
        options.timeOfDay = QTime(8, 30);   // today's sessions can be booked whenever tests run
        box = std::make_unique<Sandbox>(options);
        QString error;
        ASSERT_TRUE(box->start(&error)) << error.toStdString();
        token = box->sessions().issueToken(3).toUtf8();   // 李四 (13800000003)
    }

    // Sends every request from a thread of its own, all at once; the
    // answers in the same order.
    std::vector<RawAnswer> sendAtOnce(const std::vector<QByteArray>& requests) {
        // Sized in full before any thread starts. Each peer writes only its own element, so no
        // lock is needed and the vector never moves under them.
        std::vector<RawAnswer> answers(requests.size());
        // Counts the peers alone: the last one to arrive releases them all, and this thread never
        // waits on the latch.
        std::latch go(std::ptrdiff_t(requests.size()));
        std::atomic<int> done{0};
        std::vector<std::thread> peers;
        // Read here once, so the peers need not reach into box.
        const quint16 port = box->httpsPort();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // The index is copied because the loop changes it while threads start. The rest is
            // held by reference, which is sound as every peer is joined before these locals go.
            peers.emplace_back([&, i] {
                go.arrive_and_wait();
                answers[i] = exchange(port, requests[i]);
                // Raised only after the answer is stored, so a full count means that all answers
                // are in place.
                ++done;
            });
        }
        // The sandbox answers on this thread.
        kit::test::waitUntil([&] { return done == int(requests.size()); }, 60000);
        for (std::thread& peer : peers) peer.join();
        return answers;
    }
    // Goes through the sandbox in-process, without the listener; used for the steps before the
    // peers start.
    QVariantMap call(const QString& path, const QVariantMap& params) {
        const QByteArray body = json(params);
        const auto v = kit::json::parse(box->handleHttps(testsupport::signedPost(path, body, token)).body);
        return v ? v->toMap() : QVariantMap();
    }

    std::unique_ptr<Sandbox> box;
    QByteArray token;
};

} // namespace

TEST_F(PaymentConcurrency, FiftyNoticesAtOnceFromThreeChannelsPayTheOrderOnce) {
    // An unpaid order of 30.00, its trade handed to all three channels.
    const QString shiftCaseId = box->db().scalar(QStringLiteral("SELECT shift_case_id FROM schedules WHERE status = 4 AND order_num > 0"
                                                                " AND day_offset > 0 ORDER BY shift_case_id")).toString();
    // Chosen by the test, as the order is inserted directly rather than booked; the checks
    // afterwards look for this number.
    const QString orderNo = QStringLiteral("20990101000001");
    ASSERT_TRUE(box->db().exec(QStringLiteral("INSERT INTO orders (order_no, account_id, patient_id, shift_case_id, pay_mode, amount,"
                                              " state, action, created_time) VALUES (?, 3, 3001, ?, 1, 3000, 'unpaid', 1, ?)"),
                               {orderNo, shiftCaseId, box->clock().nowMs()}));
    // The wxpay and unionpay notices name the trade by an id the sandbox hands out here, so these
    // replies are kept. The alipay notice names the order number itself, so it is enough that its
    // parameters were given.
    const QVariantMap wx = call(QStringLiteral("/pay/wxpay/getpayparam.json"), {{QStringLiteral("orderNo"), orderNo}});
    const QVariantMap union_ = call(QStringLiteral("/pay/unionpay/getpayparam.json"), {{QStringLiteral("orderNo"), orderNo}});
    ASSERT_TRUE(call(QStringLiteral("/pay/alipay/getpayparam.json"), {{QStringLiteral("orderNo"), orderNo}}).contains(QStringLiteral("payParam")));
    const QString prepayId = wx.value(QStringLiteral("prepayId")).toString();
    const QString tn = union_.value(QStringLiteral("payParam")).toString();
    // With an empty id the notices of that channel could not match their trade, and the test would
    // fail later for an unrelated reason.
    ASSERT_FALSE(prepayId.isEmpty());
    ASSERT_FALSE(tn.isEmpty());

    // All three state the full fee of the order, each in its channel's own form: "30.00" for
    // alipay, "3000" for the other two.
    const QByteArray notices[] = {
        post(QStringLiteral("/pay/notify/alipay"),
             testsupport::providerNotice({{QStringLiteral("out_trade_no"), orderNo}, {QStringLiteral("total_fee"), QStringLiteral("30.00")},
                           {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")}, {QStringLiteral("trade_no"), QStringLiteral("W9")}})),
        post(QStringLiteral("/pay/notify/wxpay"),
             testsupport::providerNotice({{QStringLiteral("prepay_id"), prepayId}, {QStringLiteral("total_fee"), QStringLiteral("3000")},
                           {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}, {QStringLiteral("transaction_id"), QStringLiteral("4209")}})),
        post(QStringLiteral("/pay/notify/unionpay"),
             testsupport::providerNotice({{QStringLiteral("tn"), tn}, {QStringLiteral("txnAmt"), QStringLiteral("3000")},
                           {QStringLiteral("respCode"), QStringLiteral("00")}, {QStringLiteral("queryId"), QStringLiteral("Q9")}})),
    };
    std::vector<QByteArray> requests;
    // The channels alternate, so fifty notices split into 17, 17 and 16. Each notice thus arrives
    // many times over and also competes with two other payments.
    for (int i = 0; i < kPeers; ++i) requests.push_back(notices[i % 3]);
    const std::vector<RawAnswer> answers = sendAtOnce(requests);

    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE order_no = ?"), {orderNo}).toInt(), 1);
    // Which channel comes first depends on the threads, so the test accepts any of the three and
    // only demands that there is one.
    const QString winner = box->db().scalar(QStringLiteral("SELECT channel FROM paid_orders WHERE order_no = ?"), {orderNo}).toString();
    const QStringList channels = {QStringLiteral("alipay"), QStringLiteral("wxpay"), QStringLiteral("unionpay")};
    ASSERT_TRUE(channels.contains(winner));
    // Every notice is taken: the paying trade's as the payment, the other
    // two as money to give back.
    for (int i = 0; i < kPeers; ++i) {
        SCOPED_TRACE(i);
        // Tells a peer that never got an answer apart from one that was answered with something
        // else.
        ASSERT_NE(answers[std::size_t(i)].status, 0) << "answered";
        EXPECT_EQ(answers[std::size_t(i)].body, QByteArray("success"));
    }
    // The 33 or 34 notices of the two losing channels must leave two refunds, and the repeats of
    // the winning one none.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM refunds WHERE order_no = ? AND reason = 'duplicate'"), {orderNo}).toInt(), 2)
        << "the other two payments are given back, once each";
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString(), QStringLiteral("paid"));
}

TEST_F(PaymentConcurrency, FiftySubmissionsAtOnceForTheLastPlaceOfASessionBookOne) {
    // Today's session with one place left, and fifty patients of the account.
    const QString shiftCaseId = box->db().scalar(QStringLiteral("SELECT shift_case_id FROM schedules WHERE status = 4 AND order_num > 0"
                                                                " AND day_offset = 0 ORDER BY shift_case_id")).toString();
    // Today's sessions are used here, so this relies on the fixed morning time set in SetUp.
    ASSERT_FALSE(shiftCaseId.isEmpty());
    // Whatever the seed gave the session, exactly one place remains to compete for.
    ASSERT_TRUE(box->db().exec(QStringLiteral("UPDATE schedules SET order_num = 1 WHERE shift_case_id = ?"), {shiftCaseId}));
    std::vector<QByteArray> requests;
    for (int i = 0; i < kPeers; ++i) {
        // Ids run from 9001 to 9050, which lets the final count pick out these bookings with
        // patient_id > 9000.
        const qint64 patientId = 9001 + i;
        // A patient for each request, so a refusal can only come from the places and not from one
        // patient booking twice. Padding to eight digits keeps the mobile at eleven: 9001 gives
        // 13900009001.
        ASSERT_TRUE(box->db().exec(QStringLiteral("INSERT INTO patients (id, account_id, name, mobile) VALUES (?, 3, ?, ?)"),
                                   {patientId, QStringLiteral("患者%1").arg(i), QStringLiteral("139%1").arg(patientId, 8, 10, QLatin1Char('0'))}));
        const QByteArray body = json({{QStringLiteral("payType"), 1},
                                      {QStringLiteral("shiftCaseId"), shiftCaseId},
                                      {QStringLiteral("patientId"), QString::number(patientId)},
                                      {QStringLiteral("visitType"), QStringLiteral("2")},
                                      {QStringLiteral("requiredDatas"),
                                       QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("lastVisitNo")},
                                                                {QStringLiteral("value"), QStringLiteral("A1234")}}}}});
        // Signed over the same bytes that are posted; changing the body after this point would
        // break the signature.
        requests.push_back(post(QStringLiteral("/order/submitorder/submitorderfordengho.json"), body, appHeaders(body, token)));
    }
    const std::vector<RawAnswer> answers = sendAtOnce(requests);

    int booked = 0;
    for (const RawAnswer& a : answers) {
        // A refused booking is still answered with HTTP 200; the outcome stands in the code of the
        // body.
        ASSERT_EQ(a.status, 200) << a.body.constData();
        const QVariantMap reply = kit::json::parse(a.body).value_or(QVariant()).toMap();
        // Every loser must be told that the session is full. Any other error would hide a failure
        // that has nothing to do with the race.
        if (reply.value(QStringLiteral("code")).toString() == QLatin1String("0")) ++booked;
        else EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("该号源已约满"));
    }
    EXPECT_EQ(booked, 1);
    // Compares the table with the replies: a second order stored behind a refusal would show up
    // here.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE shift_case_id = ? AND patient_id > 9000"),
                               {shiftCaseId}).toInt(), 1);
    const QVariantMap session = box->db().row(QStringLiteral("SELECT order_num, status FROM schedules WHERE shift_case_id = ?"), {shiftCaseId});
    // The count stops at 0 instead of going below it for the 49 refused requests, and the session
    // leaves status 4, the one bookable sessions are picked by.
    EXPECT_EQ(session.value(QStringLiteral("order_num")).toInt(), 0);
    EXPECT_EQ(session.value(QStringLiteral("status")).toInt(), 3);
}
