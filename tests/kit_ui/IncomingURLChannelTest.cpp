// URLs handed over by a second start reach the running instance as raw text.

#include "kit/ui/IncomingURLChannel.h"

#include "kit/testing/Testing.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(IncomingURLChannel, SecondStartHandsItsURLToTheFirst) {
    const QString name = kit::IncomingURLChannel::defaultServerName();
    kit::IncomingURLChannel first(name);
    QStringList received;
    ASSERT_TRUE(first.listen([&](const QString& url) { received << url; }));

    kit::IncomingURLChannel second(name);
    EXPECT_FALSE(second.listen({})) << "one listener at a time";
    const QString raw = QStringLiteral("qermotVantoroSolmereBrackwell://safepay/?a=%7B%7D&Sign=Ab+/=");
    QList<bool> delivered;
    second.send(raw, [&](bool ok) { delivered << ok; });
    second.send(QStringLiteral("qermotvantorosolmerebrackwell://kvtm/17/%E5%A6%87\n%E7%A7%91"), [&](bool ok) { delivered << ok; });
    EXPECT_TRUE(delivered.isEmpty()) << "sending answers on a later turn, never inside the call";
    ASSERT_TRUE(kit::test::waitUntil([&] { return received.size() == 2 && delivered.size() == 2; }));
    EXPECT_EQ(delivered, (QList<bool>{true, true}));
    EXPECT_EQ(received.first(), raw);
    EXPECT_EQ(received.last(), QStringLiteral("qermotvantorosolmerebrackwell://kvtm/17/%E5%A6%87%E7%A7%91"));
    EXPECT_EQ(kit::IncomingURLChannel::listeningInThisProcess(), &first);

    kit::IncomingURLChannel nobody(name + QStringLiteral("-none"));
    nobody.send(QStringLiteral("x://y"), [&](bool ok) { delivered << ok; }, 200);
    EXPECT_EQ(delivered.size(), 2);
    ASSERT_TRUE(kit::test::waitUntil([&] { return delivered.size() == 3; }));
    EXPECT_FALSE(delivered.last());
}
