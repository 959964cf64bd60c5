/*
 * Holds the pages that change a patient: completing the whole record, choosing the sex, correcting
 * the age and replacing the mobile. Each takes the patient from its page parameters when it comes
 * into view, checks the input in its save or submit method and sends an UpdateContactTask with the
 * patient's id and the fields to change. busyUntilReply is given the button that was pressed, and
 * the reply handler closes the progress display before it shows the outcome. The pages differ in
 * what follows: some stay open after a failure, the age page goes back either way.
 */
#include "EditContactViewControllers.h"

#include "PatientPages.h"

#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"
#include "util/StrUtils.h"
#include "util/StringUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Returns the button so that the page can keep it and hand it to busyUntilReply while a request
// runs. The action goes to the button itself, so it may capture the page that carries the button.
kit::Button* saveButton(app::PMViewController* page, std::function<void()> action) {
    auto* button = patients::makeBarButton(QStringLiteral("保存"));
    button->addAction(kit::ControlEvent::TouchUpInside, std::move(action));
    page->setRightBarButton(button);
    return button;
}

// A white row with a caption in the theme colour and a field beside it.
kit::TextField* captionedField(QWidget* parent, double y, const QString& caption, const QString& placeholder) {
    // The caption and the field are children of the row, so their positions count from the row's
    // corner: caption 15 to 85, field 85 to 305 of 320.
    auto* row = new kit::View(QRectF(0, y, 320, 44), parent);
    row->setBackgroundColor(Qt::white);
    auto* label = new kit::Label(QRectF(15, 0, 70, 44), row);
    label->setText(caption);
    label->setFont(ui::theme::bodyFont());
    label->setTextColor(ui::theme::accent());
    auto* field = new kit::TextField(QRectF(85, 0, 220, 44), row);
    field->setPlaceholder(placeholder);
    field->setFont(ui::theme::bodyFont());
    return field;
}

} // namespace

// --- completing a patient ---

FullContactViewController::FullContactViewController() = default;

FullContactViewController::~FullContactViewController() = default;

void FullContactViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("完善就诊人"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    // The rows start 45 apart and are 44 high, which leaves a thin line of background between
    // them.
    m_nameTextField = captionedField(view(), ui::theme::kTopBarHeight + 10, QStringLiteral("姓名"), QStringLiteral("请输入真实姓名"));
    m_cardTextField = captionedField(view(), ui::theme::kTopBarHeight + 55, QStringLiteral("身份证"), QStringLiteral("请输入身份证号码"));
    m_mobileTextField = captionedField(view(), ui::theme::kTopBarHeight + 100, QStringLiteral("手机号"), QStringLiteral("请输入手机号码"));
    m_sexTextField = captionedField(view(), ui::theme::kTopBarHeight + 145, QStringLiteral("性别"), QStringLiteral("请选择性别"));
    for (kit::TextField* field : {m_nameTextField, m_cardTextField, m_mobileTextField, m_sexTextField})
        field->setDelegate(this);
    // The sex is chosen, not typed.
    auto* cover = new kit::Control(QRectF(0, 209, 320, 44), view());
    // The control is created after the rows and so lies above the sex field; a tap there opens the
    // chooser instead of the keyboard.
    cover->addAction(kit::ControlEvent::TouchUpInside, [this] { chooseSex(); });
    cover->show();
    m_saveButton = saveButton(this, [this] { save(); });
}

void FullContactViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The fields start empty each time the page comes into view, even for a patient who already
    // has some of the values, so everything has to be entered again.
    for (kit::TextField* field : {m_nameTextField, m_cardTextField, m_mobileTextField, m_sexTextField})
        field->setText(QString());
    // m_sex is what save checks and sends; the field only displays it, so the two are cleared
    // together.
    m_sex.clear();
    m_targetContact = patients::contactParam(parameters());
}

