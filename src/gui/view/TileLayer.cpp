#include "view/TileLayer.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "app/GuiText.h"
#include "mapview/ViewTransform.h"

namespace kuvo {

namespace {

// A tile is 256 x 256 pixels; a few times that is plenty, and a tile that
// claims more is refused before the decoder allocates it.
constexpr int kMaxTileSide = 4096;
constexpr int kDecodeLimitMb = 64;
// Decoded tiles kept in memory, in bytes: about 500 tiles of 256 x 256.
constexpr int kImageCacheBytes = 128 * 1024 * 1024;

oFetchOptions WithValidation(oFetchOptions options) {
    // A body that merely starts like an image must also decode, before it
    // may go into the cache.
    if (!options.validate)
        options.validate = [](std::string_view bytes) {
            return !DecodeTile(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))).isNull();
        };
    return options;
}

void CrossedBox(QPainter& p, const QRect& r) {
    const QPoint tl = r.topLeft(), tr(r.right() + 1, r.top()), br(r.right() + 1, r.bottom() + 1),
                 bl(r.left(), r.bottom() + 1);
    const QPoint path[] = {tl, tr, br, bl, tl, br};
    p.drawPolyline(path, 6);
    p.drawLine(bl, tr);
}

}  // namespace

QImage DecodeTile(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMb);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide) return {};
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

CTileLayer::CTileLayer(QObject* parent, oFetchOptions options)
    : QObject(parent),
      fetcher_(WithValidation(std::move(options)),
               [this] {
                   // From the worker thread: the results are taken on the
                   // layer's own thread; a call queued for a layer that is
                   // gone by then is dropped.
                   QMetaObject::invokeMethod(this, &CTileLayer::TakeResults, Qt::QueuedConnection);
               }),
      images_(kImageCacheBytes) {}

CTileLayer::~CTileLayer() = default;

void CTileLayer::Store(const oTileResult& r) {
    pending_.erase(r.key);
    if (r.outcome == TileOutcome::kOk) {
        QImage image = DecodeTile(QByteArray(r.bytes.data(), static_cast<qsizetype>(r.bytes.size())));
        if (!image.isNull()) {
            const int cost = std::max<qsizetype>(1, image.sizeInBytes());
            images_.insert(QString::fromStdString(r.key), new QImage(std::move(image)), cost);
            anyDecoded_ = true;
            return;
        }
    }
    failed_.insert(r.key);
}

void CTileLayer::TakeResults() {
    const std::vector<oTileResult> results = fetcher_.TakeResults();
    if (results.empty()) return;
    for (const oTileResult& r : results) Store(r);
    emit TilesArrived();
}

bool CTileLayer::Cancel() {
    if (pending_.empty()) return false;
    fetcher_.Cancel();
    failed_.insert(pending_.begin(), pending_.end());
    pending_.clear();
    return true;
}

CTileLayer::oDrawResult CTileLayer::Draw(QPainter& p, const CViewTransform& view, const oTileServer& server,
                                         const std::string& cacheFolder, bool online, const QPen& crossPen,
                                         std::chrono::milliseconds wait) {
    oDrawResult result;
    const oTileGrid grid = MakeTileGrid(server, view);
    if (grid.status != TileGridStatus::kOk || grid.tiles.empty()) return result;

    // A new grid is a new drawing: tiles that failed get another try, and a
    // host that failed gets one more chance.
    const oGridTile& first = grid.tiles.front();
    const oGridTile& last = grid.tiles.back();
    const std::string key = server.shortName + "/" + server.urlTemplate + "/" + std::to_string(grid.zoom) + "/" +
                            std::to_string(first.x) + "/" + std::to_string(first.y) + "/" + std::to_string(last.x) +
                            "/" + std::to_string(last.y) + (online ? "/online" : "");
    if (key != gridKey_) {
        gridKey_ = key;
        failed_.clear();
        fetcher_.NewGeneration();
    }

    // The tiles' names, once: the requests and the drawing both need them.
    std::vector<oTileRequest> wanted(grid.tiles.size());
    std::vector<std::string> asked;
    std::vector<oTileRequest> requests;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const oGridTile& t = grid.tiles[i];
        if (t.kind != TileKind::kFetch) continue;
        wanted[i] = TileRequest(server, cacheFolder, t.z, t.x, t.y, online);
        const oTileRequest& r = wanted[i];
        if (images_.contains(QString::fromStdString(r.key)) || failed_.count(r.key)) continue;
        asked.push_back(r.key);
        if (pending_.insert(r.key).second) requests.push_back(r);
    }
    for (oTileRequest& r : requests) fetcher_.Request(std::move(r));
    if (wait.count() > 0 && !asked.empty()) {
        for (const oTileResult& r : fetcher_.WaitFor(asked, wait)) Store(r);
        TakeResults();
    }

    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setPen(crossPen);
    p.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const oGridTile& t = grid.tiles[i];
        const QRect rect(t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height());
        if (t.kind == TileKind::kFetch) {
            const std::string& name = wanted[i].key;
            if (const QImage* image = images_.object(QString::fromStdString(name))) {
                p.drawImage(rect, *image);
                ++result.drawn;
                continue;
            }
            // A tile on its way leaves its place empty: a lattice of boxes
            // over the map while they load would hide the map itself.
            if (pending_.count(name)) {
                ++result.waiting;
                continue;
            }
        }
        CrossedBox(p, rect);
        ++result.crossed;
    }
    p.restore();
    return result;
}

void CTileLayer::DrawAttribution(QPainter& p, const CViewTransform& view, const oTileServer& server) const {
    if (!anyDecoded_ || server.serverIndex < 0) return;
    const QString text = QStringLiteral("© ") + FromCp(server.serverName);
    const QFontMetrics fm(p.font());
    const oRect& fr = view.frameRect;
    const int x = fr.right - static_cast<int>(1.05 * fm.horizontalAdvance(text));
    const int y = fr.bottom - fm.height();
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

}  // namespace kuvo
