#pragma once
// Fixture of the client, session and version tests: a scripted back-end,
// fresh singletons, and recorders for pages, alerts, progress marks, opened
// addresses and process exits.

#include "BackendStub.h"

#include "net/Result.h"
#include "net/VantoroHttpClient.h"

#include <QStringList>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace coretest {

struct AlertRecord {
    QString title;
    QString message;
    QString left;
    QString right;
    std::function<void()> leftAction;
    std::function<void()> rightAction;
    void press(const QString& button) const;
};

struct Recorder {
    QStringList pages;          // every go-to-page, "<" for a go-back
    QStringList errors;         // progress error marks
    QStringList successes;
    int dismissals = 0;
    QList<AlertRecord> alerts;  // the app's alert view
    QList<AlertRecord> systemAlerts;
    QList<QUrl> opened;
    QList<int> exits;
};

// What a request handed to its completion.
struct Call {
    int calls = 0;
    net::ResultPtr result;
    QVariant response;
    bool done() const { return calls > 0; }
};
using CallPtr = std::shared_ptr<Call>;

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resets every singleton of the core (start of a test, a restart).
    static void resetCore();
    // A restart of the app: pending saves written, everything read again.
    void restart();
    // Makes the session signed in with `token` without a login request.
    void signIn(const QString& token, const QString& userName = QStringLiteral("13800000000"));

    CallPtr post(net::VantoroHttpClient& client, const QString& path,
                 const std::optional<QVariantMap>& params = QVariantMap());
    std::function<void(const net::ResultPtr&, const QVariant&)> recorder(const CallPtr& call);
    // Waits (real time) until the call has completed.
    bool wait(const CallPtr& call, int ms = 10000);
    // Waits until the stub has seen `count` requests.
    bool waitRequests(int count, int ms = 10000);

    BackendStub* stub = nullptr;
    Recorder ui;
};

} // namespace coretest