void FullContactViewController::chooseSex() {
    // The keyboard is put away before the chooser opens over the page.
    endEditing();
    patients::showSexChooser(view(), visit().guard([this](const QString& sex) {
        // The member and the field must be set together, or the page would show one sex and save
        // another.
        m_sex = sex;
        m_sexTextField->setText(sex);
    }));
}

bool FullContactViewController::textFieldShouldReturn(kit::TextField*) {
    endEditing();
    return true;
}

void FullContactViewController::save() {
    endEditing();
    const QString name = m_nameTextField->text();
    const QString card = m_cardTextField->text();
    const QString mobile = m_mobileTextField->text();
    QString fault;
    // The checks run in the order of the rows and stop at the first fault, so one message shows at
    // a time. The patient is tested last: without one the input may be right but there is nobody
    // to update.
    if (!util::StringUtils::isChineseCharacter(name))
        fault = QStringLiteral("请填写正确的中文姓名");
    else if (!patients::isAcceptableIdCard(card))
        fault = QStringLiteral("请填写正确的身份证号");
    else if (!util::StringUtils::isValidateMobile(mobile))
        fault = QStringLiteral("请填写正确的手机号码");
    else if (m_sex.isEmpty())
        fault = QStringLiteral("请选择性别");
    else if (!m_targetContact)
        fault = QStringLiteral("更新失败");
    if (!fault.isEmpty()) {
        ui::MixProgressHUD::showError(fault);
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_task) m_task = std::make_unique<patients::UpdateContactTask>();
    // All fields go out in one request. The chosen text becomes a number here: "男" gives 1, any
    // other choice gives 2.
    m_task->startTaskWithParams({{QStringLiteral("id"), m_targetContact->ID},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("cardNo"), card},
                                 {QStringLiteral("mobile"), mobile},
                                 {QStringLiteral("sex"), m_sex == QStringLiteral("男") ? 1 : 2}},
                                busyUntilReply(m_saveButton, [this](const net::ResultPtr& result, const QVariant&) {
                                    ui::MixProgressHUD::dismiss();
                                    // On success the page closes at once. After a failure it stays
                                    // open with the input kept, so that the user can try again.
                                    if (patients::codeAndFlagZero(result)) {
                                        ui::MixProgressHUD::showSuccess(QStringLiteral("更新成功"));
                                        gotoBackPage();
                                    } else {
                                        ui::MixProgressHUD::showError(QStringLiteral("更新失败"));
                                    }
                                }));
}

// --- sex ---

SelectSexViewController::SelectSexViewController() = default;

SelectSexViewController::~SelectSexViewController() = default;

void SelectSexViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("性别"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    // A starting value only: viewWillAppear replaces it with the patient's own sex, or with 0.
    m_selectedSex = 1;
    const QStringList names = {QStringLiteral("男"), QStringLiteral("女")};
    for (int i = 0; i < 2; ++i) {
        auto* row = new kit::Control(QRectF(0, ui::theme::kTopBarHeight + 10 + i * 45, 320, 44), view());
        row->setBackgroundColor(Qt::white);
        auto* label = new kit::Label(QRectF(15, 0, 100, 44), row);
        label->setText(names[i]);
        label->setFont(ui::theme::bodyFont());
        // The label and the mark take no touches themselves, so a tap anywhere on the row reaches
        // the row's control.
        label->setUserInteractionEnabled(false);
        auto* mark = new kit::View(QRectF(280, 12, 20, 20), row);
        mark->setCornerRadius(10);
        mark->setUserInteractionEnabled(false);
        (i == 0 ? m_manImage : m_womenImage) = mark;
        if (i == 1) row->setTag(100);
        // Row 0 stands for 1 and row 1 for 2, the numbers that showMarks and save compare with.
        const int sex = i + 1;
        row->addAction(kit::ControlEvent::TouchUpInside, [this, sex] { choose(sex); });
    }
    m_saveButton = saveButton(this, [this] { save(); });
}

void SelectSexViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    m_targetContact = patients::contactParam(parameters());
    // Without a patient the sex counts as 0, so neither mark is lit.
    const int sex = m_targetContact ? m_targetContact->sex : 0;
    // A sex that is neither male nor female is not shown as either: the
    // user chooses.
    m_selectedSex = (sex == session::ContactSexMale || sex == session::ContactSexFemale) ? sex : 0;
    showMarks();
}

void SelectSexViewController::showMarks() {
    // At most one mark is coloured; with m_selectedSex at 0 both are transparent.
    m_manImage->setBackgroundColor(m_selectedSex == 1 ? ui::theme::accent() : QColor(Qt::transparent));
    m_womenImage->setBackgroundColor(m_selectedSex == 2 ? ui::theme::accent() : QColor(Qt::transparent));
}

void SelectSexViewController::choose(int sex) {
    // The choice stays on the page until save sends it; the patient object is not touched.
    m_selectedSex = sex;
    showMarks();
}

void SelectSexViewController::save() {
    // Covers the 0 set by viewWillAppear: nothing is sent until the user has tapped a row.
    if (m_selectedSex != 1 && m_selectedSex != 2) {
        ui::MixProgressHUD::showError(QStringLiteral("请选择性别"));
        return;
    }
    // The id is sent as a number here. A missing patient and an ID that yields no number both
    // leave it empty and end in the same message.
    const std::optional<qint64> id = m_targetContact ? patients::patientNumber(m_targetContact->ID) : std::nullopt;
    if (!id) {
        ui::MixProgressHUD::showError(QStringLiteral("保存失败"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("保存中..."));
    if (!m_task) m_task = std::make_unique<patients::UpdateContactTask>();
    // Only the id and the sex are sent; no other field of the patient is part of the request.
    m_task->startTaskWithParams({{QStringLiteral("id"), *id}, {QStringLiteral("sex"), m_selectedSex}},
                                busyUntilReply(m_saveButton, [this](const net::ResultPtr& result, const QVariant&) {
                                    ui::MixProgressHUD::dismiss();
                                    // After a failure the page stays open with the choice still
                                    // marked.
                                    if (!patients::codeAndFlagZero(result)) {
                                        ui::MixProgressHUD::showError(QStringLiteral("保存失败"));
                                        return;
                                    }
                                    ui::MixProgressHUD::showSuccess(QStringLiteral("保存成功"));
                                    // Saved: "保存" stays busy until the return.
                                    kit::after(0.5, busyUntilReply(m_saveButton, [this] { gotoBackPage(); }));
                                }));
}

// --- age ---

ChangeContactAgeViewController::ChangeContactAgeViewController() = default;

ChangeContactAgeViewController::~ChangeContactAgeViewController() = default;

void ChangeContactAgeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("年龄"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    // Not given the page as a delegate, unlike the mobile field further down; the input is checked
    // in save alone.
    m_ageTextField = patients::makeFormField(QRectF(10, ui::theme::kTopBarHeight + 10, 300, 40), QStringLiteral("请输入年龄"), view());
    m_ageTextField->setKeyboardType(kit::KeyboardType::NumberPad);
    m_saveButton = saveButton(this, [this] { save(); });
}

void ChangeContactAgeViewController::resetForNewVisit() {
    // Opened without a patient: nobody's age shows or is changed.
    m_targetContact.reset();
    m_ageTextField->setText(QString());
}

void ChangeContactAgeViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Without a patient in the parameters, the patient and the text already held are left as they
    // are.
    if (const auto contact = patients::contactParam(parameters())) {
        m_targetContact = contact;
        // Shows the recorded age again whenever the page comes into view with a patient, replacing
        // anything typed before.
        m_ageTextField->setText(QString::number(contact->age));
    }
}

// Moves the birth year by the difference between the two ages and keeps month and day. Born
// 1990-05-20, recorded as 34 and typed as 30, the year is 34 + 1990 - 30 = 1994, so the result is
// 1994-05-20. Working from the recorded age avoids the need for today's date. An empty result
// means that no new birthday can be given.
QString ChangeContactAgeViewController::changedBirthday(const QString& birthday, qint64 recordedAge, qint64 typedAge) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = QDate::fromString(birthday, QStringLiteral("yyyy-MM-dd"));
    // Both tests are needed: the pattern fixes the width, on which cutting the month out at
    // position 5 relies, and the date test rejects days that do not exist, such as 2001-02-30.
    if (!form.match(birthday).hasMatch() || !date.isValid()) return {};
    const qint64 year = recordedAge + date.year() - typedAge;
    if (year < 1 || year > 9999) return {};
    QDate moved(int(year), date.month(), date.day());
    // Only 29 February can fail to exist in another year. For 2000-02-29, recorded as 24 and typed
    // as 25, the year becomes 1999 and the day 28.
    if (!moved.isValid()) moved = QDate(int(year), date.month(), 28);
    // The month is copied from the old text, since it never changes; the day comes from the moved
    // date, since it may have become 28.
    return QStringLiteral("%1-%2-%3").arg(year).arg(birthday.mid(5, 2), moved.toString(QStringLiteral("dd")));
}

