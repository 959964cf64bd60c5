/*
 * Lists the account's patients in a table and sends a tapped one on to the next page.
 * viewWillAppear chooses between a new request and a redraw of the kept list; a good reply goes
 * through reloadData, which fills m_contacts or skips the list altogether. A tap passes from
 * didSelectRow to applyTapRule, which picks the SMS step, a refusal or the target page. The
 * choosers defined at the end add no behaviour of their own: they differ by the m_kind values read
 * at those decisions.
 */
#include "ContactChooserViewController.h"

#include "RecordPages.h"

#include "net/VerifyCodeTask.h"
#include "patients/PatientTasks.h"
#include "ui/ContactSelectionCell.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/View.h"

namespace records {

ContactChooserViewController::ContactChooserViewController(Kind kind) : m_kind(std::move(kind)) {}

// Defined here because the header only forward-declares the two task classes, and their unique_ptr
// members need the complete types to be destroyed.
ContactChooserViewController::~ContactChooserViewController() = default;

void ContactChooserViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    initSubviews();
}

void ContactChooserViewController::initSubviews() {
    setTitle(m_kind.title);
    view()->setBackgroundColor(pageBackground());
    const double y = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    // The table starts below the top bar and keeps 10 free at the left, right and bottom: a view
    // 320 wide gives a table 300 wide.
    m_tableView = new kit::TableView(QRectF(10, y, size.width() - 20, size.height() - (y + 10)),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setBackgroundColor(pageBackground());
    m_tableView->setRowHeight(46);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // cellForRow casts the dequeued cell without a check, so this factory must keep building a
    // ContactSelectionCell under the same identifier.
    m_tableView->registerCell(cellIdentifier(), [] {
        auto* cell = new ui::ContactSelectionCell(kit::TableViewCell::Style::Default, cellIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    });
}

void ContactChooserViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Patients are requested when isPush() holds or the caller passed needReload; otherwise the
    // list already held is drawn again without a request.
    if (isPush() || kit::boolValue(parameters().value(QStringLiteral("needReload")))) {
        loadContacts();
        return;
    }
    m_tableView->reloadData();
}

// The list of the last visit may be another account's: a new visit shows
// nothing until its own list has come.
void ContactChooserViewController::resetForNewVisit() {
    m_contacts.clear();
    // A reset can come before viewDidLoad has made the table; then clearing the list is enough.
    if (m_tableView) m_tableView->reloadData();
}

void ContactChooserViewController::loadContacts() {
    ui::MixProgressHUD::show(QString());
    if (!m_queryContactsTask) m_queryContactsTask = std::make_unique<patients::QueryContactsTask>();
    m_queryContactsTask->startTaskWithParams(
        {}, forSession([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // Both the code and the flag must be zero for success. The rows are replaced only when
            // contactsOf reports the data as readable, so unreadable data is not shown as an
            // account without patients.
            if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0) {
                bool ok = false;
                const patients::ContactList contacts = patients::contactsOf(data, &ok);
                if (ok) reloadData(contacts);
                return;
            }
            if (const QString message = messageOf(result); !message.isEmpty()) ui::MixProgressHUD::showError(message);
        }));
}

void ContactChooserViewController::reloadData(const QList<session::ContactPtr>& contacts) {
    // The shortcut needs exactly one patient, with verified other than 2. One patient with
    // verified 1 goes on to S10024; the same patient with verified 2 is listed, so that a tap can
    // start the SMS step.
    if (m_kind.onePatientShortcut && contacts.size() == 1 && contacts.first()->verified != 2) {
        // One patient who needs no SMS step: straight to the report list,
        // which goes back to the home page.
        m_contacts.clear();
        // The table reads its section count from m_contacts, so it is reloaded right after each
        // change to the list.
        m_tableView->reloadData();
        gotoPage(QStringLiteral("S10024"), {{QStringLiteral("contact"), kit::wrap(contacts.first())}},
                 QStringLiteral("S10000"));
        return;
    }
    m_contacts = contacts;
    m_tableView->reloadData();
}

// Each patient is a section with a single row, which lets the section header serve as the gap
// between cards. The index into m_contacts is therefore ip.section, not the row.
int ContactChooserViewController::numberOfSections(kit::TableView*) { return int(m_contacts.size()); }

