/*
 * Shows the patient list and acts on a tap according to the mode: managing opens a patient's page,
 * picking stores the choice and goes back. The list comes from the page parameters or, failing
 * that, from loadContacts; both ways end in reloadData, which also sets the count text, the add
 * button and the empty-list view. reloadData then depends on one further reply per patient for the
 * visit card number. m_generation ties those replies to the list they were asked for, so whatever
 * replaces or clears m_contacts must raise it too.
 */
#include "ContactsViewController.h"

#include "ContactCell.h"
#include "PatientPages.h"

#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"
#include "util/StrUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

ContactsViewController::ContactsViewController() = default;

ContactsViewController::~ContactsViewController() = default;

void ContactsViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    // The mode is the one this screen was first opened with.
    m_selectMode = kit::boolValue(parameters().value(QStringLiteral("selectMode")));
    setTitle(QStringLiteral("常用就诊人"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const QSizeF size = view()->frame().size();
    constexpr double top = ui::theme::kTopBarHeight;
    m_headerLabel = new kit::Label(QRectF(0, top, size.width(), 34), view());
    m_headerLabel->setFont(ui::theme::bodyFont());
    m_headerLabel->setTextColor(ui::theme::countText());
    m_headerLabel->setTextAlignment(Qt::AlignCenter);
    m_tableView = new kit::TableView(QRectF(0, top + 34, size.width(), size.height() - top - 34), kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(ui::theme::cardPageBackground());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // cellForRow casts whatever it dequeues under this identifier to ContactCell, so the factory
    // must go on building that type.
    m_tableView->registerCell(ContactCell::identifier(), [] { return new ContactCell; });
}

void ContactsViewController::resetForNewVisit() {
    // The last visit's patients (perhaps of an account signed out since)
    // never show while this visit's list loads.
    ++m_generation;
    m_contacts.clear();
    // The label and the table exist only from viewDidLoad on, so both are tested before use.
    if (m_headerLabel) m_headerLabel->setText(QString());
    if (m_tableView) m_tableView->reloadData();
}

void ContactsViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariant given = parameters().value(QStringLiteral("contacts"));
    bool ok = false;
    // ok separates "no list given" from "a list with nobody in it": an empty list that was given
    // is shown as it is, without asking the server.
    const patients::ContactList contacts = patients::contactsOf(given, &ok);
    if (ok) {
        reloadData(contacts);
    } else if (backedOutOfSignIn()) {
        // Backed out of the sign-in page the refused load opened: an empty
        // list, and back leads on; a push or a sign-in asks again.
        ++m_generation;
        m_contacts.clear();
        if (m_headerLabel) m_headerLabel->setText(QString());
        if (m_tableView) m_tableView->reloadData();
    } else {
        loadContacts();
    }
}

void ContactsViewController::loadContacts() {
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    if (!m_listTask) m_listTask = std::make_unique<patients::QueryContactsTask>();
    m_listTask->startTaskWithParams({}, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (patients::codeAndFlagZero(result)) {
            bool ok = false;
            const patients::ContactList contacts = patients::contactsOf(data, &ok);
            if (ok) reloadData(contacts);
            return;
        }
        // Hands the refusal to the base page before any message shows; viewWillAppear later asks
        // backedOutOfSignIn whether to load again.
        noteRefusedLoad(result);
        // A cancelled request, or a refusal without a text, ends quietly.
        if (result && !result->message().isEmpty() && !patients::isCancelled(result))
            ui::MixProgressHUD::showError(result->message());
    }));
}

