/*
 * Gives the scripted back-end its default answer and address: a plain StubReply serves each
 * request until a test replaces the handler, and install() stores the current port in the app's
 * settings.
 */
#include "BackendStub.h"

#include "TestKeys.h"

#include "kit/foundation/Bundle.h"

namespace coretest {

StubReply json(const QByteArray& body, int status) {
    StubReply r;
    r.body = body;
    r.status = status;
    return r;
}

BackendStub::BackendStub() {
    handler = [](const StubRequest&) { return StubReply{}; };
}

QUrl BackendStub::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port()));
}

void BackendStub::install() const {
    kit::Settings::set("baseURL", baseUrl().toString());
    kit::Settings::set("extraCAFile", certPath("ca.pem"));
    installBackendKey();
}

} // namespace coretest
