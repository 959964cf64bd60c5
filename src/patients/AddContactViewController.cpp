/*
 * Runs the form that adds a patient, from typed text to the page that follows a successful save.
 * viewDidLoad builds the controls once, and viewWillAppear empties them and decides the default
 * flag at each appearance. Saving goes through three steps: the fields are checked, a
 * session::Contact is built and shown for confirmation, and addContact posts it. The birth date is
 * taken from the ID-card number and serves both to check the typed age and as a value sent to the
 * back-end.
 */
#include "AddContactViewController.h"

#include "PatientPages.h"

#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "ui/VTAlertView.h"
#include "util/StringUtils.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

AddContactViewController::AddContactViewController() = default;

AddContactViewController::~AddContactViewController() = default;

void AddContactViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("添加就诊人"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const double width = view()->frame().width();
    double y = 74;
    // Stacks the fields from top to bottom: each is 38 high and the next starts 48 lower. The
    // first lies at 74 and the fifth at 266, which leaves y at 314 for the default-patient row.
    auto next = [&](const QString& placeholder) {
        auto* field = patients::makeFormField(QRectF(10, y, width - 20, 38), placeholder, view());
        y += 48;
        return field;
    };
    m_tfName = next(QStringLiteral("姓名    请输入真实姓名，不可修改"));
    m_tfIDNO = next(QStringLiteral("身份证   请输入真实身份证，不可修改"));
    m_tfMobileNO = next(QStringLiteral("手机号   预约相关信息会发送至就诊人手机"));
    m_tfGender = next(QStringLiteral("性别   必填"));
    m_tfAge = next(QStringLiteral("年龄   必填"));
    m_tfMobileNO->setKeyboardType(kit::KeyboardType::PhonePad);
    m_tfAge->setKeyboardType(kit::KeyboardType::NumberPad);
    patients::addKeyboardDoneBar(m_tfAge, view());
    patients::endEditingOnTapOutside(this);
    ui::TextFieldExtend::setLogicNextField(m_tfName, m_tfIDNO);
    ui::TextFieldExtend::setLogicNextField(m_tfIDNO, m_tfMobileNO);
    // The chain goes from mobile straight to age, because the sex field between them takes no
    // typing.
    ui::TextFieldExtend::setLogicNextField(m_tfMobileNO, m_tfAge);
    // The sex is chosen, not typed: a clear control lies over its field.
    auto* genderCover = new kit::Control(m_tfGender->frame(), view());
    genderCover->addAction(kit::ControlEvent::TouchUpInside, [this] { handleSingleTapFrom(); });
    genderCover->show();

    m_tfDefaultContact = new kit::Control(QRectF(10, y, width - 20, 38), view());
    m_tfDefaultContact->setBackgroundColor(Qt::white);
    m_tfDefaultContact->setBorderWidth(1);
    m_tfDefaultContact->setBorderColor(ui::theme::lightGrey());
    m_tfDefaultContact->setCornerRadius(3);
    auto* caption = new kit::Label(QRectF(10, 0, 200, 38), m_tfDefaultContact);
    caption->setText(QStringLiteral("设置为默认就诊人"));
    caption->setFont(ui::theme::smallFont());
    m_defaultMark = new kit::View(QRectF(width - 20 - 35, 9.5, 19, 19), m_tfDefaultContact);
    m_defaultMark->setBorderWidth(1);
    m_defaultMark->setCornerRadius(9.5);
    // The mark and the caption let touches through, so a tap on either still reaches the row and
    // toggles the choice.
    m_defaultMark->setUserInteractionEnabled(false);
    caption->setUserInteractionEnabled(false);
    m_tfDefaultContact->addAction(kit::ControlEvent::TouchUpInside, [this] { isDefaultClick(); });
    y += 58;
    m_btnSaveContact = patients::makeBigButton(QRectF(10, y, width - 20, 40), QStringLiteral("保存"), view());
    m_btnSaveContact->addAction(kit::ControlEvent::TouchUpInside, [this] { btnSaveContactClicked(); });
}

void AddContactViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Clearing must come before the parameters are read: it also sets the default flag to false
    // and would undo the value chosen below.
    clearData();
    if (parameters().contains(QStringLiteral("contactList"))) {
        // The account's first patient always becomes its default one.
        const bool first = patients::contactsOf(parameters().value(QStringLiteral("contactList"))).isEmpty();
        // With an empty contact list the row is hidden and the flag is forced to true, so the user
        // cannot turn it off. With one or more contacts the row is shown and the flag starts as
        // false.
        m_tfDefaultContact->setHidden(first);
        m_isDefaultContact = first;
    }
    // clearData painted the mark white, so it is painted again from the final flag.
    m_defaultMark->setBackgroundColor(m_isDefaultContact ? ui::theme::accent() : QColor(Qt::white));
}

// The row does not exist before viewDidLoad; until then the answer is false.
bool AddContactViewController::defaultControlShown() const { return m_tfDefaultContact && !m_tfDefaultContact->isHidden(); }

// Writes to the controls without a null check, so viewDidLoad must have run before it is called.
void AddContactViewController::clearData() {
    for (kit::TextField* field : {m_tfName, m_tfIDNO, m_tfMobileNO, m_tfGender, m_tfAge}) field->setText(QString());
    m_isDefaultContact = false;
    m_defaultMark->setBackgroundColor(Qt::white);
}

void AddContactViewController::handleSingleTapFrom() {
    endEditing();
    patients::showSexChooser(view(), visit().guard([this](const QString& sex) { m_tfGender->setText(sex); }));
}

void AddContactViewController::isDefaultClick() {
    m_isDefaultContact = !m_isDefaultContact;
    m_defaultMark->setBackgroundColor(m_isDefaultContact ? ui::theme::accent() : QColor(Qt::white));
}

