#pragma once
// A health-news card: the title in the accent colour over a thin line, the
// text in grey below it, and a grey bar under the text when showBar is set.

#include "kit/ui/TableViewCell.h"

#include <QFont>
#include <QPointer>

namespace kit {
class Label;
class View;
}

namespace home {

class NewsCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit NewsCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    kit::Label* titleLab() const { return m_titleLab; }
    kit::Label* contentLab() const { return m_contentLab; }
    kit::View* bar() const { return m_bar; }

    void setTitle(const QString& title);
    // The label becomes as high as the text measured at its width, plus 20.
    void setContent(const QString& content);
    bool showBar() const { return m_showBar; }
    void setShowBar(bool show);
    // The content label's font (the system font of 15 by default).
    void setContentFont(const QFont& font);
    void setContentLines(int lines);

    // The height of `content` in `font` as the content label measures it in
    // a cell `cellWidth` wide; the article row is this plus the fixed parts.
    static double contentTextHeight(const QString& content, const QFont& font, double cellWidth);
    // Everything of a card that is not the content text: title, line, the
    // label's padding, the bar and a margin.
    static double fixedHeight() { return 91; }

    void layoutSubviews() override;

private:
    QPointer<kit::Label> m_titleLab;
    QPointer<kit::View> m_line;
    QPointer<kit::Label> m_contentLab;
    QPointer<kit::View> m_bar;
    bool m_showBar = true;
    double m_contentHeight = 58;   // until the first layout
};

} // namespace home
