/*
 * Sends a code to a new mobile number and, once the code page returns it, submits number and code
 * as a profile change. nextStep() asks for the code and opens the code page with a block; that
 * block calls doUpdate() with the typed code and a second block that closes the code page.
 * m_mobileField is the one source of the number for both requests, so it must keep its text while
 * the code page is on top. m_updating lets one change run at a time.
 */
#include "ModifyContactMobileViewController.h"

#include "AccountForm.h"
#include "CommonCheckCodeViewController.h"
#include "UpdateProfileTask.h"

#include "app/PageManager.h"
#include "net/VerifyCodeTask.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <memory>

namespace {

const QString kModifyMobileCellId = QStringLiteral("modifyMobileCell");
// The field takes a mobile number: 11 characters; a paste of 12 or more at
// once is refused whole.
constexpr int kMaxLength = 11;

} // namespace

void ModifyContactMobileViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("修改手机号"));
    m_nextButton = new kit::Button(QRectF(0, 0, 60, 30));
    m_nextButton->setTitle(QStringLiteral("下一步"));
    m_nextButton->setTitleColor(Qt::white);
    m_nextButton->setTitleFont(kit::systemFont(15));
    m_nextButton->addAction(kit::ControlEvent::TouchUpInside, [this] { nextStep(); });
    setRightBarButton(m_nextButton);

    m_tableView = new kit::TableView(QRectF(0, ui::theme::kTopBarHeight + 10, 320, 45), kit::TableView::Style::Plain);
    view()->addSubview(m_tableView);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setScrollEnabled(false);
    m_tableView->setAllowsSelection(false);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);

    // Created once and without a parent, so the page keeps the same field and its text;
    // cellForRow() places it in the cell.
    m_mobileField = new kit::TextField(QRectF(100, 0, 205, 44));
    m_mobileField->setFont(ui::theme::bodyFont());
    m_mobileField->setKeyboardType(kit::KeyboardType::NumberPad);
    m_mobileField->setClearButtonMode(kit::ViewMode::WhileEditing);
    m_mobileField->setDelegate(this);

    auto* note = new kit::Label(QRectF(10, ui::theme::kTopBarHeight + 70, 300, 40), view());
    note->setFont(ui::theme::detailFont());
    note->setTextColor(ui::theme::accent());
    note->setTextAlignment(Qt::AlignCenter);
    note->setNumberOfLines(2);
    note->setText(QStringLiteral("手机注册用户修改手机后，登录名也一并修改，\n且半年内不能再修改，请谨慎填写！"));

    // The cell is registered before the data source is set, because cellForRow() relies on
    // dequeuing it by this id.
    m_tableView->registerCell(kModifyMobileCellId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kModifyMobileCellId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        auto* caption = new kit::Label(QRectF(15, 0, 85, 44), cell->contentView());
        caption->setFont(ui::theme::bodyFont());
        caption->setTextColor(ui::theme::accent());
        caption->setText(QStringLiteral("手机号码："));
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

kit::TableViewCell* ModifyContactMobileViewController::cellForRow(kit::TableView* table, const kit::IndexPath&) {
    kit::TableViewCell* cell = table->dequeueReusableCell(kModifyMobileCellId);
    // Moves the field only when it sits elsewhere: a reload that brings back the same cell leaves
    // it alone, another cell takes it over.
    if (m_mobileField && m_mobileField->parentWidget() != cell->contentView()) cell->contentView()->addSubview(m_mobileField);
    return cell;
}

QWidget* ModifyContactMobileViewController::viewForFooter(kit::TableView*, int) {
    auto* line = new kit::View(QRectF(0, 0, 320, 1));
    line->setBackgroundColor(ui::theme::fieldPanelBorder());
    line->setShadow(Qt::black, 2, QPointF(0, 1), 0.1);
    return line;
}

bool ModifyContactMobileViewController::textFieldShouldChange(kit::TextField* field, const kit::TextRange& range,
                                                              const QString& replacement) {
    if (replacement.size() > kMaxLength) return false;
    // A deletion passes whatever the length, so text set from a patient's longer number can still
    // be shortened.
    if (replacement.isEmpty()) return true;
    // Counts the length after the edit: 11 characters with 3 selected and 3 typed over them stay
    // at 11 and pass, while 10 characters plus 2 make 12 and are refused.
    return field->text().size() - range.length + replacement.size() <= kMaxLength;
}

void ModifyContactMobileViewController::resetForNewVisit() {
    // Without this, a visit that is handed no patient would compare the new number with the
    // previous visit's.
    m_contact.reset();
    m_mobileField->setText(QString());
    m_updating = false;
}

void ModifyContactMobileViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Shown again when the code page is left, the page keeps the number typed.
    if (!isPush() || parameters().isEmpty() || !parameters().contains(QStringLiteral("contact"))) return;
    m_contact = kit::unwrap<session::Contact>(parameters().value(QStringLiteral("contact")));
    // A "contact" that does not unwrap leaves m_contact null and the field empty; nextStep() then
    // skips its comparison.
    m_mobileField->setText(m_contact ? kit::stringValue(m_contact->mobile) : QString());
}

