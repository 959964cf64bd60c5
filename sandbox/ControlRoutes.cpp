// The control port: what tests and the demo use to drive the back-end.
// Plain HTTP on loopback; JSON in and out; 400 with {"error"} on bad input.

#include "Area.h"
#include "FaultTable.h"
#include "HttpRoutes.h"
#include "Routes.h"
#include "Sandbox.h"
#include "Sessions.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

namespace sandbox {

namespace {

// The request's JSON object body ({} without a body), or the 400 to answer.
std::optional<QVariantMap> objectBody(const HttpRequest& request, HttpResponse* failure) {
    // A blank body counts as an empty object, so requests whose keys are all optional, such as
    // clearFaults(), work without one.
    if (request.body.trimmed().isEmpty()) return QVariantMap();
    kit::json::ParseError error;
    const auto value = kit::json::parse(request.body, &error);
    // JSON of another kind, such as [1], gets its own message, apart from text that does not
    // parse. *failure is written only on this path, so callers return it just when they get no
    // map.
    if (!value || !kit::isMap(*value)) {
        *failure = HttpResponse::error(400, value ? QStringLiteral("the body must be a JSON object")
                                                  : QStringLiteral("the body is not JSON: ") + error.message);
        return std::nullopt;
    }
    return value->toMap();
}

// Shared by showChecks() and setChecks(), so both answer in the same form. The lowest-version
// switch is shown here too, but it is changed through changeVersion().
QVariantMap switchesOf(const Sandbox::Switches& s) {
    return {{QStringLiteral("sign"), s.checkSign},
            {QStringLiteral("headers"), s.checkHeaders},
            {QStringLiteral("enforceLowestVersion"), s.enforceLowestVersion}};
}

QVariantMap versionState(Sandbox& sandbox) {
    return {{QStringLiteral("record"), sandbox.versionRecord()},
            {QStringLiteral("enforceLowest"), sandbox.switches().enforceLowestVersion}};
}

HttpResponse resetSandbox(const HttpRequest&, Sandbox& sandbox) {
    QString error;
    // A failed reset is not bad input from the caller, hence 500 and not the 400 used for unusable
    // requests.
    if (!sandbox.reset(&error)) return HttpResponse::error(500, error);
    return HttpResponse::json(QVariantMap{{QStringLiteral("ok"), true}});
}

HttpResponse lastSmsCode(const HttpRequest& request, Sandbox& sandbox) {
    const QString mobile = request.queryValue(QStringLiteral("mobile"));
    QString type = request.queryValue(QStringLiteral("type"));
    if (type.isNull()) type = QStringLiteral("");   // a code of no type
    // Checked before the lookup, so a forgotten parameter (400) can be told from a number that was
    // sent no code (404).
    if (mobile.isEmpty()) return HttpResponse::error(400, QStringLiteral("mobile is missing"));
    const QString code = sandbox.sms().last(mobile, type);
    if (code.isEmpty()) return HttpResponse::error(404, QStringLiteral("no code was sent to that number"));
    return HttpResponse::json(QVariantMap{{QStringLiteral("mobile"), mobile},
                                          {QStringLiteral("type"), type},
                                          {QStringLiteral("code"), code}});
}

HttpResponse addFault(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    QString error;
    const auto fault = sandbox.faults().add(*body, &error);
    // The fault table judges the fields itself; its reason goes back to the caller as the 400
    // text.
    if (!fault) return HttpResponse::error(400, error);
    return HttpResponse::json(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("id"), fault->id}});
}

HttpResponse listFaults(const HttpRequest&, Sandbox& sandbox) {
    return HttpResponse::json(QVariantMap{{QStringLiteral("faults"), sandbox.faults().list()}});
}

HttpResponse clearFaults(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    QString path = request.queryValue(QStringLiteral("path"));
    // The query's path wins, and the body's is read only when the query has none: ?path=/a with
    // the body {"path": "/b"} clears "/a".
    if (path.isEmpty()) path = kit::stringValue(body->value(QStringLiteral("path")));
    const int cleared = sandbox.faults().clear(path);
    return HttpResponse::json(QVariantMap{{QStringLiteral("cleared"), cleared}});
}

