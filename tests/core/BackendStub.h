#pragma once
// A scripted HTTPS back-end on loopback for the client tests: the kit's test
// server with the back-end's default answer ({"code":"0","flag":"0"}) and a
// way to point the app's settings at it. Requests are recorded with their
// headers and exact body; an answer can be held back until released.

#include "kit/testing/TestHttpsServer.h"

#include <QUrl>

namespace coretest {

using StubRequest = kit::test::ReceivedRequest;

struct StubReply : kit::test::CannedReply {
    StubReply() {
        contentType = "application/json;charset=UTF-8";
        body = R"({"code":"0","flag":"0"})";
    }
};

class BackendStub : public kit::test::TestHttpsServer {
public:
    BackendStub();

    QUrl baseUrl() const;
    // Points the app's settings at this stub (base address, CA, back-end key).
    void install() const;
};

// A reply with a JSON body.
StubReply json(const QByteArray& body, int status = 200);

} // namespace coretest
