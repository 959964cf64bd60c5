#pragma once
// The login area along the bottom of the banner area: the account holder's
// head picture (a button) and the welcome text.

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QPointer>

namespace home {

class HomeLoginView : public kit::View {
    Q_OBJECT
public:
    explicit HomeLoginView(double width, QWidget* parent = nullptr);

    kit::Button* headButton() const { return m_headButton; }
    kit::Label* headLabel() const { return m_headLabel; }

private:
    QPointer<kit::Button> m_headButton;
    QPointer<kit::Label> m_headLabel;
};

} // namespace home
