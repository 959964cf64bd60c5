/*
 * Shows one patient's details in a fixed table of six rows and lets the user edit some of them on
 * other pages, make the patient the default or delete the patient. Two objects hold the data:
 * m_contact says whom the page is about and supplies the id for requests, while m_targetContact
 * feeds the rows and is handed to the edit pages. Each appearance starts with an empty
 * m_targetContact and loads the record, then the latest card number. A generation counter, raised
 * at each appearance, keeps late replies to these loads out of the rows.
 */
#include "ContDetailViewController.h"

#include "PatientPages.h"

#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace {

// The cell, its registration and the dequeue call must use the same id.
const QString kCellId = QStringLiteral("ConDetailCell");

// Caption on the left, the value in a field that is never edited here.
class ConDetailCell : public kit::TableViewCell {
public:
    ConDetailCell() : kit::TableViewCell(Style::Default, kCellId) {
        setSelectionStyle(SelectionStyle::None);
        const QFont font = ui::theme::bodyFont();
        nameLabel = new kit::Label(QRectF(15, 0, 80, 44), contentView());
        nameLabel->setFont(font);
        modifyTextField = new kit::TextField(QRectF(95, 0, 190, 44), contentView());
        modifyTextField->setFont(font);
        modifyTextField->setEnabled(false);
    }
    kit::Label* nameLabel;
    kit::TextField* modifyTextField;
};

// The fixed part of a row; the value itself comes from valueText.
struct RowLook {
    const char* caption;
    const char* placeholder;
    bool disclosure;
};

// The position in this table is the row number, and valueText and didSelectRow count the same way,
// so a row moved here must be moved there too. The four rows with a disclosure arrow, 2 to 5, are
// those that didSelectRow answers.
const RowLook kRows[6] = {
    {"姓  名:", "请填写真实姓名", false},    {"身份证:", "请填写真实身份证号码", false},
    {"性  别:", "", true},                   {"手机号:", "请填写真实手机号", true},
    {"年龄:", "", true},                     {"就诊卡号:", "", true},
};

} // namespace

ContDetailViewController::ContDetailViewController() = default;

ContDetailViewController::~ContDetailViewController() = default;

void ContDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("就诊人详情"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const double width = view()->frame().width();
    // The height is 10 for the header spacer plus six rows of 44, 274 in total. Scrolling is
    // turned off, so a further row would need a larger height here and a lower button below.
    m_tableView = new kit::TableView(QRectF(0, ui::theme::kTopBarHeight, width, 10 + 6 * 44), kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setScrollEnabled(false);
    m_tableView->setRowHeight(44);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(kCellId, [] { return new ConDetailCell; });
    m_setDefaultButton =
        patients::makeBigButton(QRectF(10, ui::theme::kTopBarHeight + 10 + 6 * 44 + 20, width - 20, 40), QStringLiteral("设为默认就诊人"), view());
    m_setDefaultButton->addAction(kit::ControlEvent::TouchUpInside, [this] { setDefaultClicked(); });
}

void ContDetailViewController::resetForNewVisit() {
    // A page opened without a patient shows nobody, not the last visit's.
    m_contact.reset();
}

void ContDetailViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A contact in the parameters replaces the held one. Without one the held contact stays and is
    // loaded again, which brings in what was changed on an edit page.
    if (const auto handed = patients::contactParam(parameters())) m_contact = handed;
    // The rows never show another patient's data, not even for a moment.
    m_targetContact = std::make_shared<session::Contact>();
    // Must be raised before loadDetail, which remembers the value. If the page appears again while
    // request 1 is running, the counter stands at 2 and the reply to 1 is ignored.
    ++m_generation;
    m_tableView->reloadData();
    if (m_contact) loadDetail();
    m_setDefaultButton->setHidden(m_contact && m_contact->isDefault);
    // Made at the first appearance and kept, so its action is attached once.
    if (!m_btnDeleteContact) {
        m_btnDeleteContact = patients::makeBarButton(QStringLiteral("删除"));
        m_btnDeleteContact->addAction(kit::ControlEvent::TouchUpInside, [this] { deleteClicked(); });
    }
    setRightBarButton(m_btnDeleteContact);
}

