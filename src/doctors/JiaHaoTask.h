#pragma once
// The address of the extra-slot application web page: the reply's top-level
// "url" when code and flag read 0 (it may be absent), else no data. Posts on
// the second client and keeps no operation: a new start cancels nothing.

#include "net/TaskBase.h"

class JiaHaoTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/my/jiahao/plusentry.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
