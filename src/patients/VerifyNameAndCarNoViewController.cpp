/*
 * Fills a form with a patient and a card number and has the server check the two together. A visit
 * for which isPush() holds clears the form and loads the patient list; any other appearance only
 * shows the current choice again. That choice lives in the shared OrderInfoManager, not here, so a
 * patient picked on another page is found on return. Showing a patient also requests its last
 * card, and that reply fills the card field. The confirm button then sends both values and, on
 * success, passes them to the next page.
 */
#include "VerifyNameAndCarNoViewController.h"

#include "PatientPages.h"

#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

VerifyNameAndCarNoViewController::VerifyNameAndCarNoViewController() = default;

VerifyNameAndCarNoViewController::~VerifyNameAndCarNoViewController() = default;

void VerifyNameAndCarNoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const double width = view()->frame().width();
    const QFont font = ui::theme::smallFont();

    m_selectButton = new kit::Button(QRectF(10, ui::theme::kTopBarHeight + 20, width - 20, 40), view());
    m_selectButton->setBackgroundColor(Qt::white);
    m_selectButton->setBorderWidth(1);
    m_selectButton->setBorderColor(ui::theme::lightGrey());
    m_selectButton->setCornerRadius(3);
    m_selectButton->setTitleColor(ui::theme::chooserText());
    m_selectButton->setTitleFont(font);
    m_selectButton->addAction(kit::ControlEvent::TouchUpInside, [this] { selectContactBtn(); });
    auto* caption = new kit::Label(QRectF(10, 0, 70, 40), m_selectButton);
    caption->setText(QStringLiteral("就诊人"));
    caption->setFont(font);
    caption->setTextColor(ui::theme::formCaption());
    // The caption lies inside the button, so it gives up touches to let a tap on it count as a tap
    // on the button.
    caption->setUserInteractionEnabled(false);

    // From here down the rows stand at fixed heights: field 134 to 174, confirm button 194 to 234,
    // hint and link from 244. Only the chooser above follows kTopBarHeight, so changing that
    // constant moves it alone.
    m_textField = patients::makeFormField(QRectF(10, 134, width - 20, 40), QStringLiteral("请输入就诊卡号"), view());
    m_textField->setDelegate(this);
    m_textField->setReturnKeyType(kit::ReturnKeyType::Done);

    m_confirmButton = patients::makeBigButton(QRectF(10, 194, width - 20, 40), QStringLiteral("确定"), view());
    m_confirmButton->setBackgroundColor(Qt::transparent);
    m_confirmButton->addAction(kit::ControlEvent::TouchUpInside, [this] { confirmBtnClick(); });

    m_textView = new kit::Label(QRectF(12, 244, width - 24, 80), view());
    m_textView->setNumberOfLines(0);
    m_textView->setFont(ui::theme::detailFont());
    m_textView->setTextColor(ui::theme::tipText());
    m_textView->setText(QStringLiteral("提示：1.手术需到医院预约，预约好后请输入您的就诊卡号查询相关情况；\n"
                                       "2.仅支持部分手术信息查询，以医院护士告知为准。"));

    // The link overlaps the hint's area. viewWillAppear hides both on a pushed visit and then
    // shows at most one of them.
    m_btnWenti = new kit::Button(QRectF(width - 130, 244, 120, 30), view());
    const QString link = QStringLiteral("常见问题查询");
    m_btnWenti->setTitle(link);
    m_btnWenti->setTitleColor(ui::theme::accent());
    QFont underlined = font;
    underlined.setUnderline(true);
    m_btnWenti->setTitleFont(underlined);
    m_btnWenti->addAction(kit::ControlEvent::TouchUpInside, [this] { WentiClint(); });

    kit::NotificationCenter::defaultCenter().addObserver(kit::Keyboard::willShowNotification(), this,
                                                         [this](const kit::Notification&) { keyBoardShow(); });
}

// False before viewDidLoad has built the label, as the pointer is still null then.
bool VerifyNameAndCarNoViewController::hintShown() const { return m_textView && !m_textView->isHidden(); }