// Needs m_contact to be set; viewWillAppear tests this before the call.
void ContDetailViewController::loadDetail() {
    ui::MixProgressHUD::show(QString());
    if (!m_infoTask) m_infoTask = std::make_unique<patients::ContantInfoTask>();
    const int generation = m_generation;
    m_infoTask->startTaskWithParams({{QStringLiteral("id"), m_contact->ID}}, visit().guard([this, generation](
                                                                                 const net::ResultPtr& result,
                                                                                 const QVariant& data) {
        // Tested before the HUD is dismissed, so an outdated reply cannot take away the progress
        // display of the newer load.
        if (generation != m_generation) return;
        ui::MixProgressHUD::dismiss();
        if (!patients::codeAndFlagZero(result)) {
            // The back-end's own message comes first. A result with error info but no message
            // shows nothing here, and neither does a cancelled request without a message. What
            // remains gets the general text.
            if (result && !result->message().isEmpty())
                ui::MixProgressHUD::showError(result->message(), 0.5);
            else if ((!result || result->errInfo().isEmpty()) && !patients::isCancelled(result))
                ui::MixProgressHUD::showError(QStringLiteral("获取联系人信息失败"), 0.5);
            return;
        }
        // The card number needs a second request, started once the first has succeeded. It does
        // not hold up the other rows, and a failure in it is not reported.
        if (!m_cardTask) m_cardTask = std::make_unique<patients::GetLastHealthCardNoTask>();
        m_cardTask->startTaskWithParams(
            {{QStringLiteral("patientId"), m_contact->ID}},
            visit().guard([this, generation](const net::ResultPtr&, const QVariant& card) {
                // The generation is tested again because the page may have appeared anew since the
                // first reply; m_targetContact would then be another object. A reply that is not
                // text leaves the card from the record in place.
                if (generation != m_generation || !kit::isText(card)) return;
                m_targetContact->healthCard = card;
                // Row 5 is the card row, the one row this reply changes.
                m_tableView->reloadRows({kit::IndexPath{0, 5}}, kit::TableView::RowAnimation::Automatic);
            }));
        if (const auto record = kit::unwrap<session::Contact>(data)) {
            // From here on the loaded record replaces the one handed over, so the later requests
            // take their id from it. The values are copied one by one into m_targetContact, which
            // keeps the object given to the edit pages separate from m_contact. A new field that
            // the rows or those pages need must be added to this list.
            m_contact = record;
            auto& t = *m_targetContact;
            t.ID = record->ID;
            t.name = record->name;
            t.cardNO = record->cardNO;
            t.mobile = record->mobile;
            t.sex = record->sex;
            t.verified = record->verified;
            t.relation = record->relation;
            t.birthday = record->birthday;
            t.age = record->age;
            t.healthCard = record->healthCard;
        }
        m_tableView->reloadData();
    }));
}

QString ContDetailViewController::valueText(int row) const {
    const session::Contact& t = *m_targetContact;
    switch (row) {
    case 0: return kit::stringValue(t.name);
    case 1: return kit::stringValue(t.cardNO);
    // The male value is tested first. Another value of zero or below counts as not chosen and
    // shows the prompt, and what is left is shown as "女".
    case 2: return t.sex == session::ContactSexMale ? QStringLiteral("男")
                   : t.sex <= 0                    ? QStringLiteral("请选择性别")
                                                   : QStringLiteral("女");
    case 3: return kit::stringValue(t.mobile);
    case 4: return QString::number(t.age);
    case 5: {
        const QString card = kit::stringValue(t.healthCard);
        // An empty card number becomes "待完善", so the field's text is not blank while there is no
        // card.
        return card.isEmpty() ? QStringLiteral("待完善") : card;
    }
    default: return {};
    }
}

kit::TableViewCell* ContDetailViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // The cast holds because viewDidLoad registers a ConDetailCell under this id.
    auto* cell = static_cast<ConDetailCell*>(table->dequeueReusableCell(kCellId));
    // The clamp keeps the index inside the six entries. Row 6 would get the caption of row 5, with
    // an empty value from valueText.
    const RowLook& look = kRows[qBound(0, ip.row, 5)];
    cell->nameLabel->setText(QString::fromUtf8(look.caption));
    cell->modifyTextField->setPlaceholder(QString::fromUtf8(look.placeholder));
    cell->modifyTextField->setText(valueText(ip.row));
    // A reused cell still has the look of its former row, so the arrow is also removed explicitly,
    // just as the texts are all set anew.
    cell->setAccessoryType(look.disclosure ? kit::TableViewCell::AccessoryType::DisclosureIndicator
                                           : kit::TableViewCell::AccessoryType::None);
    return cell;
}