void ChangeContactAgeViewController::save() {
    endEditing();
    const QString text = m_ageTextField->text();
    if (util::StrUtils::isEmpty(text)) {
        ui::MixProgressHUD::showError(QStringLiteral("年龄不能为空!"));
        return;
    }
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    // At most three digits pass, so toInt cannot overflow, and signs, spaces and decimal points
    // are refused. Leading zeros are accepted: "007" counts as 7.
    if (!digits.match(text).hasMatch() || text.toInt() > kMaxAge) {
        ui::MixProgressHUD::showError(QStringLiteral("请填写0到150之间的年龄"));
        return;
    }
    const QString birthday =
        m_targetContact ? changedBirthday(kit::stringValue(m_targetContact->birthday), m_targetContact->age, text.toInt())
                        : QString();
    // This also catches a missing patient, for whom the birthday was left empty, so
    // m_targetContact is not null from here on.
    if (birthday.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("出生日期有误，无法修改年龄"));
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_task) m_task = std::make_unique<patients::UpdateContactTask>();
    // The age itself is not sent; the request carries the birthday worked out from it.
    m_task->startTaskWithParams({{QStringLiteral("id"), m_targetContact->ID}, {QStringLiteral("birthday"), birthday}},
                                busyUntilReply(m_saveButton, [this](const net::ResultPtr& result, const QVariant&) {
                                    ui::MixProgressHUD::dismiss();
                                    if (patients::codeAndFlagZero(result))
                                        ui::MixProgressHUD::showSuccess(QStringLiteral("更新成功！"));
                                    else
                                        ui::MixProgressHUD::showError(QStringLiteral("更新失败"));
                                    // Outside the branches: the page goes back after a failure as
                                    // well as after a success.
                                    gotoBackPage();
                                }));
}

// --- mobile ---

VerifyMobileViewController::VerifyMobileViewController() = default;

VerifyMobileViewController::~VerifyMobileViewController() = default;

void VerifyMobileViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("修改手机号"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    m_lblTips = new kit::Label(QRectF(15, ui::theme::kTopBarHeight + 10, 290, 60), view());
    // Zero lines means no limit, so a longer tip wraps within the label instead of being cut to
    // one line.
    m_lblTips->setNumberOfLines(0);
    m_lblTips->setFont(ui::theme::detailFont());
    m_lblTips->setTextColor(ui::theme::tipText());
    m_txtMobile = patients::makeFormField(QRectF(10, 144, 300, 40), QStringLiteral("请输入新手机号"), view());
    m_txtMobile->setKeyboardType(kit::KeyboardType::PhonePad);
    // Makes textFieldShouldChange below receive the edits of this field.
    m_txtMobile->setDelegate(this);
    m_btnSubmit = patients::makeBigButton(QRectF(10, 204, 300, 40), QStringLiteral("提交"), view());
    m_btnSubmit->addAction(kit::ControlEvent::TouchUpInside, [this] { btnSubmitClicked(); });
}

