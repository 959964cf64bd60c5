#pragma once
// Why a TCP connection ended. Codes 1 to 8 keep the meanings push code
// expects of an asynchronous socket; 3 is the connect time-out.

#include <QString>

namespace kit {

struct TcpSocketError {
    enum Code : int {
        BadConfig = 1,
        BadParam = 2,
        ConnectTimeout = 3,
        ReadTimeout = 4,
        WriteTimeout = 5,
        ReadMaxedOut = 6,
        Closed = 7,            // the peer closed the connection
        Other = 8,             // any other network error
        Refused = 9,           // nothing listens at the address
        HostNotFound = 10,
    };

    int code = Other;
    QString message;
};

} // namespace kit
