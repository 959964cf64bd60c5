/*
 * Shows a list of texts as the data source and delegate of its own table. A tap only reports the
 * row's index to the delegate, and closing is left to a call of dimiss(). show() and dimiss()
 * share m_showing and m_generation, which keep the late end of a dismissal from removing a view
 * that has been shown again.
 */
#include "SingleSelectModalView.h"

#include "SingleSelectCell.h"

#include "ui/Theme.h"

#include "kit/foundation/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace triage {

SingleSelectModalView::SingleSelectModalView(const QStringList& dataSource)
    : kit::View(kit::Device::screenBounds()), m_dataSource(dataSource) {
    setBackgroundColor(Qt::transparent);
    // Room for every row and the header, so the table needs no scrolling: three texts give 3 * 45
    // + 40 = 175.
    const double height = m_dataSource.size() * 45 + 40;
    const QRectF bounds = this->bounds();
    m_table = new kit::TableView(QRectF((bounds.width() - 300) / 2, (bounds.height() - height) / 2, 300, height),
                                 kit::TableView::Style::Plain, this);
    m_table->setRowHeight(45);
    m_table->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
    m_table->setScrollEnabled(false);
    m_table->setBackgroundColor(Qt::white);
    m_table->registerCell(cellIdentifier(), [] { return new SingleSelectCell(cellIdentifier()); });
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->show();
}

void SingleSelectModalView::setTitle(const QString& title) {
    m_title = title;
    // Before the table has asked for its header there is no label; viewForHeader() then picks the
    // title up from m_title.
    if (m_titleLabel) m_titleLabel->setText(title);
}

kit::TableViewCell* SingleSelectModalView::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = table->dequeueReusableCell(cellIdentifier());
    // value() gives an empty string for a row outside the list.
    cell->textLabel()->setText(m_dataSource.value(ip.row));
    return cell;
}

QWidget* SingleSelectModalView::viewForHeader(kit::TableView* table, int) {
    auto* header = new kit::View(QRectF(0, 0, table->frame().width(), 40));
    header->setBackgroundColor(ui::theme::accent());
    // A newly made header takes over m_titleLabel, so setTitle() reaches the latest one; the
    // QPointer turns null when its label is deleted.
    m_titleLabel = new kit::Label(QRectF(10, 0, 280, 40), header);
    m_titleLabel->setFont(kit::systemFont(17));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(m_title);
    return header;
}

void SingleSelectModalView::didSelectRow(kit::TableView*, const kit::IndexPath& ip) {
    if (delegate) delegate->singleSelectModalViewDidSelectIndex(this, ip.row);
}

void SingleSelectModalView::show() {
    ++m_generation;
    m_showing = true;
    if (kit::Window* window = kit::Window::keyWindow()) {
        window->addSubview(this);
        window->bringSubviewToFront(this);
    }
    kit::View::show();
    setBackgroundColor(Qt::white);
    // The starting look, unseen and at a tenth of the size, is set outside the animation; the
    // block below holds only the end look.
    m_table->setAlpha(0);
    m_table->setTransform(QTransform::fromScale(0.1, 0.1));
    kit::View::animate(0.3, 0, kit::AnimationCurve::EaseOut, lifetime().guard([this] {
        m_table->setTransform(QTransform());
        m_table->setAlpha(1);
        setBackgroundColor(kit::rgb(85, 85, 85, 0.6));
    }));
}

void SingleSelectModalView::dimiss() {
    // A second call does nothing, so one showing starts at most one dismissal.
    if (!m_showing) return;
    m_showing = false;
    const int generation = m_generation;
    m_table->setAlpha(1);
    m_table->setTransform(QTransform());
    kit::View::animate(
        0.3, 0, kit::AnimationCurve::EaseOut,
        lifetime().guard([this] {
            m_table->setTransform(QTransform::fromScale(0.1, 0.1));
            m_table->setAlpha(0);
            setBackgroundColor(Qt::transparent);
        }),
        lifetime().guard([this, generation](bool) {
            // If show() raises the count from 1 to 2 while the list still shrinks, this end holds
            // 1 and leaves the view in the window.
            if (generation != m_generation) return;
            hide();
            removeFromSuperview();
        }));
}

} // namespace triage
