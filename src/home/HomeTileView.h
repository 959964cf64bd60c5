#pragma once
// The panel of the seven tiles of the home page. The tile with tag i shows
// record i of the tile table: its picture (pressed picture while touched)
// above its title.

#include "HomeBtnInfo.h"

#include "kit/ui/Button.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>

namespace home {

class HomeTileView : public kit::View {
    Q_OBJECT
public:
    HomeTileView(double width, const QList<HomeBtnInfo>& tiles, QWidget* parent = nullptr);

    QList<kit::Button*> buttons() const;
    kit::Button* kvtmButton() const { return m_buttons.value(0); }
    kit::Button* pdwzButton() const { return m_buttons.value(1); }
    kit::Button* yydhButton() const { return m_buttons.value(2); }
    kit::Button* ksysButton() const { return m_buttons.value(3); }
    kit::Button* znfzButton() const { return m_buttons.value(4); }
    kit::Button* jkzxButton() const { return m_buttons.value(5); }
    kit::Button* qbgdButton() const { return m_buttons.value(6); }

private:
    QList<QPointer<kit::Button>> m_buttons;
};

} // namespace home
