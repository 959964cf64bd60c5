/*
 * Builds a table with one section per entry of ReportSubType::all() and a last section for the
 * feedback link. The section index alone picks the kind, so numberOfSections, cellForRow and
 * didSelectRow must agree on it. viewWillAppear takes the query's patient and card from the page
 * parameters, didSelectRow passes the card and contact on, and resetForNewVisit empties them
 * between visits.
 */
#include "ReportTypeViewController.h"

#include "ReportRecords.h"

#include "ui/ContactSelectionCell.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"

namespace records {

ReportTypeViewController::ReportTypeViewController() = default;

ReportTypeViewController::~ReportTypeViewController() = default;

void ReportTypeViewController::initSubviews() {
    ReportContactSeletedViewController::initSubviews();
    // The factory adds the button and its action once for each cell it creates, so cellForRow can
    // return a dequeued link cell untouched. Adding them in cellForRow would stack another button
    // on a reused cell.
    tableView()->registerCell(linkIdentifier(), [this] {
        auto* cell = new ui::ContactSelectionCell(kit::TableViewCell::Style::Default, linkIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->setSelectedBackgroundView(nullptr);
        cell->setBackgroundColor(Qt::transparent);
        cell->setBorderWidth(0);
        auto* link = new kit::Button(QRectF(0, 5, tableView()->frame().width(), 40));
        QFont font = kit::systemFont(15);
        font.setUnderline(true);
        link->setTitle(linkText());
        link->setTitleFont(font);
        link->setTitleColor(ui::theme::accent());
        link->setContentHorizontalAlignment(Qt::AlignRight);
        link->addAction(kit::ControlEvent::TouchUpInside, [this] { gotoPage(QStringLiteral("S30010")); });
        cell->contentView()->addSubview(link);
        return cell;
    });
}

void ReportTypeViewController::viewWillAppear(bool animated) {
    ReportContactSeletedViewController::viewWillAppear(animated);
    const QVariantMap& params = parameters();
    // A value is replaced only when its key is present, so coming back without parameters keeps
    // the patient and card already held.
    if (params.contains(QStringLiteral("contactId"))) m_contactId = params.value(QStringLiteral("contactId"));
    if (params.contains(QStringLiteral("cardNo")))
        m_cardNo = kit::stringValue(params.value(QStringLiteral("cardNo")));
    if (params.contains(QStringLiteral("contact"))) m_contact = params.value(QStringLiteral("contact"));
}

// The patient and card of a query belong to the visit that brought them: a
// later opening for another patient never hands on the earlier card number.
void ReportTypeViewController::resetForNewVisit() {
    m_contactId.clear();
    m_cardNo.clear();
    m_contact.clear();
}

// With four kinds this gives 5: sections 0 to 3 are the kinds and section 4 is the link.
int ReportTypeViewController::numberOfSections(kit::TableView*) { return int(ReportSubType::all().size()) + 1; }

kit::TableViewCell* ReportTypeViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.section >= ReportSubType::all().size()) return table->dequeueReusableCell(linkIdentifier());
    auto* cell = static_cast<ui::ContactSelectionCell*>(table->dequeueReusableCell(cellIdentifier()));
    cell->setNameText(ReportSubType::all().at(ip.section).title);
    cell->setContactVerified(true);
    return cell;
}

void ReportTypeViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // A tap on the link's row ends here, since the button inside it opens the page itself.
    if (ip.section < 0 || ip.section >= ReportSubType::all().size()) return;
    QVariantMap params{{QStringLiteral("cardNo"), m_cardNo}};
    const QString subType = ReportSubType::all().at(ip.section).value;
    // A kind with an empty value is sent without the reportSubType key, whereas cardNo is sent
    // even when empty.
    if (!subType.isEmpty()) params.insert(QStringLiteral("reportSubType"), subType);
    // The chooser's patient goes on with the query (the card check leaves
    // its patient in the booking selection instead).
    if (m_contact.isValid()) params.insert(QStringLiteral("contact"), m_contact);
    gotoPage(QStringLiteral("S10024"), params);
}

} // namespace records
