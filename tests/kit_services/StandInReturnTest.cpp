// A paying app's way back: the return reaches this instance, through the
// channel it listens on or straight, and never the instance that holds the
// default channel name; it travels on later turns of the main queue.

#include "kit/services/StandInReturn.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Application.h"
#include "kit/ui/IncomingURLChannel.h"

#include <QLocalServer>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct RecordingDelegate : kit::ApplicationDelegate {
    QStringList opened;
    bool openURL(const QString& url, const QString&) override {
        opened << url;
        return true;
    }
};

TEST(StandInReturn, AReturnReachesThisInstanceNeverTheOneHoldingTheDefaultName) {
    RecordingDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    // Another instance of the app (another process) holds the default name.
    QLocalServer other;
    QLocalServer::removeServer(kit::IncomingURLChannel::defaultServerName());
    ASSERT_TRUE(other.listen(kit::IncomingURLChannel::defaultServerName()));
    int reachedOther = 0;
    QObject::connect(&other, &QLocalServer::newConnection, [&] { ++reachedOther; });

    struct Case {
        const char* name;
        bool listens;   // this instance listens on a channel of its own
    };
    for (const Case c : {Case{"not listening", false}, Case{"listening", true}}) {
        SCOPED_TRACE(c.name);
        kit::IncomingURLChannel own(kit::Bundle::dataDirectory() + QStringLiteral("/own.sock"));
        QStringList reachedOwn;
        if (c.listens) { ASSERT_TRUE(own.listen([&](const QString& url) { reachedOwn << url; })); }
        delegate.opened.clear();

        kit::openURLInCallingApp(QStringLiteral("app://safepay/?x=1"), QStringLiteral("wallet"));
        EXPECT_TRUE(delegate.opened.isEmpty() && reachedOwn.isEmpty()) << "the return travels on a later turn";
        ASSERT_TRUE(kit::test::waitUntil([&] { return reachedOwn.size() + delegate.opened.size() == 1; }));
        kit::test::drainMain();
        if (c.listens) EXPECT_EQ(reachedOwn, QStringList{QStringLiteral("app://safepay/?x=1")});
        else EXPECT_EQ(delegate.opened, QStringList{QStringLiteral("app://safepay/?x=1")});
        EXPECT_EQ(reachedOther, 0);
    }
    kit::Application::shared().setDelegate(nullptr);
}

} // namespace
