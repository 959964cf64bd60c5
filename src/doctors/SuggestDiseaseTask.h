#pragma once
// Search suggestions: a list of wrapped Disease records from "items" when
// code and flag read 0. Keeps its operation: a new start cancels the one
// still running.

#include "net/TaskBase.h"

class SuggestDiseaseTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/common/searchsuggest/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
