#pragma once
// A list of choices sliding up from the bottom of the window, with an
// optional title and a cancel button whose index follows the options.
// Choosing closes the sheet, then tells the clicked handler the index.

#include "View.h"

#include <QPointer>
#include <QStringList>
#include <functional>

namespace kit {

class Button;
class Label;

class ActionSheet : public View {
    Q_OBJECT
public:
    ActionSheet(const QString& title, const QStringList& options, const QString& cancelTitle = {});
    ~ActionSheet() override;

    QString title() const { return m_title; }
    int numberOfButtons() const;
    QString buttonTitle(int index) const;
    // The index after the options, or -1 without a cancel button.
    int cancelButtonIndex() const;
    void setCancelButtonColor(const QColor& color);

    std::function<void(ActionSheet*, int index)> onClicked;

    void show(QWidget* over = nullptr);
    bool isShown() const { return m_shown; }
    // Chooses a button (tests and taps). Tapping outside the panel chooses
    // cancel.
    bool clickButton(int index);
    bool clickButton(const QString& title);
    void dismiss();

    static QList<ActionSheet*> visibleSheets();
    static ActionSheet* topSheet();
    static void resetAll();

    void layoutSubviews() override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_title;
    QStringList m_options;
    QString m_cancel;
    View* m_panel;
    View* m_cancelPanel;
    Label* m_titleLabel;
    QList<Button*> m_buttons;
    QList<View*> m_lines;
    bool m_shown = false;
};

} // namespace kit
