/*
 * Plays the server's side of the push protocol on the client connections, and adds HTTP controls
 * that drive and inspect it. A login checks the token and the jid and marks the connection's state
 * map; connectionsOf later finds a user's connections by those marks. Pushes for a user without a
 * logged-in connection wait in m_offline, are announced at login as a range of ids, and leave the
 * queue when the client queries that range. The handlers and most controls capture this object, so
 * it has to live as long as they can be called.
 */
#include "PushProtocol.h"

#include "Database.h"
#include "HttpRoutes.h"
#include "PushConnection.h"
#include "PushFrame.h"
#include "PushServer.h"
#include "Sandbox.h"
#include "Sessions.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <memory>

namespace sandbox {

namespace {

// Message types on the wire. Login and logout are answered with the request's own type, while a
// 9005 query is answered with a 9006 page.
constexpr quint16 kLogin = 1000;
constexpr quint16 kLogout = 1002;
constexpr quint16 kLoggedInElsewhere = 1005;
constexpr quint16 kPush = 6001;
constexpr quint16 kOfflineRange = 9004;
constexpr quint16 kOfflinePageQuery = 9005;
constexpr quint16 kOfflinePage = 9006;

const char* const kSurgeryModule = "moss_tower_push_surgery_msg";

// Both read what onLogin stored in the connection's state. Before the first login the keys are
// missing and read as an empty string and false.
QString userOf(PushConnection& c) { return c.state().value(QStringLiteral("userId")).toString(); }
bool loggedIn(PushConnection& c) { return c.state().value(QStringLiteral("loggedIn")).toBool(); }

// A blank body counts as an empty object, so controls with optional fields can be called without
// one. When nothing is returned, *failure holds the 400 that the caller passes on.
std::optional<QVariantMap> pushControlBody(const HttpRequest& request, HttpResponse* failure) {
    if (request.body.trimmed().isEmpty()) return QVariantMap();
    const auto value = kit::json::parse(request.body);
    if (!value || !kit::isMap(*value)) {
        *failure = HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
        return std::nullopt;
    }
    return value->toMap();
}

} // namespace

PushProtocol::PushProtocol(Sandbox& sandbox) : m_sandbox(sandbox) {}

void installPushProtocol(Sandbox& sandbox) {
    // Lives as long as the sandbox: its handlers are held by the server.
    auto* protocol = new PushProtocol(sandbox);
    // destroyed() is emitted from QObject's own destructor, when the Sandbox part is already gone,
    // so a destructor added to PushProtocol must not use m_sandbox.
    QObject::connect(&sandbox, &QObject::destroyed, [protocol] { delete protocol; });
    protocol->install();
}

void PushProtocol::install() {
    PushServer& server = m_sandbox.push();
    server.setHandler(kLogin, [this](PushConnection& c, const PushFrame& f) { onLogin(c, f); });
    server.setHandler(kLogout, [this](PushConnection& c, const PushFrame& f) { onLogout(c, f); });
    server.setHandler(kOfflinePageQuery, [this](PushConnection& c, const PushFrame& f) { onOfflinePageQuery(c, f); });
    // The account id is not needed: onSuperseded finds the connections by the token they logged in
    // with.
    m_sandbox.sessions().setSupersededHandler([this](qint64, const QString& oldToken) { onSuperseded(oldToken); });
    m_sandbox.addResetHook([this] { reset(); });
    registerControls();
}

// Ids can start at 1 again only because the queue is emptied in the same step; items left in it
// would share ids with new ones. m_pushPort is kept, so a stopped server can still be started on
// its port after a reset.
void PushProtocol::reset() {
    m_loginMode = LoginMode::Accept;
    m_offline.clear();
    m_nextOfflineId = 1;
    m_sandbox.push().clearReceived();
}

// A userId in the account's extra JSON wins. Without one, or when extra is not a JSON object, the
// account id in decimal serves: account 7 becomes user "7". An empty result means there is no such
// account.
QString PushProtocol::userIdOfAccount(qint64 accountId) {
    const QVariantMap row = m_sandbox.db().row(QStringLiteral("SELECT id, extra FROM accounts WHERE id = ?"), {accountId});
    if (row.isEmpty()) return QString();
    const auto extra = kit::json::parse(row.value(QStringLiteral("extra")).toString().toUtf8());
    if (extra && kit::isMap(*extra)) {
        const QString userId = kit::stringValue(extra->toMap().value(QStringLiteral("userId")));
        if (!userId.isEmpty()) return userId;
    }
    return QString::number(accountId);
}

QList<PushConnection*> PushProtocol::connectionsOf(const QString& userId) const {
    QList<PushConnection*> out;
    // A user may have several connections. The loggedIn test matters because a logged-out
    // connection keeps its userId in the state.
    for (PushConnection* c : m_sandbox.push().connections())
        if (c->isOpen() && loggedIn(*c) && userOf(*c) == userId) out.append(c);
    return out;
}

QVariantMap PushProtocol::surgeryPush(const QVariantMap& notice, qint64 nowMs) {
    QVariantMap context{{QStringLiteral("title"), notice.value(QStringLiteral("title"), QStringLiteral("手术通知"))},
                        {QStringLiteral("message"), notice.value(QStringLiteral("message"))}};
    // The notice's own date is used when it has one, otherwise the time of sending. It appears
    // twice, as text in the context's time and unchanged in date, while ts is the time of sending
    // in either case: a notice dated 1000 and pushed at 5000 has date 1000 and ts 5000.
    const QVariant date = notice.contains(QStringLiteral("date")) ? notice.value(QStringLiteral("date")) : QVariant(nowMs);
    context.insert(QStringLiteral("time"), kit::stringValue(date));
    return {{QStringLiteral("module"), notice.value(QStringLiteral("module"), QString::fromLatin1(kSurgeryModule))},
            {QStringLiteral("media"), QStringLiteral("text")},
            {QStringLiteral("context"), context},
            {QStringLiteral("ts"), nowMs},
            {QStringLiteral("date"), date}};
}

void PushProtocol::onLogin(PushConnection& connection, const PushFrame& frame) {
    // The client gets neither an answer nor a change of state, as if the server had not heard it.
    if (m_loginMode == LoginMode::Silent) return;
    // A body that is missing, does not decrypt or is not an object becomes an empty map here, so
    // it needs no branch of its own.
    const QVariantMap body = frame.json(m_sandbox.push().aesKey()).value_or(QVariant()).toMap();
    const QString token = kit::stringValue(body.value(QStringLiteral("token")));
    const QString jid = kit::stringValue(body.value(QStringLiteral("jid")));
    // The user is the part before the first slash: "42/phone" gives "42", and a jid without a
    // slash is taken whole.
    const QString userId = jid.section(QLatin1Char('/'), 0, 0);

    qint64 accountId = 0;
    QString refusal;
    // The order of the tests matters: accountId is filled by the session lookup, so the comparison
    // with the jid's user may only follow it. An empty user is refused before the comparison,
    // because userIdOfAccount also gives an empty string for an account it cannot find.
    if (m_loginMode == LoginMode::Refuse) refusal = QStringLiteral("login refused");
    else if (m_sandbox.sessions().state(token, &accountId) != Sessions::State::Active)
        refusal = QStringLiteral("unknown or expired token");
    else if (userId.isEmpty() || userIdOfAccount(accountId) != userId)
        refusal = QStringLiteral("the jid does not belong to the token's account");

    QVariantMap answer{{QStringLiteral("f"), refusal.isEmpty()}};
    if (!refusal.isEmpty()) answer.insert(QStringLiteral("errorMsg"), refusal);
    // Sent ahead of sendOfflineRange, so the client has its login result before the range arrives.
    // The request's message id goes back with it, which lets the client pair the two.
    connection.send(PushFrame::make(kLogin, frame.messageId, answer, PushFrame::kAnswer));
    if (!refusal.isEmpty()) return;

    // The token is kept for onSuperseded, and the user id for connectionsOf and the offline
    // queries.
    connection.state().insert(QStringLiteral("token"), token);
    connection.state().insert(QStringLiteral("userId"), userId);
    connection.state().insert(QStringLiteral("loggedIn"), true);
    sendOfflineRange(connection, userId);
}

void PushProtocol::onLogout(PushConnection& connection, const PushFrame& frame) {
    // Read before the flag is cleared: f tells whether there was a login to end, so a second
    // logout is answered with false.
    const bool wasIn = loggedIn(connection);
    connection.state().insert(QStringLiteral("loggedIn"), false);
    connection.send(PushFrame::make(kLogout, frame.messageId, QVariantMap{{QStringLiteral("f"), wasIn}}, PushFrame::kAnswer));
}

void PushProtocol::sendOfflineRange(PushConnection& connection, const QString& userId) {
    // value() returns a copy and, unlike operator[], makes no entry for a user who has nothing
    // waiting.
    const QList<Offline> items = m_offline.value(userId);
    if (items.isEmpty()) return;
    // New items go to the end with rising ids, so the first and last bound the range. The ids are
    // shared by all users, so a range can have gaps: items 3 and 7 give startId 3, endId 7 and
    // count 2.
    const QVariantMap range{{QStringLiteral("startId"), items.first().id},
                            {QStringLiteral("endId"), items.last().id},
                            {QStringLiteral("count"), qint64(items.size())}};
    connection.send(PushFrame::make(kOfflineRange, m_sandbox.push().nextMessageId(), range));
}

void PushProtocol::onOfflinePageQuery(PushConnection& connection, const PushFrame& frame) {
    const QVariantMap body = frame.json(m_sandbox.push().aesKey()).value_or(QVariant()).toMap();
    QVariantList list;
    if (loggedIn(connection)) {
        // A reference, so that the assignment after the loop changes the stored queue and not a
        // copy of it.
        QList<Offline>& items = m_offline[userOf(connection)];
        // Without a start the range runs from the first waiting message.
        const qint64 start = body.contains(QStringLiteral("startId"))
                                 ? kit::longLongValue(body.value(QStringLiteral("startId")))
                                 : (items.isEmpty() ? 0 : items.first().id);
        const qint64 end = kit::longLongValue(body.value(QStringLiteral("endId")));
        QList<Offline> kept;
        // Both ends are included: with items 3, 5 and 8 waiting, a query from 3 to 5 delivers 3
        // and 5 and keeps 8 for a later query.
        for (const Offline& item : items) {
            if (item.id >= start && item.id <= end) {
                list.append(QVariantMap{{QStringLiteral("json"), item.json},
                                        {QStringLiteral("type"), item.type},
                                        {QStringLiteral("ts"), item.ts},
                                        {QStringLiteral("ssource"), QStringLiteral("sandbox")}});
            } else {
                kept.append(item);
            }
        }
        items = kept;   // delivered once
    }
    // Everything that matched goes into a single page, so pageSize and totalCount are both the
    // list's length. A connection that is not logged in gets the same answer with an empty list,
    // and no queue is touched.
    const QVariantMap page{{QStringLiteral("pageNo"), 1},
                           {QStringLiteral("pageSize"), qint64(list.size())},
                           {QStringLiteral("totalCount"), qint64(list.size())},
                           {QStringLiteral("list"), list}};
    connection.send(PushFrame::make(kOfflinePage, frame.messageId, page, PushFrame::kAnswer));
}

void PushProtocol::onSuperseded(const QString& oldToken) {
    for (PushConnection* c : m_sandbox.push().connections()) {
        // Matched by token and not by user, so a connection of the same user that logged in with
        // another token stays logged in.
        if (c->state().value(QStringLiteral("token")).toString() != oldToken) continue;
        // Clearing the flag takes the connection out of connectionsOf, so later pushes pass it by.
        // The socket is left open, and the frame has no body because its QVariant is invalid.
        c->state().insert(QStringLiteral("loggedIn"), false);
        c->send(PushFrame::make(kLoggedInElsewhere, m_sandbox.push().nextMessageId(), QVariant()));
    }
}

// Controls that need the offline queue, the login mode, the remembered port or this class's
// helpers capture this; the others work on the sandbox they are given. Those that read a body go
// through pushControlBody first and return its failure unchanged.
void PushProtocol::registerControls() {
    HttpRoutes& routes = m_sandbox.control();

    // A token for an account (made when missing), to log in with.
    routes.add("POST", QStringLiteral("/ctl/push/token"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        const QString loginId = kit::stringValue(body->value(QStringLiteral("loginId")));
        if (loginId.isEmpty()) return HttpResponse::error(400, QStringLiteral("loginId is missing"));
        // An invalid QVariant means that no account has this login id; a new one is then made,
        // with the login id as its mobile too.
        QVariant id = sandbox.db().scalar(QStringLiteral("SELECT id FROM accounts WHERE login_id = ?"), {loginId});
        if (!id.isValid()) {
            if (!sandbox.db().exec(QStringLiteral("INSERT INTO accounts (login_id, mobile, created_at) VALUES (?, ?, ?)"),
                                   {loginId, loginId, sandbox.clock().nowMs()}))
                return HttpResponse::error(500, QStringLiteral("could not make the account"));
            // Has to be read straight after the insert, before another insert on the same database
            // replaces it.
            id = sandbox.db().lastInsertId();
        }
        const qint64 accountId = id.toLongLong();
        const QString token = sandbox.sessions().issueToken(accountId);
        return HttpResponse::json(QVariantMap{{QStringLiteral("token"), token},
                                              {QStringLiteral("accountId"), accountId},
                                              {QStringLiteral("userId"), userIdOfAccount(accountId)}});
    });

    // Sends a frame to the user's logged-in connections: {"userId", "notice":
    // {"title", "message", "date"?}} for a surgery notice, or any frame with
    // "type", "body", "qos" (0x40 by default), "id", "encrypt".
    routes.add("POST", QStringLiteral("/ctl/push/send"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        const QString userId = kit::stringValue(body->value(QStringLiteral("userId")));
        QVariant frameBody = body->value(QStringLiteral("body"));
        quint16 type = quint16(body->contains(QStringLiteral("type")) ? kit::intValue(body->value(QStringLiteral("type"))) : kPush);
        // A notice overrides both "type" and "body": it is sent as 6001 with the body surgeryPush
        // makes, even when the request names another type.
        if (body->contains(QStringLiteral("notice"))) {
            frameBody = surgeryPush(body->value(QStringLiteral("notice")).toMap(), sandbox.clock().nowMs());
            type = kPush;
        }
        // The number given is used as the flags byte itself, without shifting: 64 is qos 0x40 and
        // 128 is 0x80. "answer" and "encrypt" then add their bits to it, so the default with
        // "encrypt" is 0x50.
        quint8 flags = quint8(body->contains(QStringLiteral("qos")) ? kit::intValue(body->value(QStringLiteral("qos"))) : 0x40);
        if (kit::boolValue(body->value(QStringLiteral("answer")))) flags |= PushFrame::kAnswer;
        if (kit::boolValue(body->value(QStringLiteral("encrypt")))) flags |= PushFrame::kEncryptAes;
        const QList<PushConnection*> targets = connectionsOf(userId);
        for (PushConnection* c : targets) {
            // A given id is the same on every target; without one, each connection's frame takes
            // the next id from the server.
            const quint32 id = body->contains(QStringLiteral("id")) ? quint32(kit::longLongValue(body->value(QStringLiteral("id"))))
                                                                    : sandbox.push().nextMessageId();
            // The key can be passed for plain frames too, since make() uses it only when the flags
            // carry the encrypt type.
            c->send(PushFrame::make(type, id, frameBody, flags, sandbox.push().aesKey()));
        }
        // A push for a user who is not connected waits as an offline message
        // for the user's next login, as a real push server keeps it.
        qint64 queued = 0;
        // Only type 6001 is kept for later; a frame of another type with no target is dropped, and
        // the answer shows 0 for both sent and queued.
        if (targets.isEmpty() && type == kPush && !userId.isEmpty()) {
            const qint64 now = sandbox.clock().nowMs();
            // The body is stored as a value and not as an encoded frame, so the id, qos and
            // encryption asked for here do not carry over to the offline page.
            m_offline[userId].append({m_nextOfflineId++, kPush, frameBody, now});
            queued = 1;
        }
        return HttpResponse::json(QVariantMap{{QStringLiteral("sent"), qint64(targets.size())},
                                              {QStringLiteral("queued"), queued}});
    });

    // Stops or starts the push server alone ({"running": false | true}): its
    // connections close; started again it listens on the same port.
    routes.add("POST", QStringLiteral("/ctl/push/server"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        if (!body->contains(QStringLiteral("running")))
            return HttpResponse::error(400, QStringLiteral("running (true or false) is missing"));
        PushServer& server = sandbox.push();
        // Noted while the server still listens, because port() is 0 once it is closed and the
        // restart below needs the old number.
        if (server.port()) m_pushPort = server.port();
        const bool running = kit::boolValue(body->value(QStringLiteral("running")));
        if (!running) {
            server.close();
        } else if (!server.port()) {
            // Reached only when the server is not listening, so asking a running server to start
            // changes nothing. If listening fails, its message is returned with a 500.
            QString error;
            if (!server.listen(QHostAddress::LocalHost, m_pushPort, &error)) return HttpResponse::error(500, error);
        }
        // "running" is read back from the server, while "port" is the remembered one and so is
        // also given while the server is stopped.
        return HttpResponse::json(QVariantMap{{QStringLiteral("running"), server.port() != 0},
                                              {QStringLiteral("port"), qint64(m_pushPort)}});
    });

    // Queues offline messages for a user: {"userId", "notices": [...]} (surgery
    // notices) and/or {"items": [{"type", "json"}]}; sent as a range at the
    // user's next login ("announce": true also tells a logged-in connection now).
    routes.add("POST", QStringLiteral("/ctl/push/offline"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        const QString userId = kit::stringValue(body->value(QStringLiteral("userId")));
        if (userId.isEmpty()) return HttpResponse::error(400, QStringLiteral("userId is missing"));
        QList<Offline>& items = m_offline[userId];
        const qint64 now = sandbox.clock().nowMs();
        int queued = 0;
        // Notices are queued before items, with ids rising in that order: two notices and one item
        // on a fresh queue get 1, 2 and 3. They share one timestamp.
        for (const QVariant& n : body->value(QStringLiteral("notices")).toList()) {
            items.append({m_nextOfflineId++, kPush, surgeryPush(n.toMap(), now), now});
            ++queued;
        }
        for (const QVariant& i : body->value(QStringLiteral("items")).toList()) {
            const QVariantMap item = i.toMap();
            // Type and json are stored as given, so an offline message can be of a type other than
            // 6001, which /ctl/push/send does not queue.
            items.append({m_nextOfflineId++, kit::longLongValue(item.value(QStringLiteral("type"))),
                          item.value(QStringLiteral("json")), now});
            ++queued;
        }
        // The range announced spans the user's whole queue, including messages left from earlier
        // requests. With no logged-in connection the loop does nothing, and the next login
        // announces them.
        if (kit::boolValue(body->value(QStringLiteral("announce"))))
            for (PushConnection* c : connectionsOf(userId)) sendOfflineRange(*c, userId);
        return HttpResponse::json(QVariantMap{{QStringLiteral("queued"), queued}});
    });

    // "Logged in elsewhere" to the user's connections.
    routes.add("POST", QStringLiteral("/ctl/push/kick"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        // Chosen by user, whatever token each connection logged in with. Nothing here ends the
        // session behind the token, in contrast to a login that supersedes it.
        const QList<PushConnection*> targets = connectionsOf(kit::stringValue(body->value(QStringLiteral("userId"))));
        for (PushConnection* c : targets) {
            c->state().insert(QStringLiteral("loggedIn"), false);
            c->send(PushFrame::make(kLoggedInElsewhere, sandbox.push().nextMessageId(), QVariant()));
        }
        return HttpResponse::json(QVariantMap{{QStringLiteral("sent"), qint64(targets.size())}});
    });

    // Closes the user's connections, or every connection without "userId".
    routes.add("POST", QStringLiteral("/ctl/push/close"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        const QString userId = kit::stringValue(body->value(QStringLiteral("userId")));
        // The full list also holds connections that never logged in; with a userId only the
        // logged-in ones are found.
        const QList<PushConnection*> targets = userId.isEmpty() ? sandbox.push().connections() : connectionsOf(userId);
        // close() emits closed(), which may change the server's own list. The loop runs over a
        // separate QList, so it is not disturbed.
        for (PushConnection* c : targets) c->close();
        return HttpResponse::json(QVariantMap{{QStringLiteral("closed"), qint64(targets.size())}});
    });

    // Bytes exactly as given ({"hex"}), to the user's connections or to all.
    routes.add("POST", QStringLiteral("/ctl/push/raw"), [this](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        // fromHex skips characters that are not hex digits, so "00 00 00 04" and "00000004" both
        // give the four bytes of a beat.
        const QByteArray bytes = QByteArray::fromHex(kit::stringValue(body->value(QStringLiteral("hex"))).toLatin1());
        const QString userId = kit::stringValue(body->value(QStringLiteral("userId")));
        const QList<PushConnection*> targets = userId.isEmpty() ? sandbox.push().connections() : connectionsOf(userId);
        // No header is added and nothing is checked, so a frame can be split over several requests
        // or carry a wrong length. The bytes do count as activity on the connection.
        for (PushConnection* c : targets) c->sendRaw(bytes);
        return HttpResponse::json(QVariantMap{{QStringLiteral("sent"), qint64(targets.size())}});
    });

    // How logins are answered: {"mode": "accept" | "refuse" | "silent"}.
    routes.add("POST", QStringLiteral("/ctl/push/login"), [this](const HttpRequest& request, Sandbox&) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        const QString mode = kit::stringValue(body->value(QStringLiteral("mode")));
        // The mode holds for later logins until it is changed here or by reset(). An unknown mode
        // is answered with 400 and leaves the present one in force; connections already logged in
        // are not affected.
        if (mode == QLatin1String("accept")) m_loginMode = LoginMode::Accept;
        else if (mode == QLatin1String("refuse")) m_loginMode = LoginMode::Refuse;
        else if (mode == QLatin1String("silent")) m_loginMode = LoginMode::Silent;
        else return HttpResponse::error(400, QStringLiteral("mode must be \"accept\", \"refuse\" or \"silent\""));
        return HttpResponse::json(QVariantMap{{QStringLiteral("mode"), mode}});
    });

