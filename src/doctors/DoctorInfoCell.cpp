/*
 * Builds a doctor's row piece by piece: each getter makes its part on first call and hands back
 * the same one afterwards. Photo, texts and team badge sit on a white panel, while the slot mark
 * hangs directly on the content view, above that panel. Setting a doctor or a team name changes
 * the contents and then recomputes the text frames, which depend on the measured texts, the badge
 * and the mark's position. A layout pass resizes the panel and repeats the same calculation for
 * the row's current width.
 */
#include "DoctorInfoCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

namespace {
constexpr double kPhoto = 50;
constexpr double kPhotoLeft = 5;
constexpr double kPhotoTop = 10;
// The photo ends at x = 55 and a gap of 5 follows, so the texts start at 60.
constexpr double kColumn = kPhotoLeft + kPhoto + 5;   // the name's column
constexpr double kNameMax = 150;
constexpr double kFeatureTop = 70;
const QString kFeatureIndent = QStringLiteral("           %1");   // after the caption

QString cellTextOf(const QVariant& v) { return kit::stringValue(v); }
} // namespace

DoctorInfoCell::DoctorInfoCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(ui::theme::doctorCardFill());
    contentView()->setCornerRadius(5);
    contentView()->setBorderWidth(1);
    contentView()->setBorderColor(ui::theme::thinLine());
    contentView()->setClipsToBounds(true);
}

kit::View* DoctorInfoCell::backView() {
    // A QPointer turns null when its view is destroyed, so this check would also build a new panel
    // then.
    if (!m_backView) {
        m_backView = new kit::View(QRectF());
        m_backView->setBackgroundColor(Qt::white);
        contentView()->addSubview(m_backView);
    }
    return m_backView;
}

kit::ImageView* DoctorInfoCell::header() {
    if (!m_header) {
        m_header = new kit::ImageView(QRectF(kPhotoLeft, kPhotoTop, kPhoto, kPhoto));
        m_header->setContentMode(kit::ContentMode::AspectFill);
        m_header->setCircular(true);
        backView()->addSubview(m_header);
    }
    return m_header;
}

kit::Label* DoctorInfoCell::lblName() {
    if (!m_lblName) {
        m_lblName = new kit::Label(QRectF());
        m_lblName->setFont(ui::theme::personNameFont());
        m_lblName->setNumberOfLines(1);
        m_lblName->setAdjustsFontSizeToFitWidth(true);
        backView()->addSubview(m_lblName);
    }
    return m_lblName;
}

kit::Label* DoctorInfoCell::lblAcademic() {
    if (!m_lblAcademic) {
        m_lblAcademic = new kit::Label(QRectF());
        m_lblAcademic->setFont(ui::theme::detailFont());
        m_lblAcademic->setNumberOfLines(1);
        backView()->addSubview(m_lblAcademic);
    }
    return m_lblAcademic;
}

kit::Label* DoctorInfoCell::lblDepartment() {
    if (!m_lblDepartment) {
        m_lblDepartment = new kit::Label(QRectF());
        m_lblDepartment->setFont(ui::theme::detailFont());
        m_lblDepartment->setTextColor(Qt::gray);
        m_lblDepartment->setNumberOfLines(2);
        m_lblDepartment->setLineBreakMode(kit::LineBreakMode::WordWrap);
        backView()->addSubview(m_lblDepartment);
    }
    return m_lblDepartment;
}

kit::Label* DoctorInfoCell::lblAdeptContent() {
    if (!m_lblAdeptContent) {
        m_lblAdeptContent = new kit::Label(QRectF());
        m_lblAdeptContent->setFont(ui::theme::boldSmallFont());
        m_lblAdeptContent->setTextColor(Qt::gray);
        m_lblAdeptContent->setNumberOfLines(2);
        m_lblAdeptContent->setLineBreakMode(kit::LineBreakMode::WordWrap);
        backView()->addSubview(m_lblAdeptContent);
    }
    return m_lblAdeptContent;
}

kit::Label* DoctorInfoCell::lblAdeptTitle() {
    if (!m_lblAdeptTitle) {
        m_lblAdeptTitle = new kit::Label(QRectF());
        m_lblAdeptTitle->setFont(ui::theme::boldBodyFont());
        m_lblAdeptTitle->setText(QStringLiteral("擅长:"));
        // The caption is a child of the speciality label: its frame counts from that label's
        // corner, and it lies over the leading spaces of the text.
        lblAdeptContent()->addSubview(m_lblAdeptTitle);
    }
    return m_lblAdeptTitle;
}

