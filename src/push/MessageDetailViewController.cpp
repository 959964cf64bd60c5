/*
 * Shows one stored message and lets the user delete it after a question. The widgets are built
 * once, and each appearance fills them from the "message" parameter, so nothing from the previous
 * opening stays visible. Deleting goes through PushMessageManager and then leaves the page.
 */
#include "MessageDetailViewController.h"

#include "PushMessageManager.h"

#include "ui/Theme.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

MessageDetailViewController::MessageDetailViewController() = default;

void MessageDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    // Content starts below the navigation bar.
    const double width = view()->frame().width();
    const double top = ui::theme::kTopBarHeight;
    m_backView = new kit::View(QRectF(0, top + 10, width, view()->frame().height() - top - 10), view());
    m_backView->setBackgroundColor(Qt::white);

    m_titleLab = new kit::Label(QRectF(15, 12, width - 30, 22), m_backView);
    m_titleLab->setFont(kit::boldSystemFont(16));
    m_titleLab->setTextColor(Qt::black);

    m_timeLab = new kit::Label(QRectF(15, 38, width - 30, 18), m_backView);
    m_timeLab->setFont(ui::theme::detailFont());
    m_timeLab->setTextColor(ui::theme::grey());

    // The height leaves 62 above for title and time and 70 below for the button. In a panel 500
    // high the text runs from 62 to 430 and the button from 440 to 480.
    m_textView = new kit::TextView(QRectF(10, 62, width - 20, m_backView->frame().height() - 62 - 70), m_backView);
    m_textView->setEditable(false);

    m_deleteButton = new kit::Button(QRectF(15, m_backView->frame().height() - 60, width - 30, 40), m_backView);
    m_deleteButton->setTitle(QStringLiteral("删除"));
    m_deleteButton->setTitleColor(Qt::white);
    m_deleteButton->setBackgroundColor(ui::theme::accent());
    m_deleteButton->addAction(kit::ControlEvent::TouchUpInside, [this] { deleteMessage(); });
}

void MessageDetailViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A pooled screen: the message is taken afresh at every opening.
    m_pushMessage = kit::unwrap<PushMessage>(parameters().value(QStringLiteral("message")));
    // Without a message the title, time and text all become empty instead of keeping old values.
    const QString title = m_pushMessage ? m_pushMessage->title : QString();
    if (m_textView) m_textView->setText(m_pushMessage ? m_pushMessage->message : QString());
    if (m_titleLab) m_titleLab->setText(title);
    if (m_timeLab) m_timeLab->setText(m_pushMessage ? m_pushMessage->getRightTimeStr() : QString());
    setTitle(title);
}

void MessageDetailViewController::deleteMessage() {
    // The closure holds its own reference, so the answer deletes the message the question was
    // about even if m_pushMessage has been replaced meanwhile.
    std::shared_ptr<PushMessage> message = m_pushMessage;
    ui::VTAlertView::showAlertWithTitle(
        QString(), deleteQuestion(), QStringLiteral("删除"), QStringLiteral("取消"),
        visit().guard([this, message] {
            // With no message there is nothing to remove, but confirming still goes back.
            if (message) PushMessageManager::shareInstance().removeMessage(message);
            gotoBackPage();
        }),
        [] {});
}
