#pragma once
// The address of the web page listing the user's extra-slot applications
// (second client): the reply's "url" when code and flag are 0, else nothing.

#include "net/TaskBase.h"

class MYJiaohaoUrlTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/my/jiahao/getentry.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