QString AddContactViewController::birthdayFromIdCard(const QString& card) {
    const QString digits = util::StringUtils::getBirthdayFromId(card);
    // Parsing as a date rejects days that do not exist: "19900307" becomes "1990-03-07", while
    // "19900230" gives a null string.
    const QDate date = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool AddContactViewController::ageFitsBirthday(int age, const QDate& birthday, const QDate& today) {
    if (!birthday.isValid()) return false;
    int lived = today.year() - birthday.year();
    // Takes one year off when this year's birthday is still to come. Born 2000-06-15 and asked on
    // 2024-03-01, the year difference is 24 but 23 years are lived, so both 23 and 24 fit. From
    // 2024-06-15 to the end of that year both counts are 24 and no other age fits.
    if (today < birthday.addYears(lived)) --lived;
    return age == lived || age == today.year() - birthday.year();
}

void AddContactViewController::btnSaveContactClicked() {
    endEditing();
    const QString name = m_tfName->text();
    const QString card = m_tfIDNO->text();
    const QString mobile = m_tfMobileNO->text();
    const QString sex = m_tfGender->text();
    const QString ageText = m_tfAge->text();
    const QDate today = kit::currentDateTime().date();
    const QString birthday = birthdayFromIdCard(card);
    // Holds the first fault found, so the user sees one message at a time. Empty name, card and
    // mobile are reported before wrong formats, and sex and age come last. The age test relies on
    // this order: by then the branch for the card has ensured that the birthday is not empty.
    QString fault;
    if (name.isEmpty())
        fault = QStringLiteral("请填写真实姓名");
    else if (card.isEmpty())
        fault = QStringLiteral("请填写真实身份证号码");
    else if (mobile.isEmpty())
        fault = QStringLiteral("请填写真实电话");
    else if (!patients::isAcceptableIdCard(card) || birthday.isEmpty())
        fault = QStringLiteral("身份证号码格式不正确");
    else if (!util::StringUtils::isValidateMobile(mobile))
        fault = QStringLiteral("电话号码格式不正确");
    else if (sex.isEmpty())
        fault = QStringLiteral("请选择您的性别");
    else if (ageText.isEmpty())
        fault = QStringLiteral("请填写年龄");
    else if (!ageFitsBirthday(kit::intValue(ageText), QDate::fromString(birthday, Qt::ISODate), today))
        fault = QStringLiteral("年龄与身份证号码不符");
    if (!fault.isEmpty()) {
        ui::MixProgressHUD::showError(fault);
        return;
    }
    session::Contact contact;
    contact.cardNO = card;
    contact.name = name;
    contact.mobile = mobile;
    // An empty sex was refused above, so whatever is not "男" counts as female here.
    contact.sex = sex == QStringLiteral("男") ? session::ContactSexMale : session::ContactSexFemale;
    contact.relation = session::ContactRelationFamily;
    contact.isDefault = m_isDefaultContact;
    contact.age = kit::intValue(ageText);
    contact.birthday = birthday;
    // The contact is captured by value: what gets posted is what was checked, even if a field
    // changes while the alert is open. "返回修改" has no handler and leaves the form as filled in.
    ui::VTAlertView::showAlertWithTitle(QString(), confirmMessage(), QStringLiteral("确认保存"),
                                        QStringLiteral("返回修改"),
                                        visit().guard([this, contact] { addContact(contact); }), nullptr);
}

void AddContactViewController::addContact(const session::Contact& contact) {
    // A confirmation that arrives while an earlier save is still running is dropped, so the
    // patient is not posted twice.
    if (m_btnSaveContact->isBusy()) return;
    ui::MixProgressHUD::show(QStringLiteral("正在添加就诊人..."));
    const QVariantMap params{
        {QStringLiteral("cardNo"), contact.cardNO},
        {QStringLiteral("name"), contact.name},
        {QStringLiteral("mobile"), contact.mobile},
        {QStringLiteral("sex"), contact.sex},
        {QStringLiteral("relation"), QString::number(contact.relation)},
        {QStringLiteral("isDefault"), contact.isDefault ? 1 : 0},
        // The ID card's own birth date: the typed age was checked against it.
        {QStringLiteral("birthday"), contact.birthday},
    };
    if (!m_task) m_task = std::make_unique<patients::AddContactTask>();
    // Read before the request starts and carried into the reply, where it tells the visit-card
    // page whether to open in its select mode. A page without page info counts as not coming from
    // the picker.
    const bool fromPicker = pageInfo() && pageInfo()->ID == QStringLiteral("S30014");
    m_task->startTaskWithParams(params, busyUntilReply(m_btnSaveContact, [this, fromPicker](const net::ResultPtr& result,
                                                                                            const QVariant&) {
        if (patients::codeAndFlagZero(result)) {
            ui::MixProgressHUD::showSuccess(QStringLiteral("添加成功"));
            const QVariant patientId = result->patientId();
            // The patient is saved: "保存" stays busy until the page moves on,
            // so a second one cannot add it again.
            if (kit::isAbsent(patientId) || kit::isNull(patientId)) {
                // The patient was saved but the reply names no id, and the visit-card page is
                // opened with one. The form is emptied and the user goes back instead.
                clearData();
                kit::after(0.3, busyUntilReply(m_btnSaveContact, [this] { gotoBackPage(); }));
                return;
            }
            kit::after(0.3, busyUntilReply(m_btnSaveContact, [this, patientId, fromPicker] {
                gotoPage(QStringLiteral("S30028"),
                         {{QStringLiteral("patientId"), patientId}, {QStringLiteral("selectModel"), fromPicker}});
            }));
            return;
        }
        // A cancelled request is no failure to the user, so it ends without an error message.
        if (patients::isCancelled(result)) return;
        ui::MixProgressHUD::showError(patients::messageOr(result, QStringLiteral("添加失败")), 0.5);
    }));
}
