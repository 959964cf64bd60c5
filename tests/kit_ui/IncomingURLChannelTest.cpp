// URLs handed over by a second start reach the running instance as raw text.

#include "kit/ui/IncomingURLChannel.h"

#include "kit/testing/Testing.h"

#include <QFile>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <ios>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Two channels opened on one name stand in for two starts of the program: the first one listens,
// the second is refused and sends its URLs across. URLs and delivery answers arrive through
// callbacks on later event loop turns, so the tests wait for them before checking. The second test
// also works on the socket file itself, leaving a dead one at the path and then reading the mode
// of the one that replaces it.
TEST(IncomingURLChannel, SecondStartHandsItsURLToTheFirst) {
    const QString name = kit::IncomingURLChannel::defaultServerName();
    kit::IncomingURLChannel first(name);
    QStringList received;
    ASSERT_TRUE(first.listen([&](const QString& url) { received << url; }));

    kit::IncomingURLChannel second(name);
    EXPECT_FALSE(second.listen({})) << "one listener at a time";
    // The capitals in the scheme, the percent escapes and the + / = must survive unchanged; a trip
    // through QUrl, for one, would lower-case the scheme.
    const QString raw = QStringLiteral("qermotVantoroSolmereBrackwell://safepay/?a=%7B%7D&Sign=Ab+/=");
    QList<bool> delivered;
    second.send(raw, [&](bool ok) { delivered << ok; });
    // The line feed is dropped on the way, so this arrives as one URL, not two.
    second.send(QStringLiteral("qermotvantorosolmerebrackwell://kvtm/17/%E5%A6%87\n%E7%A7%91"), [&](bool ok) { delivered << ok; });
    EXPECT_TRUE(delivered.isEmpty()) << "sending answers on a later turn, never inside the call";
    ASSERT_TRUE(kit::test::waitUntil([&] { return received.size() == 2 && delivered.size() == 2; }));
    EXPECT_EQ(delivered, (QList<bool>{true, true}));
    EXPECT_EQ(received.first(), raw);
    EXPECT_EQ(received.last(), QStringLiteral("qermotvantorosolmerebrackwell://kvtm/17/%E5%A6%87%E7%A7%91"));
    EXPECT_EQ(kit::IncomingURLChannel::listeningInThisProcess(), &first);

    kit::IncomingURLChannel nobody(name + QStringLiteral("-none"));
    // Failure is answered on a later turn too: the count is still 2 straight after the call, and
    // the third answer is false.
    nobody.send(QStringLiteral("x://y"), [&](bool ok) { delivered << ok; }, 200);
    EXPECT_EQ(delivered.size(), 2);
    ASSERT_TRUE(kit::test::waitUntil([&] { return delivered.size() == 3; }));
    EXPECT_FALSE(delivered.last());
}

// Only its owner can reach the socket, whatever the process's umask; a
// socket file left by a run that crashed is taken over.
TEST(IncomingURLChannel, TheSocketIsTheOwnersOnlyAndALeftOverOneIsTakenOver) {
    const QString name = kit::IncomingURLChannel::defaultServerName() + QStringLiteral("-owner");
    const QByteArray path = QFile::encodeName(name);
    {
        // A crashed run's socket: bound, never removed, nobody listening.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // size() leaves out the terminating null; the zeroed address supplies it.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
    }
    // With a umask of 0 nothing is masked off, so the private mode has to come from the channel.
    // The umask belongs to the whole process and is put back before an assertion can leave the
    // test.
    const mode_t before = ::umask(0);
    kit::IncomingURLChannel channel(name);
    QStringList received;
    const bool listening = channel.listen([&](const QString& url) { received << url; });
    ::umask(before);
    ASSERT_TRUE(listening);
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // 0077 covers the group and other bits: 0755 would leave 055 and fail, 0700 leaves 0.
    EXPECT_EQ(info.st_mode & 0077, 0u) << std::oct << info.st_mode;

    // The sending channel is a temporary, gone before the wait begins, and its URL must still
    // arrive.
    kit::IncomingURLChannel(name).send(QStringLiteral("x://handed"));
    ASSERT_TRUE(kit::test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), QStringLiteral("x://handed"));
}
