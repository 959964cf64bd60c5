/*
 * Builds the fixed views of the row once and lays them out again for each group it is given. The
 * constructor leaves most frames empty; setExpertGroup sets them from top to bottom, each position
 * following from the view placed before it. Photos and disease tags vary in number, so they are
 * made anew on each call and kept in two lists for removal on the next. The resulting height is
 * valid only after that call.
 */
#include "ExpertGroupCell.h"

#include "models/Doctor.h"

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

namespace {
// Rounded up to a whole unit, so that a label of this width is not a fraction too narrow for its
// text.
double widthOf(const QString& text, const QFont& font) {
    return std::ceil(kit::TextMeasurer::shared().singleLineSize(text, font).width());
}
} // namespace

ExpertGroupCell::ExpertGroupCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    m_backView = new kit::View(QRectF());
    m_backView->setBackgroundColor(Qt::white);
    m_backView->setCornerRadius(4);
    contentView()->addSubview(m_backView);
    m_groupNameLabel = new kit::Label(QRectF());
    m_groupNameLabel->setFont(kit::systemFont(15));
    m_backView->addSubview(m_groupNameLabel);
    m_indicateView = new kit::ImageView(QRectF());
    m_indicateView->setImage(kit::Image::named(QStringLiteral("default_right_arrow.png")));
    m_backView->addSubview(m_indicateView);
    m_shanchangLabel = new kit::Label(QRectF(5, 0, 50, 20));
    m_shanchangLabel->setFont(kit::systemFont(13));
    m_shanchangLabel->setTextColor(Qt::gray);
    m_shanchangLabel->setText(QStringLiteral("擅长"));
    m_backView->addSubview(m_shanchangLabel);
    m_groupIntroductionLabel = new kit::Label(QRectF());
    m_groupIntroductionLabel->setFont(kit::systemFont(13));
    m_groupIntroductionLabel->setTextColor(Qt::gray);
    m_groupIntroductionLabel->setNumberOfLines(2);
    m_groupIntroductionLabel->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    m_backView->addSubview(m_groupIntroductionLabel);
}

void ExpertGroupCell::setExpertGroup(const doctors::ExpertGroupPtr& group, double width, bool loadPhotos) {
    // Rows are reused, so the last group's photos and tags go first, or they would pile up under
    // the new ones. This happens before the null check: a null group still loses them, while the
    // fixed labels and the height stay as they were.
    for (const auto& image : std::as_const(m_headImages))
        if (image) image->deleteLater();
    for (const auto& label : std::as_const(m_diseaseLabels))
        if (label) label->deleteLater();
    m_headImages.clear();
    m_diseaseLabels.clear();
    if (!group) return;

    const double cardWidth = width - 10;
    const QString title = QStringLiteral("%1专家团队").arg(kit::stringValue(group->teamName));
    m_groupNameLabel->setText(title);
    m_groupNameLabel->setFrame(QRectF(5, 10, widthOf(title, m_groupNameLabel->font()), 20));
    m_indicateView->setFrame(QRectF(cardWidth - 40, 10, 20, 20));

    // Photos: the lead doctor, then the first two members.
    // The placeholder is bundled as PNG; found by its name without a type.
    const kit::Image placeholder = kit::Image::named(QStringLiteral("doctor_header"));
    // The lead doctor always takes the first place, so there are one to three photos. A missing
    // address stays in the list as an empty text and keeps its place with the placeholder.
    QStringList photos{kit::stringValue(group->leadDoctorPhoto)};
    const auto members = net::modelsOf<doctors::Doctor>(group->memberList);
    for (int i = 0; i < members.size() && i < 2; ++i)
        photos << (members[i] ? kit::stringValue(members[i]->photo) : QString());
    const double firstX = m_groupNameLabel->frame().right() + 5;
    for (int i = 0; i < photos.size(); ++i) {
        auto* photo = new kit::ImageView(QRectF(firstX + 32 * i, 5, 30, 30));
        photo->setCircular(true);
        photo->setContentMode(kit::ContentMode::AspectFill);
        if (photos[i].isEmpty() || !loadPhotos) photo->setImage(placeholder);
        else photo->setImageUrl(photos[i], placeholder);
        m_backView->addSubview(photo);
        // Qt does not show a child added to an already visible parent by itself, which is the case
        // when a row is reused.
        photo->show();
        m_headImages.append(photo);
    }

    m_shanchangLabel->setFrame(QRectF(5, m_groupNameLabel->frame().bottom() + 10, 50, 20));
    const QFont tagFont = kit::systemFont(13);
    const double lineStart = m_shanchangLabel->frame().right();
    double x = lineStart;
    double y = m_shanchangLabel->frame().top();
    double lastBottom = m_shanchangLabel->frame().bottom();
    for (const auto& disease : net::modelsOf<doctors::Disease>(group->diseaseList)) {
        const QString name = disease ? kit::stringValue(disease->name) : QString();
        const double tagWidth = widthOf(name, tagFont) + 4;
        // A tag wraps when it would pass the card's width less 60, unless it is first on its line;
        // a tag too wide for any line would otherwise leave an empty one. At width 310 the limit
        // is 240: after a 60-wide tag at 55 the next starts at 118, and one 130 wide would end at
        // 248, so it moves to 55, 21 lower.
        if (x != lineStart && x + tagWidth > cardWidth - 60) {
            x = lineStart;
            y += 21;
        }
        auto* tag = new kit::Label(QRectF(x, y, tagWidth, 20));
        tag->setFont(tagFont);
        tag->setText(name);
        tag->setTextAlignment(Qt::AlignCenter);
        tag->setTextColor(kit::rgb(233, 114, 40));
        tag->setBackgroundColor(kit::rgb(252, 235, 200));
        tag->setCornerRadius(2);
        m_backView->addSubview(tag);
        tag->show();
        m_diseaseLabels.append(tag);
        x += tagWidth + 3;
        lastBottom = y + 20;
    }

    const double left = m_shanchangLabel->frame().left();
    m_groupIntroductionLabel->setText(kit::stringValue(group->teamIntroduction));
    m_groupIntroductionLabel->setFrame(QRectF(left, lastBottom + 3, cardWidth - 2 * left, 40));
    m_backView->setFrame(QRectF(5, 5, cardWidth, m_groupIntroductionLabel->frame().bottom()));
    // With one line of tags the caption ends at 60, the introduction runs from 63 to 103, the card
    // from 5 to 108, and the height is 113. Each further line of tags adds 21.
    m_contentHeight = m_backView->frame().bottom() + 5;
}
