#pragma once
// The report requests, all on the main client. Each posts the caller's
// dictionary unchanged and hands on the envelope and, by its own rule, the
// data (only for a reply object):
//
//   CheckUpReportListTask  "/checkupreport/list.json"       code 0 → ReportList (flag not tested)
//   CardTask               "/report/list.json"              code 0 → ReportList (flag not tested)
//   ReportJianchaTask      "/checkupreport/picdetail.json"  code and flag 0 → ReportPic
//                          "/checkupreport/textdetail.json" code and flag 0 → Report
//   ReportTask             "/report/picdetail.json"         code and flag 0 → ReportPic
//                          "/report/textdetail.json"        code and flag 0 → Report
//
// None keeps its request: a new start never cancels an earlier one.

#include "net/TaskBase.h"

namespace records {

class CheckUpReportListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/checkupreport/list.json"); }
    void CheckUpReportListTaskWithParams(const QVariantMap& params, Completion completion);
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        CheckUpReportListTaskWithParams(params, std::move(completion));
    }
};

class CardTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/report/list.json"); }
    void cardTaskWithParams(const QVariantMap& params, Completion completion);
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        cardTaskWithParams(params, std::move(completion));
    }
};

class ReportJianchaTask : public net::TaskBase {
public:
    static QString picturePath() { return QStringLiteral("/checkupreport/picdetail.json"); }
    static QString textPath() { return QStringLiteral("/checkupreport/textdetail.json"); }
    void picTaskWithParms(const QVariantMap& params, Completion completion);
    void textTaskWithParams(const QVariantMap& params, Completion completion);
};

class ReportTask : public net::TaskBase {
public:
    static QString picturePath() { return QStringLiteral("/report/picdetail.json"); }
    static QString textPath() { return QStringLiteral("/report/textdetail.json"); }
    void reportPicTaskWithParms(const QVariantMap& params, Completion completion);
    void reportTaskWithParams(const QVariantMap& params, Completion completion);
};

} // namespace records
