/*
 * Shows and saves the signed-in user's own details, and holds the small page that edits a single
 * value. The members hold the values and the fields only display them: showValues() copies members
 * to fields, and save() copies editable fields back before it checks and sends. m_valuesOwner
 * records whose values the members are, and dropValuesOfAnotherAccount() has to run before they
 * are shown or saved. The edit page returns its text through the page parameters, which
 * takeReturnedValue() reads when the person page appears.
 */
#include "PersonViewController.h"

#include "AccountForm.h"
#include "UpdateProfileTask.h"

#include "net/GetProfileTask.h"
#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"
#include "util/StringUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ActionSheet.h"

#include <memory>

namespace {

// The texts are UTF-8 bytes, hence the fromUtf8() calls where they are used.
struct Row {
    const char* caption;
    const char* placeholder;
};
// The order is fixed: index 0 name, 1 sex, 2 identity number, 3 mobile number. viewDidLoad(),
// showValues() and save() all address m_fields by these numbers.
const Row kRows[4] = {
    {"姓名：", "请输入真实的姓名"},
    {"性别：", "请选择性别"},
    {"身份证：", "请输入真实的身份证号"},
    {"手机号：", "请填写手机号"},
};

kit::Button* barTextButton(const QString& title, std::function<void()> action) {
    auto* button = new kit::Button(QRectF(0, 0, 44, 30));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(kit::systemFont(15));
    button->addAction(kit::ControlEvent::TouchUpInside, std::move(action));
    return button;
}

} // namespace

void PersonViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("本人信息"));
    m_saveButton = barTextButton(QStringLiteral("保存"), [this] { save(); });
    setRightBarButton(m_saveButton);
    const double width = view()->frame().width();
    for (int i = 0; i < 4; ++i) {
        // Rows are 44 high at a step of 45, which leaves a one-point line of background between
        // them: they start 10, 55, 100 and 145 below the top bar.
        auto* row = new kit::View(QRectF(0, ui::theme::kTopBarHeight + 10 + 45 * i, width, 44));
        row->setBackgroundColor(Qt::white);
        view()->addSubview(row);
        auto* caption = new kit::Label(QRectF(15, 0, 80, 44), row);
        caption->setFont(ui::theme::bodyFont());
        caption->setTextColor(ui::theme::textStrong());
        caption->setText(QString::fromUtf8(kRows[i].caption));
        auto* field = new kit::TextField(QRectF(95, 0, width - 110, 44), row);
        field->setFont(ui::theme::bodyFont());
        field->setPlaceholder(QString::fromUtf8(kRows[i].placeholder));
        field->setTag(i);
        if (i == 3) field->setKeyboardType(kit::KeyboardType::NumberPad);
        m_fields[size_t(i)] = field;
        if (i == 1) {
            // The sex is chosen from a sheet: a tap anywhere on the row.
            field->setEnabled(false);
            // Added after the caption and the field and as wide as the row, so it lies over both
            // and gets the tap.
            m_sexButton = new kit::Button(QRectF(0, 0, width, 44), row);
            m_sexButton->setObjectName(QStringLiteral("personSexRow"));
            m_sexButton->addAction(kit::ControlEvent::TouchUpInside, [this] { chooseSex(); });
        }
    }
    showValues();
}

void PersonViewController::dropValuesOfAnotherAccount() {
    const QString account = session::UserCenter::shareCenter().signedInUserId();
    // For the same account nothing is touched, so values that are shown but not yet saved survive
    // a return to the page.
    if (account == m_valuesOwner) return;
    m_userName.clear();
    m_identityCard.clear();
    m_mobile.clear();
    m_healthCard.clear();
    m_sex = 0;
    // The new owner is noted even though the values are now empty; otherwise the next call would
    // clear whatever had been entered since.
    m_valuesOwner = account;
    showValues();
}

void PersonViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The page keeps what it showed between visits of the same account; only
    // a load or a value handed back replaces it. Another account's values
    // are never shown, nor saved for this one (also when the load fails).
    dropValuesOfAnotherAccount();
    // The reply comes later; until then the page shows what the members hold.
    if (parameters().contains(QStringLiteral("needReload"))) loadProfile();
    takeReturnedValue();
}

