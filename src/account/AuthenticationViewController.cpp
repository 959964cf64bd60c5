/*
 * Runs a two-field identity form: viewDidLoad builds it once, viewWillAppear empties and refills
 * it on each appearance, and submitBtnClick checks and sends it. A success leads, after half a
 * second, to goNextPage, which picks the destination from the page parameters. While the keyboard
 * is up, a transparent layer found by its tag lies over the page, so that a tap outside the panel
 * closes the keyboard. keyboardWillShow adds that layer; a tap on it, the return key or a new
 * visit takes it away.
 */
#include "AuthenticationViewController.h"

#include "AccountForm.h"
#include "UpdateProfileTask.h"

#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "util/StringUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "ui/Theme.h"

#include <memory>

AuthenticationViewController::AuthenticationViewController() = default;

AuthenticationViewController::~AuthenticationViewController() {
    // The id stays 0 until viewDidLoad registers the observer, so a page destroyed before it loads
    // has nothing to remove.
    if (m_keyboardObserver) kit::NotificationCenter::defaultCenter().removeObserver(m_keyboardObserver);
}

void AuthenticationViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("实名认证"));

    m_rightBtn = new kit::Button(QRectF(0, 0, 70, 30));
    m_rightBtn->setTitle(QStringLiteral("以后再填"));
    m_rightBtn->setTitleColor(Qt::white);
    m_rightBtn->setTitleFont(ui::theme::bodyFont());
    m_rightBtn->addAction(kit::ControlEvent::TouchUpInside, [this] { gotoPage(QStringLiteral("S10000")); });
    setRightBarButton(m_rightBtn);

    // The panel: the account's mobile number, the two fields and the button.
    m_backViewForNameCarNo = new kit::View(QRectF(0, 74, 320, 230));
    view()->addSubview(m_backViewForNameCarNo);
    auto* mobileCaption = new kit::Label(QRectF(15, 0, 90, 36));
    m_backViewForNameCarNo->addSubview(mobileCaption);
    mobileCaption->setFont(ui::theme::bodyFont());
    mobileCaption->setText(QStringLiteral("手机号码"));
    m_mobilNoLabel = new kit::Label(QRectF(105, 0, 200, 36));
    m_backViewForNameCarNo->addSubview(m_mobilNoLabel);
    m_mobilNoLabel->setFont(ui::theme::bodyFont());
    m_mobilNoLabel->setTextColor(ui::theme::hintText());

    m_nameTextField = account::makeField(m_backViewForNameCarNo, QRectF(15, 44, 290, 42), QStringLiteral("真实姓名"),
                                         false, kit::KeyboardType::Default);
    m_cardNoTextField = account::makeField(m_backViewForNameCarNo, QRectF(15, 96, 290, 42),
                                           QStringLiteral("身份证号码"), false, kit::KeyboardType::Ascii);
    // Both fields report to this page, which is how their Done key reaches textFieldShouldReturn.
    m_nameTextField->setDelegate(this);
    m_cardNoTextField->setDelegate(this);
    m_nameTextField->setReturnKeyType(kit::ReturnKeyType::Done);
    m_cardNoTextField->setReturnKeyType(kit::ReturnKeyType::Done);
    m_submitBtn = account::makeBigButton(m_backViewForNameCarNo, QRectF(15, 158, 290, 44), QStringLiteral("提交"),
                                         [this] { submitBtnClick(); });

    // The lambda holds a plain this, so it tests the token first and does nothing once the page's
    // lifetime has ended.
    const kit::Lifetime::Token alive = lifetime().token();
    m_keyboardObserver = kit::NotificationCenter::defaultCenter().addObserver(
        kit::Keyboard::willShowNotification(), [alive, this](const kit::Notification&) {
            if (alive) keyboardWillShow();
        });
}

void AuthenticationViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    m_nextPageId.clear();
    m_nameTextField->setText(QString());
    m_cardNoTextField->setText(QString());
    m_mobilNoLabel->setText(QString());
    // A missing key gives an empty id, which goNextPage takes as "go back".
    m_nextPageId = parameters().value(QStringLiteral("nextPageId")).toString();

    // One class serves two page ids, so the choice is made on each appearance; without page info
    // the skip button stays visible.
    const bool laterHidden = pageInfo() && pageInfo()->ID == QLatin1String("S30019");
    m_rightBtn->setHidden(laterHidden);

    // Only an 11-character number is shown masked, for instance 13800001234 as 138****1234; with
    // any other length the label stays empty. A "mobile" parameter is written afterwards, so it
    // replaces this text and appears unmasked.
    if (const auto profile = session::UserCenter::shareCenter().profile(); profile && profile->mobile.size() == 11)
        m_mobilNoLabel->setText(QStringLiteral("%1****%2").arg(profile->mobile.left(3), profile->mobile.right(4)));
    // Right after registration no profile is loaded yet: the number given.
    if (parameters().contains(QStringLiteral("mobile")))
        m_mobilNoLabel->setText(parameters().value(QStringLiteral("mobile")).toString());
}

