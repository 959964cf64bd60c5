#pragma once
// An error handed to the push client's listeners with a disconnect.

#include <QString>

struct NBError {
    // The socket's connect time-out; the reconnect module treats it apart.
    static constexpr int kConnectTimeout = 3;
    // The stream closed the connection because the peer sent a frame whose
    // lengths cannot be right.
    static constexpr int kBadFrame = 1001;

    int code = 0;
    QString description;
};