void PersonViewController::takeReturnedValue() {
    const QVariantMap& p = parameters();
    // Both keys are needed: a type without content, or content without a type, changes nothing.
    if (!p.contains(QStringLiteral("modifyType")) || !p.contains(QStringLiteral("modifyContent"))) return;
    const QString type = kit::stringValue(p.value(QStringLiteral("modifyType")));
    const QString content = kit::stringValue(p.value(QStringLiteral("modifyContent")));
    // The types are Chinese: compared as UTF-16 literals (a Latin-1 literal
    // would take the UTF-8 bytes for eight-bit characters and never match).
    if (type == QStringLiteral("姓名")) m_userName = content;
    else if (type == QStringLiteral("手机号码")) m_mobile = content;
    else if (type == QStringLiteral("身份证")) m_identityCard = content;
    showValues();
}

void PersonViewController::showValues() {
    // Same order as kRows; a different order would put a value under the wrong caption.
    const QString values[4] = {m_userName, session::Profile::stringFromSex(m_sex), m_identityCard, m_mobile};
    for (int i = 0; i < 4; ++i) {
        kit::TextField* f = m_fields[size_t(i)];
        // A field that does not exist is skipped, its value staying in the member for a later
        // call.
        if (!f) continue;
        f->setText(values[i]);
        // A value already there is kept: only missing data is typed.
        if (i != 1) f->setEnabled(values[i].isEmpty());
    }
}

void PersonViewController::showSex() {
    // Updates this one field instead of calling showValues(), which would overwrite a name or
    // number typed in the other fields but not yet copied to the members.
    if (m_fields[1]) m_fields[1]->setText(session::Profile::stringFromSex(m_sex));
}

void PersonViewController::loadProfile() {
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<net::GetProfileTask>();
    task->startTaskWithParams({{QStringLiteral("showRealNameVerify"), 1}},
                              forSession([this, task](const net::ResultPtr& result, const QVariant& data) {
                                  ui::MixProgressHUD::dismiss();
                                  const auto profile = kit::unwrap<session::Profile>(data);
                                  // A good envelope without a profile counts as a failure too. The
                                  // members keep their values, and a message appears only if the
                                  // reply carries one and was not cancelled.
                                  if (!account::succeeded(result) || !profile) {
                                      if (!account::cancelled(result) && result && !result->message().isEmpty())
                                          ui::MixProgressHUD::showError(result->message());
                                      return;
                                  }
                                  // Owner and values are set together, so the next appearance
                                  // under this account does not throw the loaded profile away.
                                  m_valuesOwner = session::UserCenter::shareCenter().signedInUserId();
                                  m_userName = profile->userName;
                                  m_mobile = profile->mobile;
                                  m_identityCard = profile->identityCard;
                                  m_sex = kit::intValue(profile->sex);
                                  m_healthCard = profile->healthCard;
                                  showValues();
                              }));
}

void PersonViewController::chooseSex() {
    endEditing();
    auto* sheet = new kit::ActionSheet(QStringLiteral("请选择性别"), {QStringLiteral("男"), QStringLiteral("女")}, QStringLiteral("取消"));
    // The guard ties the choice to the current visit, since the sheet can be answered later.
    sheet->onClicked = visit().guard([this](kit::ActionSheet* s, int index) {
        if (index < 0 || index >= 2 || index == s->cancelButtonIndex()) return;
        // Sheet positions start at 0 but 0 means "not chosen" in m_sex, so the first entry gives 1
        // and the second gives 2.
        m_sex = index + 1;
        showSex();
    });
    sheet->show(view());
}