QWidget* ContDetailViewController::viewForHeader(kit::TableView*, int) {
    auto* spacer = new kit::View(QRectF(0, 0, 320, 10));
    spacer->setBackgroundColor(ui::theme::cardPageBackground());
    return spacer;
}

void ContDetailViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // The edit pages get the contact shown in the rows, not m_contact.
    const QVariantMap params{{QStringLiteral("contact"), kit::wrap(m_targetContact)}};
    switch (ip.row) {
    case 2: gotoPage(QStringLiteral("S30022"), params); break;
    case 3: {
        const auto profile = session::UserCenter::shareCenter().profile();
        // The account holder's own mobile number is locked when the profile says "1"; other
        // patients' numbers stay editable. Without a profile the edit page opens.
        if (m_targetContact->relation == session::ContactRelationSelf && profile &&
            profile->isModMobile == QStringLiteral("1")) {
            ui::MixProgressHUD::showError(mobileRefusal());
            return;
        }
        gotoPage(QStringLiteral("S30017"), params);
        break;
    }
    case 4: gotoPage(QStringLiteral("S30026"), params); break;
    case 5: gotoPage(QStringLiteral("S30023"), params); break;
    // Rows 0 and 1, the name and the ID-card number, open no page.
    default: break;
    }
}

void ContDetailViewController::setDefaultClicked() {
    if (!m_contact) return;
    // This request sends the id as a number. An id that yields none ends here with the same error
    // text as a refused request, and nothing is sent.
    const std::optional<qint64> id = patients::patientNumber(m_contact->ID);
    if (!id) {
        ui::MixProgressHUD::showError(QStringLiteral("设置默认就诊人失败"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在发送请求..."));
    if (!m_updateTask) m_updateTask = std::make_unique<patients::UpdateContactTask>();
    m_updateTask->startTaskWithParams({{QStringLiteral("id"), *id}, {QStringLiteral("isDefault"), 1}},
                                      busyUntilReply(m_setDefaultButton, [this](const net::ResultPtr& result, const QVariant&) {
                                          ui::MixProgressHUD::dismiss();
                                          if (patients::codeAndFlagZero(result)) {
                                              ui::MixProgressHUD::showSuccess(QStringLiteral("设置默认就诊人成功"));
                                              // The patient is now the default, so the button has
                                              // nothing left to do. After a failure it stays
                                              // visible for another try.
                                              m_setDefaultButton->setHidden(true);
                                          } else {
                                              ui::MixProgressHUD::showError(QStringLiteral("设置默认就诊人失败"));
                                          }
                                      }));
}

void ContDetailViewController::deleteClicked() {
    // Deleting starts from the confirming button alone; "取消" has no handler.
    ui::VTAlertView::showAlertWithTitle(QString(), deleteQuestion(), QStringLiteral("删除"), QStringLiteral("取消"),
                                        visit().guard([this] { deleteContact(); }), nullptr);
}

void ContDetailViewController::deleteContact() {
    // The busy test drops a second confirmation while a delete is running or the move to the list
    // is pending.
    if (!m_contact || (m_btnDeleteContact && m_btnDeleteContact->isBusy())) return;
    if (!m_deleteTask) m_deleteTask = std::make_unique<patients::DeleteContactTask>();
    m_deleteTask->startTaskWithParams({{QStringLiteral("id"), m_contact->ID}}, busyUntilReply(m_btnDeleteContact, [this](const net::ResultPtr& result,
                                                                                      const QVariant&) {
        if (patients::codeAndFlagZero(result)) {
            ui::MixProgressHUD::showSuccess(QStringLiteral("就诊人信息删除成功"));
            // The patient is gone: "删除" stays busy until the move.
            kit::after(1.0, busyUntilReply(m_btnDeleteContact, [this] { gotoPage(QStringLiteral("S30004")); }));
            return;
        }
        // A message from the back-end is appended to the failure text. Without one the plain text
        // is shown, except after a cancelled request, which stays silent.
        if (result && !result->message().isEmpty())
            ui::MixProgressHUD::showError(QStringLiteral("就诊人删除失败，%1").arg(result->message()));
        else if (!patients::isCancelled(result))
            ui::MixProgressHUD::showError(QStringLiteral("就诊人删除失败"));
    }));
}
