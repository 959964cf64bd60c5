/*
 * Builds a bordered panel with two captions and two value labels once, then fills the values from
 * the shared user centre on each appearance, so a profile changed in the meantime shows up on
 * return.
 */
#include "Authentication_alreadyViewController.h"

#include "AccountForm.h"

#include "session/UserCenter.h"

#include "kit/ui/Label.h"
#include "ui/Theme.h"

namespace {

kit::Label* makeLabel(kit::View* parent, const QRectF& frame, const QString& text = {}) {
    auto* label = new kit::Label(frame);
    parent->addSubview(label);
    label->setFont(ui::theme::bodyFont());
    label->setText(text);
    return label;
}

} // namespace

void Authentication_alreadyViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("实名认证"));
    m_upView = new kit::View(QRectF(15, 84, 290, 90));
    view()->addSubview(m_upView);
    m_upView->setBackgroundColor(Qt::white);
    m_upView->setBorderWidth(1);
    m_upView->setBorderColor(Qt::black);
    m_name = makeLabel(m_upView, QRectF(12, 8, 80, 36), QStringLiteral("姓名"));
    m_card = makeLabel(m_upView, QRectF(12, 46, 80, 36), QStringLiteral("身份证号"));
    m_nameLabel = makeLabel(m_upView, QRectF(92, 8, 190, 36));
    m_idLabel = makeLabel(m_upView, QRectF(92, 46, 190, 36));
}

void Authentication_alreadyViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const auto profile = session::UserCenter::shareCenter().profile();
    // The profile may be null; both values then come out empty, the second because the mask
    // returns nothing for a short text.
    m_nameLabel->setText(profile ? profile->userName : QString());
    m_idLabel->setText(maskedIdentityCard(profile ? profile->identityCard : QString()));
}

QString Authentication_alreadyViewController::maskedIdentityCard(const QString& card) {
    // The number of stars is fixed and does not reveal the length: "ABCDEFGHIJKL" becomes
    // "ABCD**********IJKL".
    if (card.size() < 5) return {};
    return card.left(4) + QStringLiteral("**********") + card.right(4);
}