void VerifyMobileViewController::resetForNewVisit() {
    // Opened without a patient: no earlier patient's tip.
    m_lblTips->setText(QString());
    m_txtMobile->setText(QString());
    m_targetContact.reset();
}

void VerifyMobileViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (const auto contact = patients::contactParam(parameters())) {
        m_targetContact = contact;
        // The account holder's own record gets a different tip from that of any other patient.
        m_lblTips->setText(contact->relation == session::ContactRelationSelf ? holderTip() : otherTip());
    }
}

void VerifyMobileViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The typed number and the patient are dropped whenever the page leaves the screen;
    // viewWillAppear takes the patient from the parameters again, but the number has to be typed
    // anew.
    m_txtMobile->setText(QString());
    m_targetContact.reset();
}

bool VerifyMobileViewController::textFieldShouldChange(kit::TextField*, const kit::TextRange& range, const QString&) {
    // An edit may start at positions 0 to 10. With 11 characters in the field, one more typed at
    // the end would start at 11 and is refused. The number itself is checked on submit.
    return range.location < 11;
}

void VerifyMobileViewController::btnSubmitClicked() {
    endEditing();
    const QString mobile = m_txtMobile->text();
    if (!util::StringUtils::isValidateMobile(mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("手机号格式不正确"));
        return;
    }
    // Tested after the number, so a malformed number is reported first even when no patient is
    // set.
    if (!m_targetContact) {
        ui::MixProgressHUD::showError(QStringLiteral("手机号修改失败"), 0.3);
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_task) m_task = std::make_unique<patients::UpdateContactTask>();
    // Copied before the request, because viewWillDisappear may have dropped m_targetContact by the
    // time the reply comes.
    const QString oldMobile = kit::stringValue(m_targetContact->mobile);
    m_task->startTaskWithParams(
        {{QStringLiteral("id"), m_targetContact->ID}, {QStringLiteral("mobile"), mobile}},
        busyUntilReply(m_btnSubmit, [this, oldMobile](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            // Code and flag read as texts; a missing one is a failure.
            const bool ok = result && !kit::isAbsent(result->code()) && !kit::isAbsent(result->flag()) &&
                            kit::stringValue(result->code()) == QStringLiteral("0") &&
                            kit::stringValue(result->flag()) == QStringLiteral("0");
            if (!ok) {
                // The server's own text is preferred, with the general one as fallback. The page
                // stays open and keeps the number for another try.
                ui::MixProgressHUD::showError(patients::messageOr(result, QStringLiteral("手机号修改失败")), 0.3);
                return;
            }
            ui::MixProgressHUD::showSuccess(QStringLiteral("手机号修改成功"), 0.3);
            const auto profile = session::UserCenter::shareCenter().profile();
            // The old number is compared, not the new one: if the patient shared the account's
            // mobile, that one may now be outdated too. An empty old number never counts as a
            // match, even if the profile's is empty as well.
            if (profile && !oldMobile.isEmpty() && oldMobile == profile->mobile) {
                ui::VTAlertView::showAlertWithTitle(
                    QStringLiteral("就诊人手机号码修改成功"), QStringLiteral("是否同时更新您账号的绑定手机号？"),
                    QStringLiteral("现在就去"), QStringLiteral("稍后再说"),
                    visit().guard([this] { gotoPage(QStringLiteral("S30025")); }),
                    visit().guard([this] { gotoBackPage(); }));
                // The alert's two buttons take over from here: the first opens S30025, the second
                // goes back. Without this return the page would go back while the question is
                // still open.
                return;
            }
            gotoBackPage();
        }));
}
