/*
 * Holds the colours and helpers the triage screens share; none of them keeps state between calls.
 * Only loadPictures() leaves the calling thread, and it hands its result back through
 * kit::async().
 */
#include "TriagePages.h"

#include "TriageValues.h"

#include "ui/CustomArrowCell.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/TableView.h"

#include <QThreadPool>

namespace triage::pages {

QColor pageColor() { return kit::rgb(235, 237, 240); }
QColor headingColor() { return kit::rgb(206, 226, 251); }
QColor cardBorderColor() { return kit::rgb(229, 231, 233); }

QString failureMessage(const net::ResultPtr& result) {
    if (result && !result->message().isEmpty()) return result->message();
    // The message was checked first, so a cancelled request that carries one still shows it.
    if (net::Result::codeOf(result) == -9999) return {};
    return QStringLiteral("请求失败");
}

QUrl webAddress(const QString& text) {
    // Strict parsing refuses a malformed address where the tolerant mode would try to repair it. A
    // bare host name without a scheme counts as relative and gives an empty URL too.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

kit::TableView* makeNameTable(const QRectF& frame, QWidget* parent, kit::TableViewDataSource* source,
                              kit::TableViewDelegate* delegate) {
    auto* table = new kit::TableView(frame, kit::TableView::Style::Plain, parent);
    table->setRowHeight(50);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    table->registerCell(nameCellIdentifier(), [] {
        return new ui::CustomArrowCell(kit::TableViewCell::Style::Default, nameCellIdentifier());
    });
    table->setDataSource(source);
    table->setDelegate(delegate);
    return table;
}

QString bodyPictureName(unsigned sex, bool front, double screenHeight) {
    // Female and front at 568 give "human_body_female_front.svg"; male and back at 480 give
    // "human_body_male_back_480.svg". A sex other than female, TriageSexNone included, gets the
    // male picture.
    return QStringLiteral("human_body_%1_%2%3.svg")
        .arg(sex == TriageSexFemale ? QStringLiteral("female") : QStringLiteral("male"),
             front ? QStringLiteral("front") : QStringLiteral("back"),
             screenHeight == 568 ? QString() : QStringLiteral("_480"));
}

void loadPictures(const QStringList& names, std::function<void(const QHash<QString, kit::Image>&)> done) {
    // Read on the calling thread and copied into the job, so the worker need not ask for it.
    const double pixelsPerPoint = kit::Image::displayPixelsPerPoint();
    // The job is mutable because it moves `done` on into its last step; captured values are const
    // otherwise.
    QThreadPool::globalInstance()->start([names, pixelsPerPoint, done = std::move(done)]() mutable {
        QHash<QString, kit::Image> pictures;
        // The pictures are drawn at two pixels a point.
        for (const QString& name : names) pictures.insert(name, kit::Image::fromFile(name, 2, pixelsPerPoint));
        kit::async([pictures, done = std::move(done)] { done(pictures); });
    });
}

} // namespace triage::pages