HttpResponse setSessionState(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    const QString token = kit::stringValue(body->value(QStringLiteral("token")));
    const QString stateName = kit::stringValue(body->value(QStringLiteral("state")));
    const Sessions::State state = Sessions::stateFromName(stateName);
    // A name that stands for no state stops here, before any session is touched.
    if (state == Sessions::State::Unknown)
        return HttpResponse::error(400, QStringLiteral("state must be \"expired\", \"elsewhere\" or \"active\""));
    // Reached only with a usable state, so a refusal here is about the token and answers 404.
    if (!sandbox.sessions().setState(token, state))
        return HttpResponse::error(404, QStringLiteral("no such token"));
    return HttpResponse::json(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("state"), stateName}});
}

// Version record: {"record": {...}} replaces it; other keys merge into
// it (null removes the key); "enforceLowest" switches the -4 answer.
HttpResponse showVersion(const HttpRequest&, Sandbox& sandbox) {
    return HttpResponse::json(versionState(sandbox));
}

HttpResponse changeVersion(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    if (body->contains(QStringLiteral("record"))) {
        // Checked before anything is changed, so a refused request leaves both the record and the
        // switch as they were.
        if (!kit::isMap(body->value(QStringLiteral("record"))))
            return HttpResponse::error(400, QStringLiteral("record must be an object"));
        // Replaced ahead of the merge below, because the map gives its keys in sorted order:
        // "name" would come before "record" and be lost if the replacement were made inside the
        // loop. With {"record": {"a": 1}, "b": 2} the record ends as {"a": 1, "b": 2}.
        sandbox.versionRecord() = body->value(QStringLiteral("record")).toMap();
    }
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() == QLatin1String("record")) continue;
        if (it.key() == QLatin1String("enforceLowest")) {
            // This key sets the sandbox's switch and never becomes part of the record through a
            // merge.
            sandbox.switches().enforceLowestVersion = kit::boolValue(it.value());
        } else if (kit::isNull(it.value())) {
            // A merge therefore cannot store a null under a key of the record; only a whole
            // "record" can bring one in.
            sandbox.versionRecord().remove(it.key());
        } else {
            sandbox.versionRecord().insert(it.key(), it.value());
        }
    }
    return HttpResponse::json(versionState(sandbox));
}

// Store lookup answer: {"answer": any JSON} as it is, or
// {"version", "trackViewUrl"} for the usual one-result answer.
HttpResponse setStoreAnswer(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    // Tested by presence and not by value, so null, a list or a text are all valid answers. When
    // both keys are sent, "answer" wins and "version" is ignored.
    if (body->contains(QStringLiteral("answer"))) {
        sandbox.storeAnswer() = body->value(QStringLiteral("answer"));
    } else if (body->contains(QStringLiteral("version"))) {
        QVariantMap result{{QStringLiteral("version"), body->value(QStringLiteral("version"))}};
        // Left out when not given, so {"version": "2.0"} alone makes {"resultCount": 1, "results":
        // [{"version": "2.0"}]}.
        if (body->contains(QStringLiteral("trackViewUrl")))
            result.insert(QStringLiteral("trackViewUrl"), body->value(QStringLiteral("trackViewUrl")));
        sandbox.storeAnswer() = QVariantMap{{QStringLiteral("resultCount"), 1},
                                            {QStringLiteral("results"), QVariantList{result}}};
    } else {
        return HttpResponse::error(400, QStringLiteral("send \"answer\", or \"version\" and \"trackViewUrl\""));
    }
    return HttpResponse::json(QVariantMap{{QStringLiteral("answer"), sandbox.storeAnswer()}});
}

HttpResponse showClock(const HttpRequest&, Sandbox& sandbox) {
    return HttpResponse::json(QVariantMap{{QStringLiteral("now"), sandbox.clock().nowMs()},
                                          {QStringLiteral("offsetMs"), sandbox.clock().offsetMs()}});
}

