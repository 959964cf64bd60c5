/*
 * Two pages take a typed card number and post it through one shared helper, sendCard. Appearing
 * loads the patient from the page parameters, and the save handlers rely on that having happened.
 * Both handlers run the same gate: end editing, refuse an empty number, turn the patient id into a
 * 64-bit number, and only then create the task and send. After success the second page takes a
 * single step back, while the first goes through goBack, whose second step is finished in
 * visitDidEnd once the page has left.
 */
#include "HealthCardViewControllers.h"

#include "PatientPages.h"

#include "app/PageManager.h"

#include "ui/MixProgressHUD.h"
#include "util/StrUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace {

// The label spans kTopBarHeight + 10 to kTopBarHeight + 50, while both pages put their field at a
// fixed y of 124. A bar height above 74 would therefore run the label into the field, so change
// the two together.
kit::Label* makeTopLabel(QWidget* parent, const QString& text) {
    auto* label = new kit::Label(QRectF(15, ui::theme::kTopBarHeight + 10, 290, 40), parent);
    label->setText(text);
    label->setNumberOfLines(2);
    label->setFont(ui::theme::detailFont());
    label->setTextColor(ui::theme::tipText());
    return label;
}

// Posts {medicalCard, patientId, cardType "1"} from `page`'s `control`,
// busy until the reply; `done` runs when the card was taken. Refusals and
// failures show their message or "添加失败".
void sendCard(app::PMViewController* page, kit::View* control, patients::AddHealthCardTask& task, const QString& card,
              qint64 patientId, std::function<void()> done) {
    // The busy display goes up before the request starts and is taken down first in the reply, so
    // that it does not cover or remove the success or error message shown next.
    ui::MixProgressHUD::show(QString());
    task.startTaskWithParams({{QStringLiteral("medicalCard"), card},
                              {QStringLiteral("patientId"), patientId},
                              {QStringLiteral("cardType"), QStringLiteral("1")}},
                             page->busyUntilReply(control, [done](const net::ResultPtr& result, const QVariant&) {
                                 ui::MixProgressHUD::dismiss();
                                 // Code and flag must both be zero: a reply with code 0 and flag 1
                                 // goes to the error branch. So does a null result, for which
                                 // messageOr falls back to the fixed text.
                                 if (patients::codeAndFlagZero(result)) {
                                     ui::MixProgressHUD::showSuccess(QStringLiteral("添加成功"));
                                     done();
                                     return;
                                 }
                                 ui::MixProgressHUD::showError(patients::messageOr(result, QStringLiteral("添加失败")));
                             }));
}

} // namespace

// --- S30028 ---

AddHealthCardViewController::AddHealthCardViewController() = default;

AddHealthCardViewController::~AddHealthCardViewController() = default;

void AddHealthCardViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("添加就诊卡"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    m_topLabel = makeTopLabel(view(), QStringLiteral("就诊人添加成功，请填写该就诊人的就诊卡号，查询排队和报告时使用。"));
    m_textField = patients::makeFormField(QRectF(10, 124, 300, 38), QStringLiteral("请输入就诊卡号"), view());
    m_saveBtn = patients::makeBigButton(QRectF(10, 182, 300, 40), QStringLiteral("保存"), view());
    m_saveBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { saveBtnClick(); });
    m_rightBtn = patients::makeBarButton(QStringLiteral("以后再填"));
    // makeBarButton gives a width of 44; this four-character title gets 70 instead.
    m_rightBtn->setFrame(QRectF(0, 0, 70, 30));
    m_rightBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClick(); });
    setRightBarButton(m_rightBtn);
}

void AddHealthCardViewController::resetForNewVisit() {
    // The number typed for the last patient is not offered to this one.
    m_textField->setText(QString());
}

void AddHealthCardViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A patient id is only ever the one handed with this opening: an
    // earlier patient's id would give the card to the wrong patient.
    m_patientId = parameters().value(QStringLiteral("patientId"));
    // Read again at each appearance along with the id, so goBack chooses its route from the
    // current parameters and not from an earlier opening.
    m_selectModel = kit::boolValue(parameters().value(QStringLiteral("selectModel")));
}

