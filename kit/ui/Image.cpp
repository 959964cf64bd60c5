#include "Image.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/RemoteImageLoader.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QThreadPool>
#include <QMutex>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <vector>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace kit {

namespace {
// Named images, bounded by their pixels' bytes (cost in KiB): the least
// recently used go first when a new one does not fit.
QMutex g_cacheMutex;
QCache<QString, Image> g_cache(Image::namedCacheBytes / 1024);

qsizetype costOf(const Image& img) { return std::max<qsizetype>(1, img.pixels().sizeInBytes() / 1024); }
}

Image::Image(const QImage& pixels, double scale, ImageOrientation orientation)
    : m_pixels(pixels), m_scale(scale > 0 ? scale : 1.0), m_orientation(orientation) {}

namespace {

// The files a name may stand for, in the order they are looked for, with
// their pixels per point: the name itself when absolute; otherwise in the
// bundle's images, for each extension (the name's own, or .png, .jpg, .gif
// and none) the "@2x" file first, or the plain one first for a screen that
// draws at most one pixel a point (`screenPixelsPerPoint`, 0 when the
// picture is wanted as its file is).
QList<std::pair<QString, double>> candidateFiles(const QString& name, double screenPixelsPerPoint = 0) {
    if (name.isEmpty()) return {};
    if (QFileInfo(name).isAbsolute())
        return {{name, QFileInfo(name).completeBaseName().endsWith(QLatin1String("@2x")) ? 2.0 : 1.0}};
    const QString dir = Bundle::resourcePath() + QStringLiteral("/images/");
    QString base = name, ext;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot > 0 && name.size() - dot <= 5) {
        base = name.left(dot);
        ext = name.mid(dot);
    }
    if (base.endsWith(QLatin1String("@2x"))) return {{dir + name, 2.0}};
    const QStringList exts = ext.isEmpty() ? QStringList{QStringLiteral(".png"), QStringLiteral(".jpg"),
                                                         QStringLiteral(".gif"), QString()}
                                           : QStringList{ext};
    QList<std::pair<QString, double>> out;
    const bool plainFirst = screenPixelsPerPoint > 0 && screenPixelsPerPoint <= 1.0;
    for (const QString& e : exts) {
        const std::pair<QString, double> twice{dir + base + QStringLiteral("@2x") + e, 2.0}, plain{dir + base + e, 1.0};
        if (plainFirst) out << plain << twice;
        else out << twice << plain;
    }
    return out;
}

// A regular file's bytes, read with nothing else asked of the system (no
// look whether it exists first, no size); nothing when it cannot be opened
// or read (a folder among them).
std::optional<QByteArray> readWholeFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    qsizetype used = 0;
    while (true) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += n;
    }
    ::close(fd);
    bytes.truncate(used);
    return bytes;
}

// A named bundled file, read.
struct NamedFile {
    QString path;
    double scale = 1.0;
    QByteArray bytes;
};

std::optional<NamedFile> readNamed(const QString& name, double screenPixelsPerPoint = 0) {
    for (const auto& [path, scale] : candidateFiles(name, screenPixelsPerPoint))
        if (std::optional<QByteArray> bytes = readWholeFile(path)) return NamedFile{path, scale, std::move(*bytes)};
    return std::nullopt;
}

} // namespace

QString Image::findFile(const QString& name, double* scale) {
    *scale = 1.0;
    for (const auto& [path, fileScale] : candidateFiles(name)) {
        if (QFileInfo(path).isFile()) {
            *scale = fileScale;
            return path;
        }
    }
    return {};
}

namespace {
// A reader for a bundled file. Its name says the format: the reader takes
// the decoder for it and no other, instead of trying every image plugin
// installed (which loads each, and libraries such as the SVG module, to ask
// whether it reads a PNG). A file without a known suffix is detected.
void readAsNamed(QImageReader& reader, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("png")) format = "png";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) format = "jpeg";
    else if (suffix == QLatin1String("gif")) format = "gif";
    if (format.isEmpty()) return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}
} // namespace