void ModifyContactMobileViewController::nextStep() {
    // Editing ends first, so the number read next is the finished text.
    endEditing();
    const QString mobile = m_mobileField->text();
    // Without a patient any number goes on; the back-end judges it.
    if (m_contact && mobile == kit::stringValue(m_contact->mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("您没有修改任何信息"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在发送验证码..."));
    auto task = std::make_shared<net::VerifyCodeTask>();
    task->verifyCodeTaskWithParams(
        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 3}},
        busyUntilReply(m_nextButton, [this, task, mobile](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            if (!account::succeeded(result)) {
                account::showFailure(result, QStringLiteral("手机验证码发送失败"));
                return;
            }
            // The code page hands each code back here, within this visit.
            const QVariant submit = kit::wrapBlock(visit().guard([this](const QVariantList& args) {
                doUpdate(args.value(1), args.value(0).toString());
                return QVariant();
            }));
            // Opened only after the code was sent; on a failure the user stays here with the
            // number still in the field.
            gotoPage(QStringLiteral("S90000"), {{QStringLiteral("mobile"), mobile}, {QStringLiteral("submitBlock"), submit}});
        }));
}

void ModifyContactMobileViewController::doUpdate(const QVariant& done, const QString& code) {
    if (m_updating) return;
    m_updating = true;
    // The code page's "提  交" takes no taps until the answer.
    kit::View* submit = nullptr;
    if (auto* codePage = qobject_cast<CommonCheckCodeViewController*>(app::PageManager::shareInstance()->topViewController().get()))
        submit = codePage->submitButton();
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<UpdateProfileTask>();
    task->startTaskWithParams(
        {{QStringLiteral("mobile"), m_mobileField->text()}, {QStringLiteral("checkCode"), code}},
        busyUntilReply(submit, [this, answered = forSession([this, task, done](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            // The number changed only when the back-end says so: code and
            // flag both there and 0.
            const bool changed = result && result->code().isValid() && result->flag().isValid() &&
                                 account::succeeded(result);
            if (!changed) {
                // The code page stays open for another try.
                account::showFailureLater(*this, result, QStringLiteral("修改失败"), 0.5);
                return;
            }
            // Shown again while it waits, the page takes no "下一步": the
            // number has changed already.
            kit::after(0.5, busyUntilReply(m_nextButton, [this] {
                ui::MixProgressHUD::showSuccess(QStringLiteral("修改成功"));
                gotoBackPage();
            }));
            // The code page closes first, this page half a second later.
            if (auto block = kit::unwrapBlock(done)) (*block)({});
        })](const net::ResultPtr& result, const QVariant& data) mutable {
            // Cleared on success and failure alike, since the code page stays open after a failure
            // and may hand back another code.
            m_updating = false;
            answered(result, data);
        }));
}
