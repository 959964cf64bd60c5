#pragma once
// What an API handler answers: data keys beside the envelope ("code",
// "flag", "message", "errorInfo"), or a JSON value sent exactly as given.
// Code and flag go out as texts ("0") unless the handler sets them itself.
// A handler with long work (a picture's check) answers later(): the work
// runs off the thread that answers requests.

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace sandbox {

struct ApiReply {
    QVariant value;      // a map of data keys, or any JSON value when raw
    bool raw = false;
    // Set: `offThread` runs on a worker thread with what it was given (none
    // of the sandbox's state), and what it returns then runs on the sandbox's
    // thread and gives the reply.
    using Finish = std::function<ApiReply()>;
    std::function<Finish()> offThread;

    // Code "0", flag "0" and the data keys.
    static ApiReply ok(const QVariantMap& data = {});
    // Code other than 0 with the message (none when empty), flag "0".
    static ApiReply error(const QString& code, const QString& message = {});
    // Code "0" with a flag other than 0 and the message.
    static ApiReply flagged(const QString& flag, const QString& message = {});
    // Exactly this JSON value: array, text, number, null, or an object
    // without the envelope added.
    static ApiReply rawJson(const QVariant& value);
    static ApiReply later(std::function<Finish()> work);

    // The JSON value to send.
    QVariant body() const;
};

} // namespace sandbox
