#pragma once
// A third card form that no page opens: the patient's name, a card type
// ("自费卡" or "医保卡") and the card number. It checks what was entered and
// sends nothing. Built from two small controls: a titled input row and a
// titled row that picks one of its options from a sheet.

#include "app/PMViewController.h"

#include "session/Contact.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <QStringList>
#include <limits>

class ContactPickerControl;

class ContactPickerControlDelegate {
public:
    virtual ~ContactPickerControlDelegate() = default;
    virtual void pickerDidSelectedAtIndex(ContactPickerControl* picker, int index) = 0;
};

// A bordered row: a title on the left and a text field.
class ContactInputControl : public kit::View {
    Q_OBJECT
public:
    explicit ContactInputControl(const QRectF& frame, QWidget* parent = nullptr);
    void setTitle(const QString& title, const QString& placeholder);
    void setBackgroundViewWithBorderColor(const QColor& color);
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::TextField* inputField() const { return m_inputField; }

private:
    kit::Label* m_titleLabel;
    kit::TextField* m_inputField;
};

// A bordered row with a title, the chosen option and an arrow; a tap shows
// the options in a sheet with "取消" last.
class ContactPickerControl : public kit::Control {
    Q_OBJECT
public:
    ContactPickerControl(const QRectF& frame, const QString& title, const QStringList& options,
                         QWidget* parent = nullptr);
    void handleTapEvent();
    void setDelegate(ContactPickerControlDelegate* delegate) { m_delegate = delegate; }
    const QStringList& list() const { return m_list; }
    kit::Label* valueLabel() const { return m_valueLabel; }

private:
    QStringList m_list;
    kit::Label* m_titleLabel;
    kit::Label* m_valueLabel;
    ContactPickerControlDelegate* m_delegate = nullptr;   // not owned
};

class BindCardViewController : public app::PMViewController, public ContactPickerControlDelegate {
    Q_OBJECT
public:
    static constexpr int kNoType = std::numeric_limits<int>::max();

    BindCardViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void pickerDidSelectedAtIndex(ContactPickerControl* picker, int index) override;
    void bindCard();

    int selectedCardTypeIndex() const { return m_selectedCardTypeIndex; }
    ContactInputControl* nameControl() const { return m_nameControl; }
    ContactInputControl* cardControl() const { return m_cardControl; }
    ContactPickerControl* cardTypeControl() const { return m_cardTypeControl; }

protected:
    void resetForNewVisit() override;

private:
    session::ContactPtr m_contact;
    ContactInputControl* m_nameControl = nullptr;
    ContactInputControl* m_cardControl = nullptr;
    ContactPickerControl* m_cardTypeControl = nullptr;
    kit::Button* m_bindButton = nullptr;
    int m_selectedCardTypeIndex = kNoType;
};