void AuthenticationViewController::resetForNewVisit() {
    // The fields are cleared on every appearance; what the last visit may
    // leave is the layer that caught a touch while its keyboard showed.
    removeTouchCatcher();
}

void AuthenticationViewController::submitBtnClick() {
    const QString name = m_nameTextField->text();
    const QString idNo = m_cardNoTextField->text();
    if (!util::StringUtils::isChineseCharacter(name)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入中文姓名"));
        return;
    }
    if (!util::StringUtils::isValidateIDCard(idNo)) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入正确的身份证号"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("发送请求中..."));
    // The account's profile: the answer belongs to the session that sent it
    // (after a sign-out it changes nothing here), and "提交" waits for it.
    auto task = std::make_shared<UpdateProfileTask>();
    // The handler captures task, so the task object lives at least as long as the handler that
    // waits for its reply.
    task->startTaskWithParams(
        {{QStringLiteral("name"), name}, {QStringLiteral("identityNo"), idNo}},
        busyUntilReply(m_submitBtn, forSession([this, task](const net::ResultPtr& result, const QVariant&) {
            // Closed before the outcome is looked at, because a cancelled request returns below
            // without a message and would otherwise leave the progress display up.
            ui::MixProgressHUD::dismiss();
            if (account::succeeded(result)) {
                ui::MixProgressHUD::showSuccess(QStringLiteral("认证成功"));
                kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
                // "提交" stays held until the page moves on.
                kit::after(0.5, busyUntilReply(m_submitBtn, [this] { goNextPage(); }));
                return;
            }
            if (account::cancelled(result)) return;
            // A null result or an empty message leaves just the general text; otherwise the
            // message follows it after a colon.
            const QString message = result ? result->message() : QString();
            ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("认证失败")
                                                            : QStringLiteral("认证失败：") + message);
        })));
}

// A "nextPageParams" value counts only if it really holds a map; any other type is ignored and
// this page's own dictionary is passed on, "nextPageId" included.
void AuthenticationViewController::goNextPage() {
    const QVariant given = parameters().value(QStringLiteral("nextPageParams"));
    if (!m_nextPageId.isEmpty()) gotoPage(m_nextPageId, given.typeId() == QMetaType::QVariantMap ? given.toMap() : parameters());
    else gotoBackPage();
}

void AuthenticationViewController::keyboardWillShow() {
    // The notification is not addressed to one page, so a page that is off screen ignores it. The
    // tag test keeps a second notification from stacking another layer on the first.
    if (!isOnScreen() || view()->viewWithTag(kTouchCatcherTag)) return;
    auto* catcher = new kit::View(view()->bounds());
    catcher->setTag(kTouchCatcherTag);
    catcher->setBackgroundColor(Qt::transparent);
    view()->addSubview(catcher);
    const kit::Lifetime::Token alive = lifetime().token();
    auto* tap = new kit::TapGestureRecognizer([alive, this](kit::GestureRecognizer&) {
        if (!alive) return;
        removeTouchCatcher();
        // There are just two fields, so if the name is not being edited the card number is the one
        // to release.
        if (m_nameTextField->isEditing()) m_nameTextField->resignFirstResponder();
        else m_cardNoTextField->resignFirstResponder();
    });
    tap->attachTo(catcher);
    // The new layer lies above everything added before it. Raising the panel puts the fields and
    // the submit button back on top, so they still receive their own taps.
    m_backViewForNameCarNo->raise();
}

void AuthenticationViewController::removeTouchCatcher() {
    // Deletion is deferred because one caller is the tap handler attached to this very layer,
    // which must not be destroyed while it is still handling the event.
    if (QWidget* catcher = view()->viewWithTag(kTouchCatcherTag)) catcher->deleteLater();
}

bool AuthenticationViewController::textFieldShouldReturn(kit::TextField* field) {
    // The return key closes the keyboard without a tap on the layer, which would otherwise stay
    // over the page and swallow the next touch.
    removeTouchCatcher();
    field->resignFirstResponder();
    return true;
}
