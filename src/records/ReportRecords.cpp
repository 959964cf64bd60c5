/*
 * Turns the maps of the back-end's replies into the records the report screens work with, and
 * holds the fixed tables of report kinds and result markers. Each initWithDict lets its base class
 * read the map first and then copies its own keys. The list-like records are built through a
 * static make(), which names the key holding the entries and the type to build from them. Nested
 * lists stay wrapped in a QVariant until an accessor unwraps them.
 */
#include "ReportRecords.h"

namespace records {

const QList<ReportSubType>& ReportSubType::all() {
    // Built once, on the first call, and shared by every later caller.
    static const QList<ReportSubType> kinds = {
        {QString(), QStringLiteral("检验报告")},
        {pathologyValue(), QStringLiteral("病理报告")},
        {ultrasoundValue(), QStringLiteral("B超报告")},
        {radiologyValue(), QStringLiteral("放射报告")},
    };
    return kinds;
}

std::optional<QString> ReportSubType::titleFor(const QString& value) {
    // A null and an empty QString compare equal, so a missing sub-type finds the lab entry, while
    // "report_b" gives "B超报告".
    for (const ReportSubType& kind : all())
        if (kind.value == value) return kind.title;
    return std::nullopt;
}

void ReportListItems::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "reportId", reportId);
    net::copyPresent(dict, "reportName", reportName);
    net::copyPresent(dict, "reportTime", reportTime);
    net::copyPresent(dict, "reportType", reportType);
    net::copyPresent(dict, "markRead", markRead);
}

std::shared_ptr<ReportList> ReportList::make(const QVariantMap& dict) {
    auto list = std::make_shared<ReportList>();
    // The entries are read from "items" as ReportListItems, the type entries() later asks for; the
    // two must stay in step.
    list->initWithDict(dict, net::modelFactory<ReportListItems>(), QStringLiteral("items"));
    net::copyPresent(dict, "userName", list->userName);
    return list;
}

void ReportPic::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant inner = dict.value(QStringLiteral("checkupReportPicItem"));
    // Fields are taken from one map only, never mixed: with the inner key present, a "reportName"
    // beside it is not read. A present value that is no map converts to an empty one, and the
    // fields keep their defaults.
    const QVariantMap source = net::isPresent(inner) ? inner.toMap() : dict;
    net::copyPresent(source, "fileItemPath", fileItemPath);
    net::copyPresent(source, "isStore", isStore);
    net::copyPresent(source, "reportTime", reportTime);
    net::copyPresent(source, "reportName", reportName);
}

QStringList ReportPic::addresses() const {
    // Splitting an empty text would give one empty address instead of none. "a.png,b.png" gives
    // two pages in that order.
    if (fileItemPath.isEmpty()) return {};
    return fileItemPath.split(QLatin1Char(','));
}

void Column::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "value", value);
    net::copyPresent(dict, "extStr", extStr);
}

void ReportTextItems::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "title", title);
    // modelList turns the raw rows into wrapped Columns as they are copied, which is the form
    // columnList() expects.
    net::copyPresent(dict, "columns", columns, net::modelList<Column>);
}

std::shared_ptr<Report> Report::make(const QVariantMap& dict) {
    auto report = std::make_shared<Report>();
    // The groups come from "titles" but are stored in the inherited items, where titles() finds
    // them.
    report->initWithDict(dict, net::modelFactory<ReportTextItems>(), QStringLiteral("titles"));
    net::copyPresent(dict, "userName", report->userName);
    net::copyPresent(dict, "sex", report->sex);
    net::copyPresent(dict, "age", report->age);
    net::copyPresent(dict, "doctorName", report->doctorName);
    net::copyPresent(dict, "samplingTime", report->samplingTime);
    net::copyPresent(dict, "diagnosis", report->diagnosis);
    net::copyPresent(dict, "fileItemPath", report->fileItemPath);
    return report;
}

void Card::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "reportId", reportId);
    net::copyPresent(dict, "reportName", reportName);
    net::copyPresent(dict, "reportTime", reportTime);
    net::copyPresent(dict, "userName", reportUserName);
    net::copyPresent(dict, "REPORT_PACKET_CARD_TYPE", reportType);
}

void Packet::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "userName", userName);
    net::copyPresent(dict, "rows", cards, net::modelList<Card>);
}

const QList<ReportResultMarker>& ReportResultMarker::all() {
    static const QList<ReportResultMarker> markers = {
        {QStringLiteral("arrows_1"), QStringLiteral("report_up.svg"), QStringLiteral("偏高")},
        {QStringLiteral("arrows_0"), QStringLiteral("report_down.svg"), QStringLiteral("偏低")},
        {QStringLiteral("key_1"), QStringLiteral("report_plus.svg"), QStringLiteral("阳性")},
        {QStringLiteral("key_0"), QStringLiteral("report_negative.svg"), QStringLiteral("阴性")},
    };
    return markers;
}

const ReportResultMarker* ReportResultMarker::find(const QString& token) {
    // Compares one whole token, so a row's "arrows_1,key_0" must be split at the comma first. The
    // pointer leads into the static table: it stays valid while the program runs and must not be
    // deleted.
    for (const ReportResultMarker& marker : all())
        if (marker.token == token) return &marker;
    return nullptr;
}

} // namespace records
