#pragma once
// The report-type screen (S300114): the four kinds of report, each opening
// the report list (S10024) with the card number of the query and the kind,
// and the link "查不到报告单？" to the feedback page. It keeps the report
// chooser's look and replaces the patients with these rows.

#include "ContactChooserViewController.h"

#include "kit/ui/Button.h"

namespace records {

class ReportTypeViewController : public ReportContactSeletedViewController {
    Q_OBJECT
public:
    static QString linkIdentifier() { return QStringLiteral("reportLinkCell"); }
    static QString linkText() { return QStringLiteral("查不到报告单？"); }

    ReportTypeViewController();
    ~ReportTypeViewController() override;

    void viewWillAppear(bool animated) override;

    int numberOfSections(kit::TableView*) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    QVariant contactId() const { return m_contactId; }
    QString cardNo() const { return m_cardNo; }

protected:
    void initSubviews() override;
    void loadContacts() override {}
    void resetForNewVisit() override;

private:
    QVariant m_contactId;
    QString m_cardNo;
    QVariant m_contact;
};

} // namespace records