kit::TableViewCell* ContactChooserViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<ui::ContactSelectionCell*>(table->dequeueReusableCell(cellIdentifier()));
    // value() yields a null contact for an index outside the list, which the next lines turn into
    // a blank name.
    const session::ContactPtr contact = m_contacts.value(ip.section);
    cell->setNameText(contact ? kit::stringValue(contact->name) : QString());
    // Kinds that do not mark patients pass true for everyone. In a marking kind only verified 1
    // counts, so 0 and 2 both show as unverified.
    cell->setContactVerified(!m_kind.marksUnverified || (contact && contact->verified == 1));
    return cell;
}

QWidget* ContactChooserViewController::viewForHeader(kit::TableView* table, int) {
    return makeGap(table->backgroundColor());
}

void ContactChooserViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (ip.section < 0 || ip.section >= m_contacts.size()) return;
    applyTapRule(m_contacts.at(ip.section));
}

// The order matters: verified 2 goes to the SMS step before the ID-card number is looked at. After
// that every kind requires a mobile number, and some an ID-card number too. A patient with
// verified 1, a mobile but no card number is refused by S40005, yet opens S300114 from S10053.
void ContactChooserViewController::applyTapRule(const session::ContactPtr& contact) {
    if (contact->verified == 2) {
        verifyContantInfo(contact);
        return;
    }
    if ((m_kind.needsIdCard && util::StrUtils::isEmpty(contact->cardNO)) || util::StrUtils::isEmpty(contact->mobile)) {
        ui::MixProgressHUD::showError(invalidPatientText());
        return;
    }
    gotoPage(m_kind.targetPage, {{QStringLiteral("contact"), kit::wrap(contact)}});
}

void ContactChooserViewController::verifyContantInfo(const session::ContactPtr& contact) {
    if (!contact || util::StrUtils::isEmpty(contact->mobile)) return;
    ui::MixProgressHUD::show(QStringLiteral("正在发送手机验证码..."));
    if (!m_verifyCodeTask) m_verifyCodeTask = std::make_unique<net::VerifyCodeTask>();
    // The callback holds its own copy of the contact pointer, because m_contacts may be cleared or
    // replaced before the reply arrives.
    m_verifyCodeTask->verifyCodeTaskWithParams(
        {{QStringLiteral("mobile"), contact->mobile}},
        busyUntilReply(m_tableView, [this, contact](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0) {
                // S10045 confirms the patient's number and then opens the
                // page this chooser leads to, with the patient.
                gotoPage(smsPage(),
                         {{QStringLiteral("contact"), kit::wrap(contact)},
                          {QStringLiteral("verifyType"), 1},
                          {QStringLiteral("nextPageId"), m_kind.targetPage}},
                         m_kind.pageId);
                return;
            }
            // The reply's own text comes first, then the general text; a cancelled request without
            // a text shows nothing.
            if (const QString message = messageOf(result); !message.isEmpty())
                showErrorLater(message);
            else if (!isCancelled(result))
                showErrorLater(QStringLiteral("手机验证码获取失败"));
        }));
}

// The values fill Kind by position: page id, title, target page, needsIdCard, marksUnverified,
// onePatientShortcut. The three flags would swap meaning unnoticed if the fields were reordered.
// Being static, it can be called in the constructor's initialiser, before the base exists.
ContactChooserViewController::Kind ReportContactSeletedViewController::reportKind() {
    return {QStringLiteral("S10053"), QStringLiteral("取报告单"), QStringLiteral("S300114"), false, false, true};
}

ReportContactSeletedViewController::ReportContactSeletedViewController() : ContactChooserViewController(reportKind()) {}

// The mark does not block a tap: a patient with verified 0 is marked, but still opens S10050 when
// card number and mobile are present.
PrescriptionContactSelectedViewController::PrescriptionContactSelectedViewController()
    : ContactChooserViewController(
          {QStringLiteral("S10052"), QStringLiteral("查处方单"), QStringLiteral("S10050"), true, true, false}) {}

// Without the shortcut flag a lone patient is still listed and has to be tapped.
NewWaitInfoContactSeletedViewController::NewWaitInfoContactSeletedViewController()
    : ContactChooserViewController(
          {QStringLiteral("S40005"), QStringLiteral("排队候诊"), QStringLiteral("S40004"), true, false, false}) {}

} // namespace records