kit::ImageView* DoctorInfoCell::teamImageView() {
    if (!m_teamImageView) {
        m_teamImageView = new kit::ImageView(QRectF(kPhotoLeft, kPhotoTop + kPhoto + 10, kPhoto, 20));
        m_teamImageView->setImage(kit::Image::named(QStringLiteral("专家团队.png")));
        m_teamImageView->setContentMode(kit::ContentMode::AspectFit);
        // Stays hidden until setTeamName gets a long enough name; calling the getter alone shows
        // nothing.
        m_teamImageView->setHidden(true);
        backView()->addSubview(m_teamImageView);
    }
    return m_teamImageView;
}

// Each call writes the frame, titles and pictures anew, so a caller that wants its own title sets
// it after this call. The enabled state is left as it was.
kit::Button* DoctorInfoCell::overplusMark() {
    if (!m_overplusMark) {
        m_overplusMark = new kit::Button(QRectF());
        m_overplusMark->setTitleFont(ui::theme::detailFont());
        m_overplusMark->setTitleColor(Qt::white, kit::ControlState::Normal);
        m_overplusMark->setTitleColor(Qt::white, kit::ControlState::Disabled);
        m_overplusMark->setUserInteractionEnabled(false);
        contentView()->addSubview(m_overplusMark);
    }
    const kit::Image notFull = kit::Image::named(QStringLiteral("has_not_full.png"));
    // A row without a width yet is laid out as if it were 320 wide. A mark 60 wide then starts at
    // 320 - 4 - 60 = 256.
    const double width = frame().width() > 0 ? frame().width() : 320;
    if (m_xianchangyuyue) {
        m_overplusMark->setTitle(QStringLiteral("现场预约"), kit::ControlState::Normal);
        m_overplusMark->setTitle(QStringLiteral("现场预约"), kit::ControlState::Disabled);
        m_overplusMark->setBackgroundImage(notFull, kit::ControlState::Normal);
        m_overplusMark->setBackgroundImage(notFull, kit::ControlState::Disabled);
        const double w = notFull.size().width() + 20;
        m_overplusMark->setFrame(QRectF(width - 4 - w, 0, w, notFull.size().height()));
    } else {
        const kit::Image full = kit::Image::named(QStringLiteral("has_full.png"));
        m_overplusMark->setTitle(QStringLiteral("无号源"), kit::ControlState::Normal);
        m_overplusMark->setTitle(QStringLiteral("有号源"), kit::ControlState::Disabled);
        m_overplusMark->setBackgroundImage(full, kit::ControlState::Normal);
        m_overplusMark->setBackgroundImage(notFull, kit::ControlState::Disabled);
        const double w = full.size().width();
        m_overplusMark->setFrame(QRectF(width - 4 - w, 0, w, full.size().height()));
    }
    // The panel may be made later than the mark and would then cover it, as both are children of
    // the content view.
    m_overplusMark->raise();
    return m_overplusMark;
}

kit::Button* DoctorInfoCell::currentOverplusMark() const { return m_overplusMark; }

void DoctorInfoCell::setDoctorInfo(const QVariant& doctor) { setDoctorInfo(kit::unwrap<doctors::Doctor>(doctor)); }

void DoctorInfoCell::setDoctorInfo(const doctors::DoctorPtr& doctor) {
    // A null doctor changes nothing: the row keeps the previous doctor and texts.
    if (!doctor) return;
    m_doctor = doctor;
    header()->setImageUrl(cellTextOf(doctor->photo), kit::Image::named(QStringLiteral("expert_small.png")));
    lblName()->setText(cellTextOf(doctor->name));
    lblAcademic()->setText(QStringLiteral("%1 %2").arg(cellTextOf(doctor->academicalTitle), cellTextOf(doctor->techicalTitle)));
    lblDepartment()->setText(QStringLiteral("%1 %2").arg(cellTextOf(doctor->hospitalName), cellTextOf(doctor->deptName)));
    // Asks whether the value was set at all, not whether its text is empty.
    const bool hasFeature = doctor->feature.isValid();
    lblAdeptContent()->setHidden(!hasFeature);
    lblAdeptTitle()->setHidden(!hasFeature);
    lblAdeptContent()->setText(hasFeature ? kFeatureIndent.arg(cellTextOf(doctor->feature)) : QString());
    // Comes last because the frames are measured from the texts just set.
    layoutTexts();
}

