/*
 * Shows one floor as a fixed number line above a description of variable height, and computes row
 * heights without needing a cell. Both heightFor and setClinicFloor take their height from the
 * same contentHeight and contentWidth helpers, so a change to the margins must be made in both
 * paths or rows and cells will disagree. The labels are built at the first setClinicFloor and
 * refilled on later calls.
 */
#include "ClinicFloorCell.h"

#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

namespace home {

namespace {
constexpr double kContentTop = 45;   // the number line's bottom + 10

QString text(const QVariantMap& floor, const char* key) { return kit::stringValue(floor.value(QLatin1String(key))); }

// The description's width: the measure and the label are the same width, so
// the row always holds every line of it.
double contentWidth(double cellWidth) { return cellWidth - 40; }

// An empty description takes no height at all, so such a row is 45 + 0 + 10 = 55 high. Otherwise
// the height is that of the word-wrapped text: at a cell width of 320 it wraps at 280.
double contentHeight(const QString& description, double cellWidth) {
    if (description.isEmpty()) return 0;
    return kit::TextMeasurer::shared()
        .boundingSize(description, kit::systemFont(15), contentWidth(cellWidth), 0, kit::LineBreakMode::WordWrap)
        .height();
}
} // namespace

ClinicFloorCell::ClinicFloorCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(Style::Default, reuseIdentifier, parent) {}

bool ClinicFloorCell::hasPlan(const QVariantMap& floor) { return !util::StrUtils::isEmpty(floor.value(QStringLiteral("imageName"))); }

double ClinicFloorCell::heightFor(const QVariantMap& floor, double width) {
    return kContentTop + contentHeight(text(floor, "description"), width) + 10;
}

void ClinicFloorCell::setClinicFloor(const QVariantMap& floor) {
    const double w = frame().width();
    // A reused cell already has both labels. They are created as a pair, so testing one is enough.
    if (!m_number) {
        m_number = new kit::Label(QRectF(), contentView());
        m_number->setBackgroundColor(Qt::transparent);
        m_number->setFont(kit::systemFont(15));
        m_number->setNumberOfLines(1);
        m_content = new kit::Label(QRectF(), contentView());
        m_content->setBackgroundColor(Qt::transparent);
        m_content->setFont(kit::systemFont(15));
        m_content->setNumberOfLines(0);
        m_content->setLineBreakMode(kit::LineBreakMode::WordWrap);
    }
    m_number->setFrame(QRectF(10, 10, w - 20, 25));
    m_number->setText(text(floor, "number"));
    const QString description = text(floor, "description");
    m_content->setFrame(QRectF(10, kContentTop, contentWidth(w), contentHeight(description, w)));
    m_content->setText(description);
    setAccessoryType(hasPlan(floor) ? AccessoryType::DisclosureIndicator : AccessoryType::None);
    // The cell keeps its position and width and only changes height: a description 36 high ends at
    // 45 + 36 = 81, giving a cell of 91, the same sum as in heightFor.
    QRectF f = frame();
    f.setHeight(m_content->frame().bottom() + 10);
    setFrame(f);
}

} // namespace home
