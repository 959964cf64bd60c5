/*
 * Shows the symptoms of one body part as a table under a heading. viewDidLoad() builds the label
 * and the table; viewWillAppear() then starts the request when the page was pushed, and the reply
 * fills m_symptomAry, which the row count, the cells and the selection all read. The list must
 * therefore change together with a reload of the table.
 */
#include "BodyPartViewController.h"

#include "BodyPart.h"
#include "SymptomTask.h"
#include "TriagePages.h"
#include "TriageValues.h"

#include "net/DataTools.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/ui/Label.h"

namespace triage {

BodyPartViewController::BodyPartViewController() = default;

BodyPartViewController::~BodyPartViewController() = default;

void BodyPartViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("智能分诊"));
    view()->setBackgroundColor(pages::pageColor());
    const double width = view()->frame().width();
    const double height = kit::Device::screenBounds().height();

    m_lblTitle = new kit::Label(QRectF(0, 64, 320, 30), view());
    m_lblTitle->setBackgroundColor(pages::headingColor());
    m_lblTitle->setTextAlignment(Qt::AlignCenter);
    m_lblTitle->show();

    // On a 320 x 568 view the table is 300 x 399 and ends at 513, 55 points above the bottom.
    m_tableView = pages::makeNameTable(QRectF(10, 114, width - 20, height - 169), view(), this, this);
    m_tableView->show();
}

void BodyPartViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Coming back from the questionnaire keeps the list.
    if (isPush()) loadSymptoms();
}

void BodyPartViewController::resetForNewVisit() {
    // Another body part's symptoms never show under this one's heading, also
    // when its own list fails to load.
    m_symptomAry.clear();
    // The list is emptied first, so the reload finds no rows. Both pointers are null until
    // viewDidLoad() has run, hence the checks.
    if (m_tableView) m_tableView->reloadData();
    if (m_lblTitle) m_lblTitle->setText(QString());
}

void BodyPartViewController::loadSymptoms() {
    const auto part = kit::unwrap<BodyPart>(parameters().value(QStringLiteral("bodyPart")));
    // Leaves before the progress display is shown, since without a request no reply would dismiss
    // it.
    if (!part) return;
    m_lblTitle->setText(kit::stringValue(part->name));
    // Made once and kept as a member, so the task outlives this call and serves later loads.
    if (!m_symptomTask) m_symptomTask = std::make_unique<SymptomTask>();
    ui::MixProgressHUD::show(QString());
    m_symptomTask->startTaskWithParams(
        {{QStringLiteral("partId"), part->ID}, {QStringLiteral("gender"), parameters().value(selectedSexKey())}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            // Comes before the branches, so success and failure both take the progress display
            // down.
            ui::MixProgressHUD::dismiss();
            if (net::TaskBase::codeAndFlagZero(result) && kit::isList(data)) {
                m_symptomAry = net::DataTools::models<Symptom>(data);
                m_tableView->reloadData();
                return;
            }
            // Also a success without a list: its message, or the fixed text.
            const QString message = pages::failureMessage(result);
            // The text is worked out now and captured by value, so the delayed call needs nothing
            // from the result.
            if (!message.isEmpty()) kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
        }));
}

kit::TableViewCell* BodyPartViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = table->dequeueReusableCell(pages::nameCellIdentifier());
    // value() gives a null pointer for a row outside the list; the text is set even then, because
    // a reused cell still carries its former one.
    const SymptomPtr symptom = m_symptomAry.value(ip.row);
    cell->textLabel()->setText(symptom ? kit::stringValue(symptom->name) : QString());
    return cell;
}

void BodyPartViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // at() requires a valid index, so a row outside the list opens nothing.
    if (ip.row < 0 || ip.row >= m_symptomAry.size()) return;
    gotoPage(QStringLiteral("S10009"), {{QStringLiteral("symptom"), kit::wrap(m_symptomAry.at(ip.row))}});
}

} // namespace triage
