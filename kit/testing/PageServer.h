#pragma once
// Serves fixed web pages over plain HTTP on loopback, for web-view tests:
// a path in `pages` answers its markup, any other path 404.

#include "TestHttpsServer.h"

#include <QHash>

namespace kit::test {

class PageServer : public TestHttpsServer {
public:
    PageServer();
    QHash<QString, QByteArray> pages;
    // The page's address through a given host name for loopback, so tests
    // can tell hosts apart ("127.0.0.1" and "localhost").
    QUrl urlOnHost(const QString& host, const QString& path) const;
};

} // namespace kit::test