void AddHealthCardViewController::saveBtnClick() {
    endEditing();
    const QString card = m_textField->text();
    if (util::StrUtils::isEmpty(card)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡"));
        return;
    }
    // The id stays a QVariant until it is needed. Text "42" becomes 42, while "42a" or 3.5 gives
    // nothing, and then no request is sent.
    const std::optional<qint64> patient = patients::patientNumber(m_patientId);
    if (!patient) {
        ui::MixProgressHUD::showError(QStringLiteral("添加失败"));
        return;
    }
    // The task is a member because the reply arrives after this handler has returned. It is
    // created at the first save that passes the checks and reused by later ones.
    if (!m_task) m_task = std::make_unique<patients::AddHealthCardTask>();
    sendCard(this, m_saveBtn, *m_task, card, *patient, [this] { goBack(); });
}

void AddHealthCardViewController::goBack() {
    endEditing();
    if (m_selectModel) {
        gotoPage(QStringLiteral("S30013"));
        return;
    }
    // Two steps back: this page's, then, once this page has left, the
    // add-patient page's below it.
    m_stepBackBelow = nullptr;
    // The page below is looked up only while this page is on top, since only then is the
    // next-to-last entry the one directly beneath. With a stack of three, index 1 is remembered.
    // If that entry is not a PMViewController the cast gives null and just one step is taken.
    if (kit::NavigationController* nav = navigationController(); nav && nav->topViewController().get() == this) {
        const auto stack = nav->viewControllers();
        if (stack.size() >= 2) m_stepBackBelow = qobject_cast<app::PMViewController*>(stack[stack.size() - 2].get());
    }
    // This comes last because visitDidEnd reads m_stepBackBelow, which has to be set before the
    // page starts to leave.
    gotoBackPage();
}

void AddHealthCardViewController::visitDidEnd() {
    // Taking the pointer out and clearing it in one go means one goBack can cause at most one
    // extra step; a later end of visit finds null and does nothing.
    QPointer<app::PMViewController> below = std::exchange(m_stepBackBelow, nullptr);
    // Left some other way than by the first step: the page below stays.
    if (!below || !app::PageManager::shareInstance()->isOnTop(below)) return;
    // The second step is queued with zero delay instead of being taken inside the end of this
    // visit. The pointer is tested again in the callback because the page may have been destroyed
    // in between, which turns the QPointer null.
    kit::after(0, below->visit().guard([below] {
        if (below) below->gotoBackPage();
    }));
}

// --- S30023 ---

ChangeHealthCardNoViewController::ChangeHealthCardNoViewController() = default;

ChangeHealthCardNoViewController::~ChangeHealthCardNoViewController() = default;

void ChangeHealthCardNoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("就诊卡"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    m_topLabel = makeTopLabel(view(), QStringLiteral("请填写就诊人的就诊卡号，查询排队和报告时使用。"));
    m_textField = patients::makeFormField(QRectF(10, 124, 300, 38), QStringLiteral("请输入就诊卡号"), view());
    m_saveButton = patients::makeBarButton(QStringLiteral("保存"));
    m_saveButton->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClick(); });
    setRightBarButton(m_saveButton);
}

void ChangeHealthCardNoViewController::resetForNewVisit() {
    // Another patient's number or the patient itself never carries over.
    m_textField->setText(QString());
    m_tartContact.reset();
}

void ChangeHealthCardNoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // An appearance without a contact keeps the one already held; clearing it is the job of
    // resetForNewVisit.
    if (const auto contact = patients::contactParam(parameters())) m_tartContact = contact;
}

void ChangeHealthCardNoViewController::rightBtnClick() {
    endEditing();
    const QString card = m_textField->text();
    if (util::StrUtils::isEmpty(card)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡"));
        return;
    }
    // With no contact held, the result is the same empty optional as for an unusable id, so both
    // cases end in the one refusal below.
    const std::optional<qint64> patient = m_tartContact ? patients::patientNumber(m_tartContact->ID) : std::nullopt;
    if (!patient) {
        ui::MixProgressHUD::showError(QStringLiteral("添加失败"));
        return;
    }
    if (!m_task) m_task = std::make_unique<patients::AddHealthCardTask>();
    sendCard(this, m_saveButton, *m_task, card, *patient, [this] { gotoBackPage(); });
}
