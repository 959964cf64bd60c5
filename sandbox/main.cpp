// The sandbox back-end: the app's HTTPS API, its outside services, the push
// server and a control port, on loopback. Prints one line of JSON with the
// chosen ports once everything listens.

#include "Sandbox.h"
#include "SignalWatcher.h"

#include "kit/foundation/Json.h"

#include <QCommandLineParser>
#include <QTime>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// Parses the text of one port option and writes it to the caller's field only on success, so a
// refused value leaves the field as it was. The range check must come before the narrowing cast:
// 65536 cast to quint16 would become 0, which means a free port, instead of being refused.
bool readPort(const QCommandLineParser& args, const QString& name, quint16* port) {
    bool ok = false;
    const uint value = args.value(name).toUInt(&ok);
    if (!ok || value > 65535) {
        std::fprintf(stderr, "sandbox: --%s needs a port number (0 picks a free one)\n", qPrintable(name));
        return false;
    }
    *port = quint16(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The application object has to exist before the parser processes its arguments and before the
    // event loop runs.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sandbox"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Stand-in back-end for the patient app."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("certs"), QStringLiteral("Folder made by scripts/make-certs."), QStringLiteral("DIR")},
        {QStringLiteral("db"), QStringLiteral("SQLite database file, or :memory:."), QStringLiteral("PATH"), QStringLiteral(":memory:")},
        {QStringLiteral("https-port"), QStringLiteral("Port of the API (0: any)."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("control-port"), QStringLiteral("Port of the control API (0: any)."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("push-port"), QStringLiteral("Port of the push server (0: any)."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("seed"), QStringLiteral("Seed folder (sandbox/data)."), QStringLiteral("DIR")},
        {QStringLiteral("plain-http"), QStringLiteral("Serve the API over plain HTTP (debugging).")},
        {QStringLiteral("print-sms"), QStringLiteral("Print each SMS code sent, as a phone would receive it (the demo).")},
        {QStringLiteral("push-key"), QStringLiteral("The push AES key, 32 characters."), QStringLiteral("KEY")},
        {QStringLiteral("token-idle-minutes"),
         QStringLiteral("A login token unused this long expires (default 120; 0: never)."), QStringLiteral("N")},
        {QStringLiteral("time-of-day"),
         QStringLiteral("Start the clock at this time of today, UTC+8 (tests; default: the real time)."), QStringLiteral("HH:MM")},
    });
    // Ends the process itself for --help or an unknown option, so the code below sees only options
    // declared above.
    args.process(app);

    sandbox::Sandbox::Options options;
    options.certsDir = args.value(QStringLiteral("certs"));
    options.seedDir = args.value(QStringLiteral("seed"));
    options.dbPath = args.value(QStringLiteral("db"));
    options.plainHttp = args.isSet(QStringLiteral("plain-http"));
    options.printSmsCodes = args.isSet(QStringLiteral("print-sms"));
    options.pushAesKey = args.value(QStringLiteral("push-key")).toLatin1();
    // Assigned only when the option is given; otherwise the default held by Options stays. 0 is
    // accepted, and negative or non-numeric text ends with exit code 2.
    if (args.isSet(QStringLiteral("token-idle-minutes"))) {
        bool ok = false;
        options.tokenIdleMinutes = args.value(QStringLiteral("token-idle-minutes")).toInt(&ok);
        if (!ok || options.tokenIdleMinutes < 0) {
            std::fprintf(stderr, "sandbox: --token-idle-minutes takes a number of minutes\n");
            return 2;
        }
    }
    // Without the option timeOfDay keeps its initial value. A time such as 25:00 parses to an
    // invalid QTime and is refused.
    if (args.isSet(QStringLiteral("time-of-day"))) {
        options.timeOfDay = QTime::fromString(args.value(QStringLiteral("time-of-day")), QStringLiteral("HH:mm"));
        if (!options.timeOfDay.isValid()) {
            std::fprintf(stderr, "sandbox: --time-of-day takes a time as HH:MM\n");
            return 2;
        }
    }
    // Has to run before the paths are made absolute: QDir takes an empty path as the current
    // directory, so a missing option would no longer look empty.
    if (options.certsDir.isEmpty() || options.seedDir.isEmpty()) {
        std::fprintf(stderr, "sandbox: --certs and --seed are required\n");
        return 2;
    }
    // toLatin1 gives one byte per character, so 32 characters make a 256-bit AES key. No key at
    // all is accepted here.
    if (!options.pushAesKey.isEmpty() && options.pushAesKey.size() != 32) {
        std::fprintf(stderr, "sandbox: --push-key must be 32 characters\n");
        return 2;
    }
    // The first bad port ends the chain, so just one message is printed.
    if (!readPort(args, QStringLiteral("https-port"), &options.httpsPort)
        || !readPort(args, QStringLiteral("control-port"), &options.controlPort)
        || !readPort(args, QStringLiteral("push-port"), &options.pushPort))
        return 2;
    options.certsDir = QDir(options.certsDir).absolutePath();
    options.seedDir = QDir(options.seedDir).absolutePath();

    sandbox::SignalWatcher watcher;
    // A stop request ends the event loop rather than the process, so main still reaches
    // server.stop().
    QObject::connect(&watcher, &sandbox::SignalWatcher::stopRequested, &app, &QCoreApplication::quit);

    sandbox::Sandbox server(options);
    QString error;
    // Exit code 1 means the start failed; 2 is kept for a bad command line.
    if (!server.start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(error));
        return 1;
    }

    // The ports are read back from the started server because an option of 0 leaves the choice
    // open until then.
    const QByteArray ready = kit::json::serialize(QVariantMap{
        {QStringLiteral("https"), int(server.httpsPort())},
        {QStringLiteral("control"), int(server.controlPort())},
        {QStringLiteral("push"), int(server.pushPort())},
    });
    std::fprintf(stdout, "%s\n", ready.constData());
    // Stdout is usually block-buffered when piped, so without the flush a waiting parent process
    // might not see the line while exec() runs.
    std::fflush(stdout);

    const int status = app.exec();
    // Runs once the loop has ended, while app and watcher still exist.
    server.stop();
    return status;
}