bool VerifyNameAndCarNoViewController::linkShown() const { return m_btnWenti && !m_btnWenti->isHidden(); }

// The card field is emptied at every appearance, so a typed number does not survive a trip to
// another page; showChosen asks for the patient's last card again.
void VerifyNameAndCarNoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    m_textField->setText(QString());
    if (isPush()) {
        m_btnWenti->setHidden(true);
        m_textView->setHidden(true);
        const QString title = kit::stringValue(parameters().value(QStringLiteral("fromPageName")));
        setTitle(title);
        // The report title shows the link, the queue title shows neither, and any other title, the
        // surgery one included, shows the hint.
        if (title == reportTitle())
            m_btnWenti->setHidden(false);
        else if (title != queueTitle())
            m_textView->setHidden(false);
        // Cleared before the request starts, so selectContactBtn hands on no list from an earlier
        // visit while the new one is loading.
        m_contacts.clear();
        m_contactsLoaded = false;
        m_selectButton->setTitle(QString());
        loadContacts();
        // The held patient is not shown yet: the list reply first decides whether it may stay
        // selected.
        return;
    }
    showChosen();
}

// The widgets are tested because they are null until viewDidLoad has run. The shared selection is
// left alone here; loadContacts settles it.
void VerifyNameAndCarNoViewController::resetForNewVisit() {
    m_contacts.clear();
    m_contactsLoaded = false;
    if (m_selectButton) m_selectButton->setTitle(QString());
    if (m_textField) m_textField->setText(QString());
}

// With nobody selected the button keeps its present title, so callers that need it blank must
// clear it first. Otherwise each call also starts a card request.
void VerifyNameAndCarNoViewController::showChosen() {
    const session::ContactPtr chosen = session::OrderInfoManager::shareManager()->selectedContact;
    if (!chosen) return;
    m_selectButton->setTitle(kit::stringValue(chosen->name));
    getLastHealthCardNoWithContactId(chosen->ID);
}

// Settles the shared selection from the reply: a failure clears it, the first default patient
// replaces it, and without a default the held patient stays only if its ID is listed. With
// patients 3 and 7, no default and 7 held, 7 stays; with 9 held, nobody is selected.
void VerifyNameAndCarNoViewController::loadContacts() {
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    if (!m_listTask) m_listTask = std::make_unique<patients::QueryContactsTask>();
    m_listTask->startTaskWithParams({}, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        bool ok = false;
        const patients::ContactList contacts = patients::contactsOf(data, &ok);
        // A reply with good codes but no "items" array counts as a failure too.
        if (!patients::codeAndFlagZero(result) || !ok) {
            // Without the list a patient held from elsewhere cannot be known
            // to be this account's: the page shows none and checks none
            // until one is picked.
            session::OrderInfoManager::shareManager()->selectedContact = nullptr;
            if (result && !result->message().isEmpty() && !patients::isCancelled(result))
                ui::MixProgressHUD::showError(result->message());
            return;
        }
        m_contacts = contacts;
        m_contactsLoaded = true;
        auto* selection = session::OrderInfoManager::shareManager();
        for (const auto& contact : contacts) {
            if (contact->isDefault) {
                selection->selectedContact = contact;
                showChosen();
                return;
            }
        }
        // No default patient: a patient held from elsewhere counts only when
        // it is one of this account's patients, so the check never runs for
        // a patient the page does not show.
        const session::ContactPtr held = selection->selectedContact;
        // The listed object replaces the held one, so the name and ID shown come from the fresh
        // reply.
        session::ContactPtr listed;
        for (const auto& contact : contacts)
            if (held && kit::stringValue(contact->ID) == kit::stringValue(held->ID)) listed = contact;
        selection->selectedContact = listed;
        showChosen();
    }));
}

