#pragma once
// Real-name authentication (S30018 after registration, S30019 from the
// gates that need it): a Chinese name and an ID-card number, checked here
// and saved to the account's profile. On success the page opens
// "nextPageId" with its whole parameter dictionary unchanged (or with
// "nextPageParams" when given: the road goes on through another gate that
// reads "nextPageId" itself), or goes back when there is none. Under S30018
// "以后再填" skips to the home page.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include "kit/foundation/NotificationCenter.h"

#include <QPointer>

class AuthenticationViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kTouchCatcherTag = 100;

    AuthenticationViewController();
    ~AuthenticationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    QString nextPageId() const { return m_nextPageId; }
    kit::Button* rightBtn() const { return m_rightBtn; }
    kit::View* backViewForNameCarNo() const { return m_backViewForNameCarNo; }
    kit::TextField* nameTextField() const { return m_nameTextField; }
    kit::TextField* cardNoTextField() const { return m_cardNoTextField; }
    kit::Label* mobilNoLabel() const { return m_mobilNoLabel; }
    kit::Button* submitBtn() const { return m_submitBtn; }

    void submitBtnClick();
    void goNextPage();
    void keyboardWillShow();

    bool textFieldShouldReturn(kit::TextField* field) override;

protected:
    void resetForNewVisit() override;

private:
    void removeTouchCatcher();

    QString m_nextPageId;
    QPointer<kit::Button> m_rightBtn;
    QPointer<kit::View> m_backViewForNameCarNo;
    QPointer<kit::TextField> m_nameTextField;
    QPointer<kit::TextField> m_cardNoTextField;
    QPointer<kit::Label> m_mobilNoLabel;
    QPointer<kit::Button> m_submitBtn;
    kit::ObserverId m_keyboardObserver = 0;
};
