#pragma once
// The verified state (S30021): the profile's name and its ID-card number
// with the middle masked.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class Authentication_alreadyViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::View* upView() const { return m_upView; }
    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Label* idLabel() const { return m_idLabel; }

    // First four characters, ten "*", last four; empty below five characters.
    static QString maskedIdentityCard(const QString& card);

private:
    QPointer<kit::View> m_upView;
    QPointer<kit::Label> m_nameLabel;
    QPointer<kit::Label> m_idLabel;
    QPointer<kit::Label> m_name;
    QPointer<kit::Label> m_card;
};
