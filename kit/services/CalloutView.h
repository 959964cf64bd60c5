#pragma once
// The bubble over a selected pin, with its annotation's title and subtitle.

#include "kit/ui/View.h"

namespace kit {

class CalloutView : public View {
    Q_OBJECT
public:
    explicit CalloutView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setTexts(const QString& title, const QString& subtitle);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    static constexpr double arrowHeight = 8;

private:
    QString m_title;
    QString m_subtitle;
};

} // namespace kit
