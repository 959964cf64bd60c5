#pragma once
// The rows of the settings pages: SetCell (a white panel with a title at the
// left and a value at the right) and SetBtnCell (one full-width big button,
// also the password change's submit row).

#include "kit/ui/TableViewCell.h"

#include <functional>

namespace kit {
class Button;
}

class SetCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SetCell"); }
    SetCell();

    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    // The row's white panel; off for a line on the page's background.
    void setPanelShown(bool shown);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    kit::Label* m_nameLabel = nullptr;
    kit::Label* m_contentLabel = nullptr;
};

class SetBtnCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SetBtnCell"); }
    SetBtnCell();

    kit::Button* mBtn() const { return m_mBtn; }
    kit::Label* mLabel() const { return m_mLabel; }
    // The button's title and what a tap on it runs (replacing an earlier one).
    void setAction(const QString& title, std::function<void()> action);

    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

private:
    void setButtonImages();

    kit::Button* m_mBtn = nullptr;
    kit::Label* m_mLabel = nullptr;
    std::function<void()> m_action;
};
