#pragma once
// The records of the report screens: the kinds of report, a patient's report
// list and its entries, the pictures of one report, and the text of one
// report with its groups of result rows. A field is taken only when its key
// holds a value; otherwise it keeps its empty default.

#include "net/List.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace records {

// The four kinds of report, in the order the report-type screen lists them.
// Lab reports carry no "reportSubType"; the three check-up kinds share the
// check-up paths.
struct ReportSubType {
    QString value;   // empty for lab reports
    QString title;

    static const QList<ReportSubType>& all();
    // The title for a sub-type value (empty: lab); nullopt for an unknown value.
    static std::optional<QString> titleFor(const QString& value);
    static QString pathologyValue() { return QStringLiteral("report_pathology"); }
    static QString ultrasoundValue() { return QStringLiteral("report_b"); }
    static QString radiologyValue() { return QStringLiteral("report_radiate"); }
};

// One report of a patient's list.
class ReportListItems : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant reportId;      // as received; sent back unchanged
    QString reportName;
    QString reportTime;     // "yyyy-MM-dd HH:mm:ss"
    int reportType = 0;
    int markRead = 0;
};
using ReportListItemsPtr = std::shared_ptr<ReportListItems>;

// A patient's reports: the list reply with its entries under "items".
class ReportList : public net::List {
public:
    static std::shared_ptr<ReportList> make(const QVariantMap& dict);
    QList<ReportListItemsPtr> entries() const { return net::modelsOf<ReportListItems>(items); }

    QString userName;
};
using ReportListPtr = std::shared_ptr<ReportList>;

// The pictures of one report: read from "checkupReportPicItem" when that key
// holds a value, else from the reply itself.
class ReportPic : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;
    // The addresses of the pages, in order ("," between them, nothing else).
    QStringList addresses() const;

    QString fileItemPath;
    int isStore = 0;
    QString reportTime;
    QString reportName;
};
using ReportPicPtr = std::shared_ptr<ReportPic>;

// One result row of a text report: the item, its value and its markers
// (tokens of the result markers, "," between them).
class Column : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant name;
    QVariant value;
    QVariant extStr;
};
using ColumnPtr = std::shared_ptr<Column>;

// One titled group of result rows.
class ReportTextItems : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;
    QList<ColumnPtr> columnList() const { return net::modelsOf<Column>(columns); }

    QVariant title;
    QVariant columns;   // wrapped Columns; invalid when the reply held no list
};
using ReportTextItemsPtr = std::shared_ptr<ReportTextItems>;

// The text of one report: the patient's data and the groups under "titles".
class Report : public net::List {
public:
    static std::shared_ptr<Report> make(const QVariantMap& dict);
    QList<ReportTextItemsPtr> titles() const { return net::modelsOf<ReportTextItems>(items); }

    QVariant userName;
    QVariant sex;
    QVariant age;
    QVariant doctorName;
    QVariant samplingTime;
    QVariant diagnosis;
    QVariant fileItemPath;
};
using ReportPtr = std::shared_ptr<Report>;

// Report packets (a patient's reports in one record); no request fills them.
class Card : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant reportId;
    QVariant reportName;
    QVariant reportTime;
    QVariant reportUserName;   // "userName"
    int reportType = 0;        // "REPORT_PACKET_CARD_TYPE"
};

class Packet : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;
    QList<std::shared_ptr<Card>> cardList() const { return net::modelsOf<Card>(cards); }

    QVariant userName;
    QVariant cards;   // wrapped Cards from "rows"; invalid when none
};

// A titled group made by hand; it takes no key from a reply.
class Title : public net::ModelBase {
public:
    QString itemName;
    QVariantList columns;
};

// The marker tokens of a result row, their pictures and their legend texts,
// in the legend's order.
struct ReportResultMarker {
    QString token;
    QString image;
    QString legend;

    static const QList<ReportResultMarker>& all();
    static const ReportResultMarker* find(const QString& token);
    static QString normalLegend() { return QStringLiteral("无状态为正常"); }
};

} // namespace records