namespace {

// Halves a picture with each new pixel the mean of the 2 x 2 it covers (the
// last row or column repeated where the size is odd): what smooth scaling
// gives at one half, at a small part of its cost.
QImage halved(const QImage& source) {
    const QImage src = readyToPaint(source);
    const int w = (src.width() + 1) / 2, h = (src.height() + 1) / 2;
    QImage out(w, h, src.format());
    if (out.isNull()) return {};
    out.setDotsPerMeterX(src.dotsPerMeterX() / 2);
    out.setDotsPerMeterY(src.dotsPerMeterY() / 2);
    const int lastX = src.width() - 1, lastY = src.height() - 1;
    for (int y = 0; y < h; ++y) {
        const auto* r0 = reinterpret_cast<const quint32*>(src.constScanLine(std::min(2 * y, lastY)));
        const auto* r1 = reinterpret_cast<const quint32*>(src.constScanLine(std::min(2 * y + 1, lastY)));
        auto* d = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(2 * x, lastX), x1 = std::min(2 * x + 1, lastX);
            const quint32 a = r0[x0], b = r0[x1], c = r1[x0], e = r1[x1];
            // Two channels at a time, each sum of four in a 16-bit lane.
            const quint32 rb = (((a & 0x00ff00ffu) + (b & 0x00ff00ffu) + (c & 0x00ff00ffu) + (e & 0x00ff00ffu) +
                                 0x00020002u) >> 2) & 0x00ff00ffu;
            const quint32 ag = ((((a >> 8) & 0x00ff00ffu) + ((b >> 8) & 0x00ff00ffu) + ((c >> 8) & 0x00ff00ffu) +
                                 ((e >> 8) & 0x00ff00ffu) + 0x00020002u) >> 2) & 0x00ff00ffu;
            d[x] = rb | (ag << 8);
        }
    }
    return out;
}

QImage decodeFile(const NamedFile& file, QSize* fullSize, const std::function<QSize(QSize)>& wantedFor) {
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    readAsNamed(reader, file.path);
    if (!wantedFor) return readyToPaint(reader.read());
    const QSize full = reader.size();
    *fullSize = full;
    if (!full.isValid()) return {};
    const QSize wanted = wantedFor(full);
    if (wanted.width() >= full.width() || wanted.height() >= full.height()) return readyToPaint(reader.read());
    // Decoders that can (JPEG) skip the detail that would not show; a
    // picture of twice the pixels wanted is halved by hand.
    if (reader.format() != "jpeg" && wanted == QSize((full.width() + 1) / 2, (full.height() + 1) / 2)) {
        const QImage img = reader.read();
        return img.isNull() ? img : halved(img);
    }
    reader.setScaledSize(wanted);
    return readyToPaint(reader.read());
}

Image decodeForScreen(const NamedFile& file, double filePixelsPerPoint, double pixelsPerPoint) {
    QSize full;
    QSizeF points;
    const QImage img = decodeFile(file, &full, [&](QSize size) {
        points = QSizeF(size) / filePixelsPerPoint;
        return QSize(int(std::ceil(points.width() * pixelsPerPoint)), int(std::ceil(points.height() * pixelsPerPoint)));
    });
    if (img.isNull()) return {};
    return Image(img, img.width() / points.width());
}

} // namespace

Image Image::fromFile(const QString& nameOrPath) {
    const std::optional<NamedFile> file = readNamed(nameOrPath);
    if (!file) return {};
    const QImage img = decodeFile(*file, nullptr, {});
    if (img.isNull()) return {};
    return Image(img, file->scale);
}

Image Image::fromFile(const QString& nameOrPath, double filePixelsPerPoint, double pixelsPerPoint) {
    if (filePixelsPerPoint <= 0 || pixelsPerPoint <= 0) return {};
    const std::optional<NamedFile> file = readNamed(nameOrPath);
    if (!file) return {};
    return decodeForScreen(*file, filePixelsPerPoint, pixelsPerPoint);
}