    // The server's own beat interval: {"seconds"} (0 stops it).
    routes.add("POST", QStringLiteral("/ctl/push/beat"), [](const HttpRequest& request, Sandbox& sandbox) {
        HttpResponse failure;
        const auto body = pushControlBody(request, &failure);
        if (!body) return failure;
        // The answer reads the interval back from the server, so it shows the value in force and
        // not merely the one asked for.
        sandbox.push().setBeatInterval(kit::doubleValue(body->value(QStringLiteral("seconds"))));
        return HttpResponse::json(QVariantMap{{QStringLiteral("seconds"), sandbox.push().beatInterval()}});
    });

    routes.add("GET", QStringLiteral("/ctl/push/connections"), [](const HttpRequest&, Sandbox& sandbox) {
        QVariantList list;
        for (PushConnection* c : sandbox.push().connections()) {
            // After a logout or a kick the userId is still listed, with loggedIn false; it is
            // empty only where no login has succeeded.
            list.append(QVariantMap{{QStringLiteral("id"), qint64(c->id())},
                                    {QStringLiteral("userId"), userOf(*c)},
                                    {QStringLiteral("loggedIn"), loggedIn(*c)}});
        }
        return HttpResponse::json(QVariantMap{{QStringLiteral("connections"), list}});
    });

