#pragma once
// One patient of the list, as a card: name, sex, age and the default marker
// on the first line, then mobile, ID-card number and visit card. Empty
// values read "待完善". The card turns to the highlight colours while touched
// or selected.

#include "session/Contact.h"

#include "kit/ui/TableViewCell.h"

namespace kit {
class Label;
class View;
}

class ContactCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("ContactCell"); }
    static QString missingText() { return QStringLiteral("待完善"); }

    ContactCell();

    void setContact(const session::Contact& contact);
    // The name, with the label as wide as the name needs.
    void setName(const QString& name);
    // The relation is handed over but not shown.
    void setRelationWithId(int relation) { m_relation = relation; }

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void resetColor();
    void hightColor();

    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Label* healthCardLabel() const { return m_healthCard; }

private:
    kit::View* m_bgView;
    kit::Label* m_nameLabel;
    kit::Label* m_sexLabel;
    kit::Label* m_age;
    kit::Label* m_verified;
    kit::Label* m_phoneLabel;
    kit::Label* m_idLabel;
    kit::Label* m_healthCard;
    int m_relation = 0;
    int m_resetGeneration = 0;
};
