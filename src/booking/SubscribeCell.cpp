/*
 * Shows one order as a card in a list row. The constructor lays out the labels at fixed places,
 * and setOrder fills them for each order the cell is given. The doctor's name and the department
 * share a line, so setDoctorName measures the name and gives the department the rest. Layout
 * passes fit the card to the row.
 */
#include "SubscribeCell.h"

#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

#include <cmath>

namespace booking {

SubscribeCell::SubscribeCell() : kit::TableViewCell(Style::Default, identifier()) {
    setSelectionStyle(SelectionStyle::Gray);
    setBackgroundColor(Qt::transparent);
    // A starting size only, which layoutSubviews replaces with the size of the content view;
    // setDoctorName reads whichever width is current.
    m_backView = new kit::View(QRectF(0, 0, 300, 110), contentView());
    m_backView->setBackgroundColor(Qt::white);
    m_backView->setCornerRadius(4);
    m_doctorNameLabel = new kit::Label(QRectF(12, 12, 120, 24), m_backView);
    m_doctorNameLabel->setFont(ui::theme::titleFont());
    m_hospDeptLabel = new kit::Label(QRectF(142, 12, 148, 24), m_backView);
    m_hospDeptLabel->setFont(ui::theme::bodyFont());
    m_hospDeptLabel->setTextColor(ui::theme::textMedium());
    m_visitorNameLabel = new kit::Label(QRectF(12, 44, 200, 22), m_backView);
    m_visitorNameLabel->setFont(ui::theme::bodyFont());
    m_visitorNameLabel->setTextColor(ui::theme::textMedium());
    // The date ends at 108 and the state label starts at 110 on the same line, so widening the
    // date means moving the state.
    m_visitTimeLabel = new kit::Label(QRectF(12, 74, 96, 22), m_backView);
    m_visitTimeLabel->setFont(ui::theme::bodyFont());
    m_visitTimeLabel->setTextColor(ui::theme::grey());
    // Room for a status with its refund, "已取消（退款中）".
    m_stateLabel = new kit::Label(QRectF(110, 74, 178, 22), m_backView);
    m_stateLabel->setFont(ui::theme::bodyFont());
    m_stateLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SubscribeCell::setOrder(const OrderResult& order) {
    m_stateLabel->setText(kit::stringValue(order.orderStatus));
    // The colour is set for either case, because a reused cell still carries the colour of its
    // previous order.
    m_stateLabel->setTextColor(order.action == OrderActionUnpaid ? ui::theme::accent() : ui::theme::lightGrey());
    setDoctorName(kit::stringValue(order.expertName));
    m_hospDeptLabel->setText(kit::stringValue(order.hospDeptName));
    m_visitorNameLabel->setText(QStringLiteral("就诊人:%1").arg(kit::stringValue(order.name)));
    m_visitTimeLabel->setText(kit::stringValue(order.clinicDate));
}

void SubscribeCell::setDoctorName(const QString& name) {
    const QSizeF box = kit::TextMeasurer::shared().boundingSize(name, m_doctorNameLabel->font(), 150,
                                                                 m_doctorNameLabel->frame().height());
    QRectF frame = m_doctorNameLabel->frame();
    // Rounding up keeps a fractional width from cutting the last character; the limit of 150
    // leaves room for the department.
    frame.setWidth(std::min(150.0, std::ceil(box.width())));
    m_doctorNameLabel->setFrame(frame);
    m_doctorNameLabel->setText(name);
    QRectF dept = m_hospDeptLabel->frame();
    // On a card 300 wide, a name 60 wide ends at 72, so the department runs from 82 to 290. At the
    // limit of 150 it runs from 172 to 290.
    dept.setLeft(frame.right() + 10);
    dept.setRight(m_backView->frame().width() - 10);
    m_hospDeptLabel->setFrame(dept);
}

void SubscribeCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    m_backView->setFrame(QRectF(0, 0, contentView()->frame().width(), contentView()->frame().height()));
    // The name gets its accent colour here, on each layout pass; neither the constructor nor
    // setOrder sets it.
    m_doctorNameLabel->setTextColor(ui::theme::accent());
}

} // namespace booking
