// JSON and value readings sit on every request and reply; a banner picture
// is decoded once and drawn with every frame of its strip.

#include "kit/foundation/Json.h"
#include "kit/foundation/RemoteImageLoader.h"
#include "kit/foundation/Value.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QByteArray sampleReply(int rows) {
    QVariantList items;
    for (int i = 0; i < rows; ++i) {
        items << QVariantMap{{"doctorId", qint64(1000000000000LL + i)},
                             {"doctorName", QString::fromUtf8("医生%1").arg(i)},
                             {"deptName", QString::fromUtf8("心血管内科")},
                             {"price", 12.5},
                             {"haoyuanDetailStatus", QString::number(i % 5)},
                             {"isExpert", i % 2 == 0}};
    }
    QVariantMap reply{{"code", "0"}, {"flag", "0"}, {"message", ""},
                      {"data", QVariantMap{{"pageNo", 1}, {"pageSize", 20}, {"items", items}}}};
    return kit::json::serialize(reply);
}

void BM_JsonParse(benchmark::State& state) {
    const QByteArray text = sampleReply(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kit::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonParse)->Arg(20)->Arg(500);

void BM_JsonSerialize(benchmark::State& state) {
    const QVariant value = *kit::json::parse(sampleReply(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(kit::json::serialize(value));
}
BENCHMARK(BM_JsonSerialize)->Arg(20)->Arg(500);

void BM_IntegerReading(benchmark::State& state) {
    const QVariant text = QStringLiteral("  -1234567abc");
    for (auto _ : state) benchmark::DoNotOptimize(kit::longLongValue(text));
}
BENCHMARK(BM_IntegerReading);

// A banner picture as the back-end serves them: 640 x 367 pixels with an
// alpha channel, in PNG.
QByteArray bannerPng() {
    QImage img(640, 367, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient shade(0, 0, 640, 367);
    shade.setColorAt(0, QColor(40, 120, 200));
    shade.setColorAt(1, QColor(230, 240, 250, 220));
    p.fillRect(img.rect(), shade);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPointF(480, 180), 120, 120);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

void BM_BannerDecode(benchmark::State& state) {
    const QByteArray png = bannerPng();
    for (auto _ : state) benchmark::DoNotOptimize(kit::decodeImageData(png));
}
BENCHMARK(BM_BannerDecode)->Unit(benchmark::kMillisecond);

// One frame's draw of the banner into its 320 x 184 place on a screen of a
// pixel a point, smoothly scaled: as the decoder gives it (0) and as
// decodeImageData gives it (1).
void BM_BannerDraw(benchmark::State& state) {
    const QImage ready = kit::decodeImageData(bannerPng());
    const QImage picture = state.range(0) ? ready : ready.convertToFormat(QImage::Format_ARGB32);
    QImage frame(320, 568, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, 320, 184), picture);
    }
}
BENCHMARK(BM_BannerDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