double Image::displayPixelsPerPoint() {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

namespace {
// The cache's key of a named image decoded for a screen (pixelsPerPoint > 0)
// or as its file is (0).
QString cacheKey(const QString& name, double pixelsPerPoint) {
    return pixelsPerPoint > 0 ? name + QLatin1Char('\x1f') + QString::number(pixelsPerPoint) : name;
}

// A named image as its file is, or with no more pixels than the screen
// shows (never more than the file has).
Image decodeNamed(const QString& name, double pixelsPerPoint) {
    const std::optional<NamedFile> file = readNamed(name, pixelsPerPoint);
    if (!file) return {};
    if (pixelsPerPoint <= 0 || pixelsPerPoint >= file->scale) {
        const QImage img = decodeFile(*file, nullptr, {});
        return img.isNull() ? Image() : Image(img, file->scale);
    }
    return decodeForScreen(*file, file->scale, pixelsPerPoint);
}

// A named image on its way from decodeAhead(). Whoever takes it first
// decodes it: a worker, or named() on the thread that wants it before a
// worker came to it.
struct AheadJob {
    QString key;
    QString name;
    double pixelsPerPoint = 0;
    std::atomic<bool> taken{false};
    std::promise<Image> promise;
    std::shared_future<Image> picture = promise.get_future().share();
};
// By cache key, under the cache's mutex.
QHash<QString, std::shared_ptr<AheadJob>> g_ahead;

// Keeps a decoded named image (under the cache's mutex). One larger than the
// whole cache is handed out but not kept.
void keepLocked(const QString& key, const Image& img) {
    if (!img.isNull()) g_cache.insert(key, new Image(img), costOf(img));
}

// Decodes a job taken by this thread, keeps the result unless the cache was
// cleared meanwhile, and hands it to whoever waits for it.
Image decodeTaken(const std::shared_ptr<AheadJob>& job) {
    const Image img = decodeNamed(job->name, job->pixelsPerPoint);
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_ahead.constFind(job->key);
        if (it != g_ahead.cend() && *it == job) {
            keepLocked(job->key, img);
            g_ahead.erase(it);
        }
    }
    job->promise.set_value(img);
    return img;
}

// At most this many workers of the pool decode ahead at once, together for
// every call, each taking the next name in the order they were asked for,
// so that the pictures wanted first are ready first.
constexpr int kAheadWorkers = 2;
// The names asked for and not yet taken, and the workers on them (under the
// cache's mutex).
std::deque<std::shared_ptr<AheadJob>> g_aheadOrder;
int g_aheadWorkersBusy = 0;

void decodeAheadWorker() {
    while (true) {
        std::shared_ptr<AheadJob> job;
        {
            QMutexLocker lock(&g_cacheMutex);
            while (!g_aheadOrder.empty() && !job) {
                job = std::move(g_aheadOrder.front());
                g_aheadOrder.pop_front();
                if (job->taken.exchange(true)) job.reset();
            }
            if (!job) {
                --g_aheadWorkersBusy;
                return;
            }
        }
        decodeTaken(job);
    }
}

Image namedFor(const QString& name, double pixelsPerPoint) {
    const QString key = cacheKey(name, pixelsPerPoint);
    std::shared_ptr<AheadJob> ahead;
    {
        QMutexLocker lock(&g_cacheMutex);
        if (const Image* hit = g_cache.object(key)) return *hit;
        ahead = g_ahead.value(key);
    }
    if (ahead) {
        // Not started yet: decoded here. Under way: waited for, not decoded twice.
        if (!ahead->taken.exchange(true)) return decodeTaken(ahead);
        return ahead->picture.get();
    }
    Image img = decodeNamed(name, pixelsPerPoint);
    QMutexLocker lock(&g_cacheMutex);
    keepLocked(key, img);
    return img;
}
} // namespace

void Image::decodeAhead(const QStringList& names, double pixelsPerPoint) {
    int start = 0;
    {
        QMutexLocker lock(&g_cacheMutex);
        for (const QString& name : names) {
            const QString key = cacheKey(name, pixelsPerPoint);
            if (name.isEmpty() || g_cache.contains(key) || g_ahead.contains(key)) continue;
            auto job = std::make_shared<AheadJob>();
            job->key = key;
            job->name = name;
            job->pixelsPerPoint = pixelsPerPoint;
            g_ahead.insert(key, job);
            g_aheadOrder.push_back(std::move(job));
        }
        start = std::min<int>(kAheadWorkers - g_aheadWorkersBusy, int(g_aheadOrder.size()));
        g_aheadWorkersBusy += std::max(0, start);
    }
    for (int i = 0; i < start; ++i) QThreadPool::globalInstance()->start(decodeAheadWorker);
}

Image Image::named(const QString& name) { return namedFor(name, 0); }

Image Image::named(const QString& name, double pixelsPerPoint) {
    return namedFor(name, pixelsPerPoint > 0 ? pixelsPerPoint : 0);
}

Image Image::stretchableNamed(const QString& name) {
    Image img = named(name);
    QSizeF s = img.size();
    return img.stretchable(int(s.width() / 2), int(s.height() / 2));
}

qint64 Image::cachedBytes() {
    QMutexLocker lock(&g_cacheMutex);
    return qint64(g_cache.totalCost()) * 1024;
}

void Image::clearCache() {
    QMutexLocker lock(&g_cacheMutex);
    g_ahead.clear();
    g_aheadOrder.clear();
    g_cache.clear();
}

Image Image::fromData(const QByteArray& data, double scale) {
    const QImage img = decodeImageData(data);
    if (img.isNull()) return {};
    return Image(img, scale);
}

QSizeF Image::size() const {
    QSizeF s = QSizeF(m_pixels.size()) / m_scale;
    switch (m_orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return s.transposed();
    default:
        return s;
    }
}

