/*
 * Answers screen queries from constants and one process-wide atomic height, and system queries
 * from Settings, read afresh on each call and never cached here.
 */
#include "Device.h"

#include "Bundle.h"
#include "Value.h"

#include <atomic>

namespace kit {

namespace {
constexpr double kWidth = 320;
constexpr double kHeight = 568;
std::atomic<double> g_height{kHeight};
} // namespace

QSizeF Device::screenSize() { return {kWidth, g_height.load()}; }
QRectF Device::screenBounds() { return {QPointF(0, 0), screenSize()}; }
double Device::screenWidth() { return kWidth; }
double Device::screenHeight() { return g_height.load(); }
double Device::screenScale() { return 2.0; }
double Device::contentTop() { return 64.0; }

// NaN fails the comparison too, so it restores 568 just as zero and negatives do.
void Device::setScreenHeight(double height) { g_height.store(height > 0 ? height : kHeight); }
void Device::reset() { g_height.store(kHeight); }

QString Device::systemVersion() {
    QVariant v = Settings::value(QStringLiteral("systemVersion"));
    QString text = stringValue(v);
    // The fallback sits here so that both numeric readings below share it: with empty text they
    // convert "8.0".
    return text.isEmpty() ? QStringLiteral("8.0") : text;
}

int Device::systemVersionInt() { return intValue(systemVersion()); }
double Device::systemVersionFloat() { return doubleValue(systemVersion()); }

QString Device::machine() { return stringValue(Settings::value(QStringLiteral("machine"))); }

} // namespace kit