void ContactsViewController::reloadData(const patients::ContactList& contacts) {
    m_contacts = contacts;
    // The number is fixed before the requests go out, and each reply handler carries a copy to
    // compare with the member.
    const int generation = ++m_generation;
    if (!m_cardTask) m_cardTask = std::make_unique<patients::GetLastHealthCardNoTask>();
    for (int i = 0; i < m_contacts.size(); ++i) {
        // The handler holds this shared pointer, so the patient outlives the request even if the
        // list is replaced meanwhile.
        const session::ContactPtr contact = m_contacts[i];
        m_cardTask->startTaskWithParams(
            {{QStringLiteral("patientId"), contact->ID}},
            visit().guard([this, generation, contact, i](const net::ResultPtr&, const QVariant& data) {
                // A reply for a list shown before this one changes nothing.
                if (generation != m_generation || !kit::isText(data)) return;
                contact->healthCard = data;
                // Position i must still hold the same patient object, not merely exist, before its
                // card is redrawn. Each patient is a section of its own, so the path is section i,
                // row 0.
                if (i < m_contacts.size() && m_contacts[i] == contact && m_tableView)
                    m_tableView->reloadRows({kit::IndexPath{i, 0}});
            }));
    }
    const int count = int(m_contacts.size());
    // At the limit the add button goes away. The 6 in the text is written out, so it has to change
    // together with kMaxContacts.
    if (count >= kMaxContacts) {
        setRightBarButton(nullptr);
        // Forgetting the button makes addButton build a new one when the count drops below the
        // limit again.
        m_btnAddContact = nullptr;
        m_headerLabel->setText(QStringLiteral("已添加6位就诊人，无法继续添加"));
    } else {
        setRightBarButton(addButton());
        // With 4 patients this reads 4 added and 6 - 4 = 2 more possible.
        m_headerLabel->setText(
            QStringLiteral("已添加%1位就诊人，还能添加%2位就诊人").arg(count).arg(kMaxContacts - count));
    }
    m_tableView->reloadData();
    showEmptyView(m_contacts.isEmpty());
}

kit::Button* ContactsViewController::addButton() {
    // One button serves all reloads below the limit, so its action is attached once and a tap
    // opens one page.
    if (!m_btnAddContact) {
        m_btnAddContact = patients::makeBarButton(QStringLiteral("添加"));
        m_btnAddContact->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClicked(); });
    }
    return m_btnAddContact;
}

void ContactsViewController::showEmptyView(bool show) {
    // The tag is the only record of the empty-list view; no member points to it.
    QWidget* existing = view()->viewWithTag(kEmptyViewTag);
    if (!show) {
        // deleteLater waits for the event loop, so the view is hidden as well to uncover the table
        // at once.
        if (existing) existing->deleteLater();
        if (existing) existing->hide();
        return;
    }
    if (existing) return;
    const QSizeF size = view()->frame().size();
    // Created after the table, it lies over it as a later sibling; the count text above stays
    // visible.
    auto* empty = new kit::View(QRectF(0, ui::theme::kTopBarHeight + 34, size.width(), size.height() - ui::theme::kTopBarHeight - 34), view());
    empty->setTag(kEmptyViewTag);
    empty->setBackgroundColor(ui::theme::cardPageBackground());
    auto* text = new kit::Label(QRectF(0, 120, size.width(), 24), empty);
    text->setText(QStringLiteral("还没有就诊人，请点击右上角添加"));
    text->setTextAlignment(Qt::AlignCenter);
    text->setTextColor(ui::theme::captionText());
    // A Qt child widget added to a parent that is already on screen stays hidden until it is
    // shown.
    empty->show();
}

void ContactsViewController::rightBtnClicked() {
    // The limit is tested here as well because rightBtnClicked is public and can be called without
    // the button.
    if (m_contacts.size() >= kMaxContacts) {
        ui::MixProgressHUD::showError(limitText(), 0.3);
        return;
    }
    if (m_selectMode) {
        gotoPage(QStringLiteral("S30014"));
        return;
    }
    // The managing mode passes the current patients along; the picking mode above opens its page
    // without them.
    gotoPage(QStringLiteral("S30006"), {{QStringLiteral("contactList"), patients::wrapContacts(m_contacts)}});
}

kit::TableViewCell* ContactsViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<ContactCell*>(table->dequeueReusableCell(ContactCell::identifier()));
    // The section, not the row, is the index into m_contacts, since numberOfRows gives each
    // section a single row.
    if (ip.section < m_contacts.size()) cell->setContact(*m_contacts[ip.section]);
    return cell;
}

