#include "HealthCardViewControllers.h"

#include "PatientPages.h"

#include "app/PageManager.h"
#include "ui/MixProgressHUD.h"
#include "util/StrUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace {

kit::Label* makeTopLabel(QWidget* parent, const QString& text) {
    auto* label = new kit::Label(QRectF(15, ui::theme::kTopBarHeight + 10, 290, 40), parent);
    label->setText(text);
    label->setNumberOfLines(2);
    label->setFont(ui::theme::detailFont());
    label->setTextColor(ui::theme::tipText());
    return label;
}

// Posts {medicalCard, patientId, cardType "1"}; `done` gets whether the
// card was taken. Refusals and failures show their message or "添加失败".
template <class Page>
void sendCard(Page* page, patients::AddHealthCardTask& task, const QString& card, qint64 patientId,
              std::function<void(Page*)> done) {
    ui::MixProgressHUD::show(QString());
    const kit::Lifetime::Token alive = page->lifetime().token();
    task.startTaskWithParams({{QStringLiteral("medicalCard"), card},
                              {QStringLiteral("patientId"), patientId},
                              {QStringLiteral("cardType"), QStringLiteral("1")}},
                             [page, alive, done](const net::ResultPtr& result, const QVariant&) {
                                 if (!alive) return;
                                 ui::MixProgressHUD::dismiss();
                                 page->setSending(false);
                                 if (patients::codeAndFlagZero(result)) {
                                     ui::MixProgressHUD::showSuccess(QStringLiteral("添加成功"));
                                     done(page);
                                     return;
                                 }
                                 ui::MixProgressHUD::showError(patients::messageOr(result, QStringLiteral("添加失败")));
                             });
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
    m_rightBtn->setFrame(QRectF(0, 0, 70, 30));
    m_rightBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClick(); });
    setRightBarButton(m_rightBtn);
}

void AddHealthCardViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A patient id is only ever the one handed with this opening: an
    // earlier patient's id would give the card to the wrong patient.
    m_patientId = parameters().value(QStringLiteral("patientId"));
    m_selectModel = kit::boolValue(parameters().value(QStringLiteral("selectModel")));
}

void AddHealthCardViewController::saveBtnClick() {
    endEditing();
    if (m_sending) return;
    const QString card = m_textField->text();
    if (util::StrUtils::isEmpty(card)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡"));
        return;
    }
    const std::optional<qint64> patient = patients::patientNumber(m_patientId);
    if (!patient) {
        ui::MixProgressHUD::showError(QStringLiteral("添加失败"));
        return;
    }
    if (!m_task) m_task = std::make_unique<patients::AddHealthCardTask>();
    m_sending = true;
    sendCard<AddHealthCardViewController>(this, *m_task, card, *patient,
                                          [](AddHealthCardViewController* page) { page->goBack(); });
}

void AddHealthCardViewController::goBack() {
    endEditing();
    auto* router = app::PageManager::shareInstance();
    if (m_selectModel) {
        router->gotoPage(QStringLiteral("S30013"));
        return;
    }
    router->gotoBackPage();
    router->gotoBackPage();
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
    auto* save = patients::makeBarButton(QStringLiteral("保存"));
    save->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClick(); });
    setRightBarButton(save);
}

void ChangeHealthCardNoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (const auto contact = patients::contactParam(parameters())) m_tartContact = contact;
}

void ChangeHealthCardNoViewController::rightBtnClick() {
    endEditing();
    if (m_sending) return;
    const QString card = m_textField->text();
    if (util::StrUtils::isEmpty(card)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡"));
        return;
    }
    const std::optional<qint64> patient = m_tartContact ? patients::patientNumber(m_tartContact->ID) : std::nullopt;
    if (!patient) {
        ui::MixProgressHUD::showError(QStringLiteral("添加失败"));
        return;
    }
    if (!m_task) m_task = std::make_unique<patients::AddHealthCardTask>();
    m_sending = true;
    sendCard<ChangeHealthCardNoViewController>(this, *m_task, card, *patient,
                                               [](ChangeHealthCardNoViewController*) {
                                                   app::PageManager::shareInstance()->gotoBackPage();
                                               });
}
