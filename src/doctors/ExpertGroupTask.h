#pragma once
// The merged search: an ExpertGroupResult built from "assembleSearchRsVO"
// when code and flag read 0 and that value is a dictionary, else no data.
// Keeps no operation.

#include "net/TaskBase.h"

class ExpertGroupTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/common/mergesearch/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
