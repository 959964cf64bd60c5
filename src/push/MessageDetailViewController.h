#pragma once
// One stored surgery notice, with its title, day and text, and a button that
// deletes it after asking.

#include "PushMessage.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <functional>
#include <memory>

class MessageDetailViewController : public app::PMViewController {
    Q_OBJECT
public:
    static QString deleteQuestion() { return QStringLiteral("删除后将无法恢复，您是否确认删除？"); }

    MessageDetailViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void deleteMessage();

    std::shared_ptr<PushMessage> pushMessage() const { return m_pushMessage; }
    kit::Label* titleLab() const { return m_titleLab; }
    kit::Label* timeLab() const { return m_timeLab; }
    kit::TextView* textView() const { return m_textView; }
    kit::Button* deleteButton() const { return m_deleteButton; }

    std::function<void()> block;   // kept for openers; nothing calls it

private:
    QPointer<kit::View> m_backView;
    QPointer<kit::Label> m_titleLab;
    QPointer<kit::Label> m_timeLab;
    QPointer<kit::TextView> m_textView;
    QPointer<kit::Button> m_deleteButton;
    std::shared_ptr<PushMessage> m_pushMessage;
};