void DoctorInfoCell::setTeamName(const QString& name) {
    // An empty or one-character name hides the badge; from two characters on it shows, and the
    // speciality moves to its right.
    m_hasTeam = name.size() > 1;
    teamImageView()->setHidden(!m_hasTeam);
    layoutTexts();
}

// Inverted: with slots left the mark is disabled, and the disabled title is the one that says so.
void DoctorInfoCell::setOverplus(bool slotsLeft) { overplusMark()->setEnabled(!slotsLeft); }

void DoctorInfoCell::setOverplusHidden(bool hidden) { overplusMark()->setHidden(hidden); }

void DoctorInfoCell::setOverplusNum(const QVariant& count) {
    // A count of 9 reads as 6; zero or a negative count takes the second branch and reads as 0.
    const int n = qMin(kit::intValue(count), 6);
    kit::Button* mark = overplusMark();
    if (n >= 1) {
        mark->setTitle(QStringLiteral("剩余%1").arg(n), kit::ControlState::Disabled);
        mark->setEnabled(false);
    } else {
        mark->setTitle(QStringLiteral("剩余%1").arg(0), kit::ControlState::Normal);
        mark->setEnabled(true);
    }
}

// Replaces the title of one state only; setEnabled still decides which state is seen. The mark is
// fetched before the title is set, as fetching writes the default titles.
void DoctorInfoCell::setOverplusText(const QString& text, bool status) {
    overplusMark()->setTitle(text, status ? kit::ControlState::Disabled : kit::ControlState::Normal);
}

// Only stores the flag. The look follows at the next overplusMark call, which setOverplus,
// setOverplusHidden and a layout pass with an existing mark all make.
void DoctorInfoCell::setXianchangyuyue(bool onSite) { m_xianchangyuyue = onSite; }

void DoctorInfoCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QRectF row = contentView()->bounds();
    // Four narrower and ten shorter than the content: a height of 125 leaves 115 for the panel.
    backView()->setFrame(QRectF(0, 0, row.width() - 4, row.height() - 10));
    layoutTexts();
    // The member is tested first so that a layout pass does not create a mark that no caller asked
    // for.
    if (m_overplusMark) overplusMark();   // its frame follows the row's width
}

// Places only the labels that already exist, so it can run before any doctor has been set.
void DoctorInfoCell::layoutTexts() {
    const double width = frame().width() > 0 ? frame().width() : 320;
    const auto& measure = kit::TextMeasurer::shared();
    if (m_lblName) {
        const double nameWidth = qMin(measure.singleLineSize(m_lblName->text(), m_lblName->font()).width(), kNameMax);
        m_lblName->setFrame(QRectF(kColumn, kPhotoTop, qCeil(nameWidth), 24));
        if (m_lblAcademic) {
            const double left = kColumn + qCeil(nameWidth) + 5;
            // A visible mark limits the titles to its left edge. After a name 40 wide they start
            // at 60 + 40 + 5 = 105, so a mark at 256 leaves them at most 151.
            const double markLeft = m_overplusMark && !m_overplusMark->isHidden() ? m_overplusMark->frame().left()
                                                                                 : width - 4;
            const double textWidth = measure.singleLineSize(m_lblAcademic->text(), m_lblAcademic->font()).width();
            // Clamped at zero, since a long name next to a wide mark would otherwise give a
            // negative width.
            m_lblAcademic->setFrame(QRectF(left, kPhotoTop + 4, qMax(0.0, qMin(qCeil(textWidth) + 0.0, markLeft - left)), 18));
        }
    }
    if (m_lblDepartment)
        m_lblDepartment->setFrame(QRectF(kColumn, kPhotoTop + 26, width - 10 - kColumn, 13 * 2 + 2));
    if (m_lblAdeptContent) {
        // The badge takes x from 5 to 55, so with a team the text starts at 60 instead. In a row
        // 320 wide the box is 250 wide with the badge and 315 without it.
        const double left = m_hasTeam ? kColumn : kPhotoLeft;
        const double right = m_hasTeam ? width - 10 : width;
        const QFont font = m_lblAdeptContent->font();
        const double boxWidth = right - left;
        const double textHeight = measure.boundingSize(m_lblAdeptContent->text(), font, boxWidth).height();
        // Short text keeps its own height; longer text is capped at 32, in step with the label's
        // limit of two lines.
        m_lblAdeptContent->setFrame(QRectF(left, kFeatureTop, boxWidth, qMin(textHeight, 14.0 * 2 + 4)));
        if (m_lblAdeptTitle) m_lblAdeptTitle->setFrame(QRectF(0, 0, 40, 18));
    }
}