HttpResponse advanceClock(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    const QVariant seconds = body->value(QStringLiteral("advanceSeconds"));
    // Requests can only move the clock forward, so times already stored by the sandbox do not come
    // to lie in its future through this path. Fractions are accepted, as the value is read as a
    // double.
    if (!kit::isNumber(seconds) || kit::doubleValue(seconds) < 0)
        return HttpResponse::error(400, QStringLiteral("advanceSeconds must be a number of seconds, 0 or more"));
    sandbox.clock().advance(kit::doubleValue(seconds));
    // Read after the advance, so the caller gets the new time without a second request.
    return HttpResponse::json(QVariantMap{{QStringLiteral("now"), sandbox.clock().nowMs()},
                                          {QStringLiteral("offsetMs"), sandbox.clock().offsetMs()}});
}

// Request log: ?path= keeps one path, ?since=<seq> only later entries.
HttpResponse listRequests(const HttpRequest& request, Sandbox& sandbox) {
    // A missing or unreadable "since" turns into 0 through toLongLong(). A caller that polls
    // passes the "lastSeq" of one answer as the "since" of the next: after 12, it gets entries
    // from 13 on.
    return HttpResponse::json(QVariantMap{
        {QStringLiteral("requests"),
         sandbox.requestLog().entries(request.queryValue(QStringLiteral("path")),
                                      request.queryValue(QStringLiteral("since")).toLongLong())},
        {QStringLiteral("lastSeq"), sandbox.requestLog().lastSeq()}});
}

HttpResponse clearRequests(const HttpRequest&, Sandbox& sandbox) {
    sandbox.requestLog().clear();
    return HttpResponse::json(QVariantMap{{QStringLiteral("ok"), true}});
}

// Which request checks run: {"sign": bool, "headers": bool}.
HttpResponse showChecks(const HttpRequest&, Sandbox& sandbox) {
    return HttpResponse::json(switchesOf(sandbox.switches()));
}

HttpResponse setChecks(const HttpRequest& request, Sandbox& sandbox) {
    HttpResponse failure;
    const auto body = objectBody(request, &failure);
    if (!body) return failure;
    // Only the keys that are present change a switch: {"sign": false} leaves the header check as
    // it was. The answer shows all the switches after the change.
    if (body->contains(QStringLiteral("sign")))
        sandbox.switches().checkSign = kit::boolValue(body->value(QStringLiteral("sign")));
    if (body->contains(QStringLiteral("headers")))
        sandbox.switches().checkHeaders = kit::boolValue(body->value(QStringLiteral("headers")));
    return HttpResponse::json(switchesOf(sandbox.switches()));
}

// Showing and changing share one path and differ by method, so a new control needs a pair of
// method and path not yet in this list.
void registerSandboxControls(HttpRoutes& routes) {
    routes.add("POST", QStringLiteral("/ctl/reset"), resetSandbox);
    routes.add("GET", QStringLiteral("/ctl/sms"), lastSmsCode);
    routes.add("POST", QStringLiteral("/ctl/fault"), addFault);
    routes.add("GET", QStringLiteral("/ctl/fault"), listFaults);
    routes.add("DELETE", QStringLiteral("/ctl/fault"), clearFaults);
    routes.add("POST", QStringLiteral("/ctl/session"), setSessionState);
    routes.add("GET", QStringLiteral("/ctl/version"), showVersion);
    routes.add("POST", QStringLiteral("/ctl/version"), changeVersion);
    routes.add("POST", QStringLiteral("/ctl/store"), setStoreAnswer);
    routes.add("GET", QStringLiteral("/ctl/clock"), showClock);
    routes.add("POST", QStringLiteral("/ctl/clock"), advanceClock);
    routes.add("GET", QStringLiteral("/ctl/requests"), listRequests);
    routes.add("DELETE", QStringLiteral("/ctl/requests"), clearRequests);
    routes.add("GET", QStringLiteral("/ctl/checks"), showChecks);
    routes.add("POST", QStringLiteral("/ctl/checks"), setChecks);
}

} // namespace

// This area brings no tables, seed files, API paths or services, only control requests. Its seeded
// and catchUp steps keep their null defaults, which callers must test for, as
// Database::runSeededSteps() does.
Area sandboxControlArea() { return {QStringLiteral("sandbox"), {}, {}, nullptr, nullptr, registerSandboxControls}; }

} // namespace sandbox
