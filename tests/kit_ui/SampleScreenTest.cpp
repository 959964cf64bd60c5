// Renders a screen built from the controls, with an alert over it, to a PNG
// for a look by eye ($TEST_OUTPUT_DIR/kit_ui_sample_screen.png).

#include "kit/testing/AlertTesting.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Besides colouring the bar, the segments and the button, its blue of 243 is the ceiling the
// captured bar pixel is compared with.
const QColor kTheme(34, 150, 243);

// Paints a 20-pixel square and wraps it at scale 2.0. The 8-pixel corner radius is then 4 points,
// inside the 5 given to stretchable, so the curves stay out of the part that stretches when the
// image fills a 290-point button.
Image roundedFill(const QColor& color) {
    QImage img(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the area outside the rounded corners
    // would show garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // QPainter's default pen would draw a thin black outline round the shape.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 0, 20, 20), 8, 8);
    return Image(img, 2.0).stretchable(5, 5);
}

struct Booking : TableViewDataSource, TableViewDelegate {
    // Outer list is sections, inner list rows; in each pair, first is the left text and second the
    // detail text. Both counts are read from here, but titleForHeader tells only section 0 from
    // the rest, so a third section would repeat the second title.
    QList<QList<QPair<QString, QString>>> rows{
        {{QStringLiteral("就诊人"), QStringLiteral("张三")}, {QStringLiteral("就诊卡"), QStringLiteral("0012 3456")}},
        {{QStringLiteral("心血管内科"), QStringLiteral("有号源")},
         {QStringLiteral("消化内科"), QStringLiteral("约满")},
         {QStringLiteral("儿科门诊"), QStringLiteral("有号源")}},
    };
    int numberOfSections(TableView*) override { return int(rows.size()); }
    int numberOfRows(TableView*, int s) override { return int(rows[s].size()); }
    QString titleForHeader(TableView*, int s) override {
        return s == 0 ? QStringLiteral("就诊信息") : QStringLiteral("选择科室");
    }
    // A dequeued cell may have served another row, so both texts and the accessory are written on
    // each call, not just for a new cell.
    TableViewCell* cellForRow(TableView* t, const IndexPath& ip) override {
        auto* cell = t->dequeueReusableCell(QStringLiteral("row"));
        // The identifier has to match the one dequeued above, or finished cells would not be found
        // again.
        if (!cell) cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("row"));
        cell->textLabel()->setFont(systemFont(15));
        cell->detailTextLabel()->setFont(systemFont(14));
        cell->textLabel()->setText(rows[ip.section][ip.row].first);
        cell->detailTextLabel()->setText(rows[ip.section][ip.row].second);
        if (rows[ip.section][ip.row].second == QStringLiteral("约满"))
            cell->detailTextLabel()->setTextColor(QColor(255, 59, 48));
        // None is set explicitly so that a cell coming from section 1 loses its arrow in section
        // 0.
        cell->setAccessoryType(ip.section == 1 ? TableViewCell::AccessoryType::DisclosureIndicator
                                               : TableViewCell::AccessoryType::None);
        return cell;
    }
};

} // namespace

TEST(SampleScreen, RendersAPhoneScreenWithAnAlert) {
    View window(QRectF(0, 0, 320, 568));
    window.setBackgroundColor(QColor(239, 239, 244));
    window.show();

    // Status and navigation bar.
    auto* bar = new View(QRectF(0, 0, 320, 64));
    bar->setBackgroundColor(kTheme);
    window.addSubview(bar);
    auto* status = new Label(QRectF(0, 2, 320, 16));
    status->setFont(boldSystemFont(12));
    status->setTextColor(Qt::white);
    status->setTextAlignment(Qt::AlignHCenter);
    status->setText(QStringLiteral("09:41"));
    bar->addSubview(status);
    auto* title = new Label(QRectF(60, 20, 200, 44));
    title->setFont(boldSystemFont(18));
    title->setTextColor(Qt::white);
    title->setTextAlignment(Qt::AlignHCenter);
    title->setText(QStringLiteral("预约挂号"));
    bar->addSubview(title);

    // The blocks are stacked by hand down the 568 points: bar to 64, segments 76 to 106, table 112
    // to 412, field 420 to 460, button 476 to 520.
    auto* seg = new SegmentedControl({QStringLiteral("预约挂号"), QStringLiteral("当日挂号")});
    seg->setFrame(QRectF(15, 76, 290, 30));
    seg->setTintColor(kTheme);
    seg->setSelectedSegmentIndex(0);
    window.addSubview(seg);

    Booking booking;
    auto* table = new TableView(QRectF(0, 112, 320, 300), TableView::Style::Grouped);
    table->setSeparatorInset(15);
    table->setDataSource(&booking);
    table->setDelegate(&booking);
    window.addSubview(table);
    table->reloadData();

    auto* phone = new TextField(QRectF(15, 420, 290, 40));
    phone->setBorderStyle(TextField::BorderStyle::RoundedRect);
    phone->setFont(systemFont(15));
    phone->setPlaceholder(QStringLiteral("请输入手机号码"));
    auto* icon = new Label(QRectF(0, 0, 56, 40));
    icon->setText(QStringLiteral("手机号"));
    icon->setFont(systemFont(15));
    icon->setTextAlignment(Qt::AlignHCenter);
    phone->setLeftView(icon);
    phone->setLeftViewMode(ViewMode::Always);
    window.addSubview(phone);

    auto* submit = new Button(QRectF(15, 476, 290, 44));
    submit->setBackgroundImage(roundedFill(kTheme));
    // The button stays enabled here, so the picture shows the theme fill and not this grey one.
    submit->setBackgroundImage(roundedFill(QColor(200, 200, 200)), ControlState::Disabled);
    submit->setTitle(QStringLiteral("确认预约"));
    submit->setTitleFont(boldSystemFont(17));
    window.addSubview(submit);

    auto* alert = new AlertController(QStringLiteral("温馨提示"), QStringLiteral("您确定要预约心血管内科 3月2日上午的号源吗？"));
    alert->addAction(QStringLiteral("取消"), AlertAction::Style::Cancel);
    alert->addAction(QStringLiteral("确定"), AlertAction::Style::Default);
    alert->show(&window);
    // Lets the alert finish coming up before the capture.
    test::settle();

    const Image shot = Image::capture(&window, 2.0);
    // 320 by 568 points at 2 pixels each. A wrong size stops the test here, before the pixel reads
    // below, which assume this scale.
    ASSERT_EQ(shot.pixelSize(), QSize(640, 1136));
    // The dimmed bar under the alert, the alert box in the middle.
    const QColor barUnder = shot.pixels().pixelColor(20, 100);
    EXPECT_LT(barUnder.blue(), kTheme.blue());
    // Pixel (320, 568) is point (160, 284), the exact centre of the window.
    EXPECT_GT(shot.pixels().pixelColor(320, 568).lightness(), 200);

    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    // QImage::save does not create folders, so the path is made first; mkpath also succeeds when
    // it already exists.
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.pixels().save(dir + QStringLiteral("/kit_ui_sample_screen.png")));
    // The alert was shown on the local window, so it is closed and left to settle while that
    // window still exists.
    test::pressAlertButton(QStringLiteral("取消"));
    test::settle();
}
