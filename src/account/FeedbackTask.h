#pragma once
// Sends a feedback: {"content", "email", "mobile", "feedbackPic": [addresses]};
// the envelope and the raw reply.

#include "net/TaskBase.h"

class FeedbackTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/common/feedback/submit.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
