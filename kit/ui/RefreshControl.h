#pragma once
// Pull-to-refresh above a scroll view's content: pulling the content down
// past the control's height and letting go starts refreshing and sends
// ValueChanged; endRefreshing() lets the content go back up.

#include "Control.h"

namespace kit {

class ActivityIndicator;
class Label;
class ScrollView;

class RefreshControl : public Control {
    Q_OBJECT
public:
    explicit RefreshControl(QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void setTintColor(const QColor& color);

    bool isRefreshing() const { return m_refreshing; }
    // Shows the control refreshing (no ValueChanged: the caller is loading).
    void beginRefreshing();
    void endRefreshing();

    // How far the content must be pulled to start.
    static constexpr double kHeight = 60;

    ScrollView* scrollView() const { return m_scrollView; }
    // Called by the scroll view when a drag ends with the content pulled
    // `pull` points past its top.
    void dragEnded(double pull);

    void layoutSubviews() override;

private:
    friend class ScrollView;
    ScrollView* m_scrollView = nullptr;
    Label* m_label;
    ActivityIndicator* m_spinner;
    bool m_refreshing = false;
};

} // namespace kit