void PersonViewController::save() {
    // Typed text counts before the checks.
    endEditing();
    // Must come before the fields are read: if the account has changed, this empties them, the
    // name is then read back empty and the first check stops the save.
    dropValuesOfAnotherAccount();
    // Just the editable fields are read; a locked one already shows its member's value. The fields
    // are not refreshed afterwards, so after a failed check the typed text can still be corrected.
    if (m_fields[0]->isEnabled()) m_userName = m_fields[0]->text();
    if (m_fields[2]->isEnabled()) m_identityCard = m_fields[2]->text();
    if (m_fields[3]->isEnabled()) m_mobile = m_fields[3]->text();
    QString error;
    // The first failing check decides the message: with both the sex and the mobile number
    // missing, the user is asked for the sex first.
    if (m_userName.isEmpty()) error = QStringLiteral("姓名不能为空");
    else if (!util::StringUtils::isChineseCharacter(m_userName)) error = QStringLiteral("姓名必须为汉字");
    else if (m_sex == 0) error = QStringLiteral("请选择性别");
    else if (m_mobile.isEmpty()) error = QStringLiteral("手机号不能为空");
    else if (m_identityCard.isEmpty()) error = QStringLiteral("身份证不能为空");
    else if (!util::StrUtils::checkIdentity(m_identityCard)) error = QStringLiteral("身份证格式错误");
    if (!error.isEmpty()) {
        ui::MixProgressHUD::showError(error);
        return;
    }
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<UpdateProfileTask>();
    // The mobile number is asked for but not sent: it changes only with a code.
    task->startTaskWithParams(
        {{QStringLiteral("name"), m_userName},
         {QStringLiteral("sex"), m_sex},
         {QStringLiteral("identityNo"), m_identityCard},
         {QStringLiteral("healthCard"), m_healthCard}},
        busyUntilReply(m_saveButton, forSession([this, task](const net::ResultPtr& result, const QVariant& reply) {
            ui::MixProgressHUD::dismiss();
            if (account::succeeded(result)) {
                ui::MixProgressHUD::showSuccess(QStringLiteral("修改成功"));
                gotoBackPage();
                // Sent after the page has started to go back, with the update's reply as its
                // payload for the observers.
                kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"), reply);
                return;
            }
            account::showFailureLater(*this, result, QStringLiteral("修改失败"), 0.5);
        })));
}

// ---- the one-field edit page ----

void ModifiedViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("修改"));
    setRightBarButton(barTextButton(QStringLiteral("完成"), [this] { done(); }));
    m_firstTextField = account::makeField(view(), QRectF(15, 84, 290, 42), QString(), false, kit::KeyboardType::Default);
    m_secondTextField = account::makeField(view(), QRectF(15, 136, 290, 42), QString(), false, kit::KeyboardType::Default);
    m_tips = new kit::Label(QRectF(15, 188, 290, 20), view());
    m_tips->setFont(kit::systemFont(12));
    m_tips->setTextColor(ui::theme::hintText());
    m_tips->setTextAlignment(Qt::AlignCenter);
    m_tips->setText(QStringLiteral("为了准确预约，请填写就诊人的真实信息"));
}

void ModifiedViewController::resetForNewVisit() {
    // The type is cleared along with the title made from it, so an opening that names no type does
    // not return the previous one.
    m_modifyType.clear();
    setTitle(QStringLiteral("修改"));
    m_firstTextField->setText(QString());
    m_secondTextField->setText(QString());
}

void ModifiedViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariantMap& p = parameters();
    // The parameters fill the page only when a reload is asked for; any other appearance keeps
    // what the user has typed.
    if (!p.contains(QStringLiteral("needReload"))) return;
    if (p.contains(QStringLiteral("modifyType"))) {
        m_modifyType = kit::stringValue(p.value(QStringLiteral("modifyType")));
        // With the type "姓名" the title reads "修改姓名".
        setTitle(QStringLiteral("修改%1").arg(m_modifyType));
    }
    if (p.contains(QStringLiteral("modifyContent")))
        m_firstTextField->setText(kit::stringValue(p.value(QStringLiteral("modifyContent"))));
}

void ModifiedViewController::done() {
    endEditing();
    const QString text = m_firstTextField->text();
    if (text.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请正确输入内容"));
        return;
    }
    // The page to return to is named by the opener; without a name the default below is used.
    const QString target = kit::stringValue(parameters().value(QStringLiteral("ComeForm")));
    QVariantMap params{{QStringLiteral("modifyContent"), text}};
    // Left out when unknown, in which case takeReturnedValue() on the person page would ignore the
    // content.
    if (!m_modifyType.isEmpty()) params.insert(QStringLiteral("modifyType"), m_modifyType);
    gotoPage(target.isEmpty() ? QStringLiteral("S30008") : target, params);
}