// Each call takes a new number and its reply compares it with the latest. If patient A is asked
// for as 1 and B as 2, A's late reply still carries 1 and is dropped, so A's card never appears
// beside B's name.
void VerifyNameAndCarNoViewController::getLastHealthCardNoWithContactId(const QVariant& contactId) {
    if (!m_cardTask) m_cardTask = std::make_unique<patients::GetLastHealthCardNoTask>();
    const int generation = ++m_cardGeneration;
    m_cardTask->startTaskWithParams({{QStringLiteral("patientId"), contactId}},
                                    visit().guard([this, generation](const net::ResultPtr&, const QVariant& data) {
                                        // Only the card of the patient asked for last.
                                        if (generation != m_cardGeneration) return;
                                        // Without a text the field stays as it is; a text replaces
                                        // whatever was typed while the request ran.
                                        if (kit::isText(data)) m_textField->setText(data.toString());
                                    }));
}

void VerifyNameAndCarNoViewController::selectContactBtn() {
    QVariantMap params{{QStringLiteral("selectMode"), true}};
    // The key is left out until a list has loaded, which keeps "not loaded" distinct from a loaded
    // but empty list.
    if (m_contactsLoaded) params.insert(QStringLiteral("contacts"), patients::wrapContacts(m_contacts));
    gotoPage(QStringLiteral("S30013"), params);
}

void VerifyNameAndCarNoViewController::confirmBtnClick() {
    hideKeyboard();
    const session::ContactPtr chosen = session::OrderInfoManager::shareManager()->selectedContact;
    if (!chosen) {
        ui::MixProgressHUD::showError(choosePatientText());
        return;
    }
    const QString card = m_textField->text();
    if (card.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡"));
        return;
    }
    ui::MixProgressHUD::show(QString());
    if (!m_verifyTask) m_verifyTask = std::make_unique<patients::VerifyContactCardTask>();
    // The ID and card are captured by value, so the next page receives the pair that was checked
    // even if the selection or field changes before the reply.
    const QVariant contactId = chosen->ID;
    m_verifyTask->startTaskWithParams(
        {{QStringLiteral("patientId"), contactId}, {QStringLiteral("cardNo"), card}},
        busyUntilReply(m_confirmButton, [this, contactId, card](const net::ResultPtr& result, const QVariant&) {
            // The verify task hands on its reply untested, so the codes must be tested here.
            if (!patients::codeAndFlagZero(result)) {
                ui::MixProgressHUD::showError(patients::messageOr(result, QStringLiteral("验证失败")));
                return;
            }
            const QString shown = title();
            const QString next = kit::stringValue(parameters().value(QStringLiteral("nextPageId")));
            // Only the three known titles lead on to another page; under any other title a
            // successful check just closes the progress display.
            if (shown != surgeryTitle() && shown != queueTitle() && shown != reportTitle()) {
                ui::MixProgressHUD::dismiss();
                return;
            }
            ui::MixProgressHUD::dismiss();
            gotoPage(next, {{QStringLiteral("contactId"), contactId}, {QStringLiteral("cardNo"), card}});
        }));
}

void VerifyNameAndCarNoViewController::WentiClint() {
    gotoPage(QStringLiteral("S300115"), {{QStringLiteral("isUrl"), QStringLiteral("changjian")}});
}

void VerifyNameAndCarNoViewController::keyBoardShow() {
    // The notification can arrive while this page is not on show; no cover is wanted then.
    if (!isViewLoaded() || !view()->isVisible()) return;
    if (!m_noKeyboardControl) {
        // A control the size of the page, made once and raised each time, so a tap beside the
        // keyboard closes it instead of pressing what lies beneath.
        m_noKeyboardControl = new kit::Control(QRectF(QPointF(0, 0), view()->frame().size()), view());
        m_noKeyboardControl->addAction(kit::ControlEvent::TouchUpInside, [this] { hideKeyboard(); });
    }
    m_noKeyboardControl->show();
    m_noKeyboardControl->raise();
}

// Hiding the cover gives the widgets beneath their taps back, so every way of ending input should
// go through here.
void VerifyNameAndCarNoViewController::hideKeyboard() {
    if (m_textField) m_textField->resignFirstResponder();
    if (m_noKeyboardControl) m_noKeyboardControl->hide();
}

bool VerifyNameAndCarNoViewController::textFieldShouldReturn(kit::TextField*) {
    hideKeyboard();
    return true;
}