QWidget* ContactsViewController::viewForHeader(kit::TableView*, int) {
    auto* spacer = new kit::View(QRectF(0, 0, 320, 10));
    spacer->setBackgroundColor(ui::theme::cardPageBackground());
    return spacer;
}

void ContactsViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Deselecting first starts the card's delayed return to its normal colours, whichever way the
    // tap goes on.
    table->deselectRow(ip, true);
    if (ip.section >= m_contacts.size()) return;
    const session::ContactPtr contact = m_contacts[ip.section];
    if (!m_selectMode) {
        // A patient without an ID-card number goes to S30027, any other to S30005.
        const QString page = util::StrUtils::isEmpty(contact->cardNO) ? QStringLiteral("S30027") : QStringLiteral("S30005");
        gotoPage(page, {{QStringLiteral("contact"), kit::wrap(contact)}, {QStringLiteral("needReload"), true}});
        return;
    }
    // Name, ID card and mobile must all be filled before a patient can be picked; otherwise the
    // earlier selection stays and the page remains open.
    if (util::StrUtils::isEmpty(contact->name) || util::StrUtils::isEmpty(contact->cardNO) ||
        util::StrUtils::isEmpty(contact->mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("联系人不合法"));
        return;
    }
    session::OrderInfoManager::shareManager()->selectedContact = contact;
    // The choice is made: the list takes no further taps until the return.
    kit::after(0.5, busyUntilReply(m_tableView, [this] { gotoBackPage(); }));
}

session::ContactPtr ContactsViewController::getSelf() const {
    session::ContactPtr self;
    // The loop runs to the end, so of several patients marked as self the last one is returned;
    // with none the result is null.
    for (const auto& contact : m_contacts)
        if (contact->relation == session::ContactRelationSelf) self = contact;
    return self;
}

bool ContactsViewController::completedSelfInfo() {
    // True as soon as one patient marked as self has both a name and an ID-card number; the mobile
    // is not asked for.
    for (const auto& contact : m_contacts)
        if (contact->relation == session::ContactRelationSelf && !util::StrUtils::isEmpty(contact->name) &&
            !util::StrUtils::isEmpty(contact->cardNO))
            return true;
    const QString profilePage = m_selectMode ? QStringLiteral("S10040") : QStringLiteral("S30008");
    ui::VTAlertView::showAlertWithTitle(
        QStringLiteral("提醒"), QStringLiteral("您需要完善个人信息才能添加就诊人，是否现在填写？"), QStringLiteral("取消"),
        QStringLiteral("确定"), nullptr, visit().guard([this, profilePage] {
            gotoPage(profilePage, {{QStringLiteral("needReload"), true}});
        }));
    // Returned at once, while the alert may still be open; the answer given there only decides
    // whether the profile page opens.
    return false;
}

void ContactsViewController::verifyContantInfo(const session::ContactPtr& contact) {
    // Without a patient or a mobile nothing is sent and nothing is shown.
    if (!contact || util::StrUtils::isEmpty(contact->mobile)) return;
    ui::MixProgressHUD::show(QStringLiteral("正在发送手机验证码..."));
    if (!m_codeTask) m_codeTask = std::make_unique<net::VerifyCodeTask>();
    // The target page is settled when the request starts and travels with the handler.
    const QString next = m_selectMode ? QStringLiteral("S10045") : QStringLiteral("S10038");
    m_codeTask->verifyCodeTaskWithParams(
        {{QStringLiteral("mobile"), contact->mobile}}, visit().guard([this, contact, next](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            // Only the flag decides here, unlike the list load, which goes through
            // codeAndFlagZero.
            if (result && result->flagValue() == 0) {
                gotoPage(next, {{QStringLiteral("contact"), kit::wrap(contact)}, {QStringLiteral("verifyType"), 1}});
                return;
            }
            // The server's text comes first. The general text fills in when there is none, except
            // after a cancelled request, which stays silent.
            if (result && !result->message().isEmpty())
                ui::MixProgressHUD::showError(result->message(), 0.3);
            else if (!patients::isCancelled(result))
                ui::MixProgressHUD::showError(QStringLiteral("手机验证码获取失败"), 0.3);
        }));
}
