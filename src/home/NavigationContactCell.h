#pragma once
// The hospital card: a round photo, name, grade, address and telephone, and
// a phone button that dials the telephone.

#include "Hospital.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

namespace home {

class NavigationContactCellDelegate {
public:
    virtual ~NavigationContactCellDelegate() = default;
    virtual void showDetail(kit::Button* sender) { (void)sender; }
    virtual bool answersShowDetail() const { return false; }
};

class NavigationContactCell : public kit::TableViewCell {
    Q_OBJECT
public:
    NavigationContactCell(const QString& reuseIdentifier, const QSizeF& size);

    void setContantCell(const HospitalPtr& hospital);
    void callClick();
    void viewDetail();

    // The address "tel://" dials for a telephone text: only the dialable
    // characters (digits, "+", "*", "#", ",", ";") are kept; empty when none
    // remain.
    static QString telephoneAddress(const QString& phoneText);

    // The width the card lays itself out in: the cell's, less what its
    // accessory takes.
    double cardWidth() const;
    // The height of an address or telephone text as the card shows it in a
    // card `cardWidth` wide: rows are measured with it, at the card's width.
    static double valueHeight(const QString& text, double cardWidth);

    NavigationContactCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(NavigationContactCellDelegate* delegate) { m_delegate = delegate; }

    kit::Button* icon() const { return m_icon; }
    kit::Label* name() const { return m_name; }
    kit::Label* grade() const { return m_grade; }
    kit::Label* address() const { return m_address; }
    kit::Label* phoneNumber() const { return m_phoneNumber; }
    kit::Button* phoneCall() const { return m_phoneCall; }
    double cellHeight() const { return m_height; }

private:
    double m_width;
    double m_height;
    QPointer<kit::Button> m_icon;
    QPointer<kit::Label> m_name;
    QPointer<kit::Label> m_grade;
    QPointer<kit::Label> m_addressLabel;
    QPointer<kit::Label> m_address;
    QPointer<kit::Label> m_phoneNumberLabel;
    QPointer<kit::Label> m_phoneNumber;
    QPointer<kit::Button> m_phoneCall;
    NavigationContactCellDelegate* m_delegate = nullptr;
};

} // namespace home