Image Image::stretchable(int leftCap, int topCap) const {
    Image out = *this;
    QSizeF s = size();
    out.m_leftCap = std::clamp(leftCap, 0, std::max(0, int(s.width()) - 1));
    out.m_topCap = std::clamp(topCap, 0, std::max(0, int(s.height()) - 1));
    return out;
}

QByteArray Image::pngData() const {
    if (isNull()) return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    upright().m_pixels.save(&buf, "PNG");
    return bytes;
}

QByteArray Image::jpegData(double quality) const {
    if (isNull()) return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    upright().m_pixels.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", int(std::lround(quality * 100)));
    return bytes;
}

Image Image::upright() const {
    if (m_orientation == ImageOrientation::Up || isNull()) return *this;
    QTransform t;
    bool mirror = false;
    switch (m_orientation) {
    case ImageOrientation::Up: break;
    case ImageOrientation::Down: t.rotate(180); break;
    case ImageOrientation::Left: t.rotate(-90); break;
    case ImageOrientation::Right: t.rotate(90); break;
    case ImageOrientation::UpMirrored: mirror = true; break;
    case ImageOrientation::DownMirrored: t.rotate(180); mirror = true; break;
    case ImageOrientation::LeftMirrored: t.rotate(-90); mirror = true; break;
    case ImageOrientation::RightMirrored: t.rotate(90); mirror = true; break;
    }
    QImage px = mirror ? m_pixels.mirrored(true, false) : m_pixels;
    if (!t.isIdentity()) px = px.transformed(t);
    Image out(px, m_scale, ImageOrientation::Up);
    out.m_leftCap = m_leftCap;
    out.m_topCap = m_topCap;
    return out;
}

Image Image::scaledToSize(const QSizeF& size) const {
    if (isNull() || size.isEmpty()) return {};
    QImage px = upright().m_pixels.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Image(px, 1.0);
}

Image Image::scaledToFit(const QSizeF& box) const {
    if (isNull() || box.isEmpty()) return {};
    QSizeF s = size();
    s.scale(box, Qt::KeepAspectRatio);
    return scaledToSize(QSizeF(std::max(1.0, std::round(s.width())), std::max(1.0, std::round(s.height()))));
}

void Image::draw(QPainter& p, const QRectF& target) const {
    if (isNull() || target.isEmpty()) return;
    const Image up = upright();
    const QImage& px = up.m_pixels;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isStretchable()) {
        p.drawImage(target, px);
        p.restore();
        return;
    }
    // Nine parts: caps stay at their size, one pixel column/row stretches.
    const double s = m_scale;
    const double pw = px.width(), ph = px.height();
    const double lx = m_leftCap * s, ty = m_topCap * s;
    const double midW = m_leftCap > 0 ? std::min(s, pw - lx) : pw;
    const double midH = m_topCap > 0 ? std::min(s, ph - ty) : ph;
    const double rx = lx + midW, by = ty + midH;
    const double srcX[4] = {0, lx, rx, pw};
    const double srcY[4] = {0, ty, by, ph};
    // A target smaller than the two caps shrinks them, meeting at a whole
    // point: a join inside a pixel would draw it half from either cap, a
    // faint line across the image.
    const double dl = m_leftCap > 0 ? std::min(double(m_leftCap), std::floor(target.width() / 2)) : 0;
    const double dr = m_leftCap > 0 ? std::min((pw - rx) / s, target.width() - dl) : 0;
    const double dt = m_topCap > 0 ? std::min(double(m_topCap), std::floor(target.height() / 2)) : 0;
    const double db = m_topCap > 0 ? std::min((ph - by) / s, target.height() - dt) : 0;
    const double dstX[4] = {target.left(), target.left() + dl, target.right() - dr, target.right()};
    const double dstY[4] = {target.top(), target.top() + dt, target.bottom() - db, target.bottom()};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            QRectF src(srcX[i], srcY[j], srcX[i + 1] - srcX[i], srcY[j + 1] - srcY[j]);
            QRectF dst(dstX[i], dstY[j], dstX[i + 1] - dstX[i], dstY[j + 1] - dstY[j]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
            p.drawImage(dst, px, src);
        }
    }
    p.restore();
}

Image Image::capture(QWidget* view, double scale) {
    if (!view) return {};
    QImage img(QSize(int(std::ceil(view->width() * scale)), int(std::ceil(view->height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    view->render(&img, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    img.setDevicePixelRatio(1.0);
    return Image(img, scale);
}

} // namespace kit