    // Frames the server received, oldest first (bodies as JSON; tokens are
    // not shown).
    routes.add("GET", QStringLiteral("/ctl/push/received"), [](const HttpRequest&, Sandbox& sandbox) {
        QVariantList list;
        for (const auto& r : sandbox.push().receivedFrames()) {
            // A body that is absent or cannot be read becomes an invalid QVariant and is listed as
            // null, so the frame still shows with its type, id and flags.
            QVariant json = r.frame.json(sandbox.push().aesKey()).value_or(QVariant());
            if (kit::isMap(json) && json.toMap().contains(QStringLiteral("token"))) {
                // The token is replaced in a copy, so the frame held by the server keeps its body
                // as received.
                QVariantMap m = json.toMap();
                m.insert(QStringLiteral("token"), QStringLiteral("***"));
                json = m;
            }
            list.append(QVariantMap{{QStringLiteral("connection"), qint64(r.connectionId)},
                                    {QStringLiteral("type"), r.frame.messageType},
                                    {QStringLiteral("id"), qint64(r.frame.messageId)},
                                    {QStringLiteral("flags"), r.frame.flags},
                                    {QStringLiteral("body"), json.isValid() ? json : kit::null()}});
        }
        return HttpResponse::json(QVariantMap{{QStringLiteral("frames"), list}});
    });
}

} // namespace sandbox
