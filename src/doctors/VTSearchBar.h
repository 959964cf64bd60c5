#pragma once
// The search bar that the search screen puts into the navigation bar: a text
// field with the search icon and a clear button, and the cancel button. It
// tells its delegate about text changes, the return key, the clear button and
// the cancel button.

#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

namespace kit {
class Button;
}

class VTSearchBar;

class VTSearchBarDelegate {
public:
    virtual ~VTSearchBarDelegate() = default;
    virtual void searchBarDidClickCancelButton() {}
    virtual bool searchBarShouldBeginSearchWithText(VTSearchBar*, const QString& text) {
        (void)text;
        return true;
    }
    virtual void searchBarDidClearSearchText() {}
    virtual void searchBarTextChanged(const QString& text) { (void)text; }
};

class VTSearchBar : public kit::View, private kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit VTSearchBar(const QRectF& frame, QWidget* parent = nullptr);

    kit::TextField* searchField() const { return m_searchField; }
    kit::Button* cancelButton() const { return m_cancelButton; }
    void setDelegate(VTSearchBarDelegate* delegate) { m_delegate = delegate; }
    VTSearchBarDelegate* delegate() const { return m_delegate; }

private:
    bool textFieldShouldReturn(kit::TextField*) override;
    bool textFieldShouldClear(kit::TextField*) override;

    QPointer<kit::TextField> m_searchField;
    QPointer<kit::Button> m_cancelButton;
    VTSearchBarDelegate* m_delegate = nullptr;
};
