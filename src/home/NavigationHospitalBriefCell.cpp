/*
 * Fills a row with a fixed caption and an introduction of any length, then sets the row's own
 * height to fit, so the frame is right only after setHospitalBrief has run.
 */
#include "NavigationHospitalBriefCell.h"

#include "ui/Theme.h"

#include "Hospital.h"

#include "kit/ui/TextMeasurer.h"

namespace home {

NavigationHospitalBriefCell::NavigationHospitalBriefCell(const QString& reuseIdentifier, const QSizeF& size)
    : kit::TableViewCell(kit::TableViewCell::Style::Default, reuseIdentifier) {
    setFrame(QRectF(QPointF(0, 0), size));
}

void NavigationHospitalBriefCell::setHospitalBrief(const QVariantMap& dict) {
    const HospitalPtr record = Hospital::makeWithDict(dict);
    const double W = frame().width();
    // Labels are made once and kept, so a reused cell only gets new text and frames.
    if (!m_hospitalLabel) {
        m_hospitalLabel = new kit::Label(QRectF(10, 10, W - 20, 25), contentView());
        m_hospitalLabel->setFont(ui::theme::bodyFont());
        m_hospitalLabel->setText(QStringLiteral("医院简介"));
    }
    if (!m_hospitalValue) {
        m_hospitalValue = new kit::Label(contentView());
        m_hospitalValue->setFont(ui::theme::bodyFont());
        m_hospitalValue->setTextColor(ui::theme::captionValue());
        m_hospitalValue->setNumberOfLines(0);
    }
    m_hospitalValue->setText(record->hospitalIntroduction);
    const QSizeF s = kit::TextMeasurer::shared().boundingSize(record->hospitalIntroduction, ui::theme::bodyFont(), W - 20);
    m_hospitalValue->setFrame(QRectF(10, m_hospitalLabel->frame().bottom() + 10, W - 20, s.height()));
    // The caption ends at 35 and the text starts at 45, so a text 100 high makes the row 155; the
    // width stays as it was.
    setFrame(QRectF(frame().topLeft(), QSizeF(W, m_hospitalValue->frame().bottom() + 10)));
}

} // namespace home
