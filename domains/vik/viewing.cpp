/*
 * Divides a sheet into an even grid and samples each tile against the regions already viewed,
 * returning the tiles still to be looked at. Tile sides stay below maxRegionSide() even after
 * rounding outward, so a returned rectangle fits the limit for one piece. regionText() writes a
 * rectangle as four numbers.
 */
#include "domains/vik/viewing.h"

#include "domains/vik/numbers.h"

#include <algorithm>
#include <cmath>

namespace vik {

double maxRegionSide()
{
    return 900;
}

double maxSheetSide()
{
    return 14400;
}

QList<QRectF> unseen(const Seen &seen)
{
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!(seen.width > 0) || !(seen.height > 0))
        return {};
    const double width = std::min(seen.width, maxSheetSide());
    const double height = std::min(seen.height, maxSheetSide());
    // The 1e-9 absorbs rounding noise: a side of 1700 gives 2 tiles, 1701 gives 3 of 567 pt.
    const int nx = std::max(1, int(std::ceil(width / 850 - 1e-9)));
    const int ny = std::max(1, int(std::ceil(height / 850 - 1e-9)));
    const double tw = width / nx;
    const double th = height / ny;

    constexpr int Samples = 16;
    constexpr int Allowed = 8; // fewer unseen samples than this: viewed
    QList<QRectF> out;
    for (int row = 0; row < ny; ++row) {
        for (int col = 0; col < nx; ++col) {
            const double x0 = col * tw;
            const double y0 = row * th;
            if (!seen.regions.isEmpty()) {
                // Counting stops at the eighth miss of 256 samples, about 3 % of the tile.
                int missing = 0;
                for (int j = 0; j < Samples && missing < Allowed; ++j) {
                    for (int i = 0; i < Samples && missing < Allowed; ++i) {
                        const QPointF p(
                            x0 + tw * (i + 0.5) / Samples, y0 + th * (j + 0.5) / Samples);
                        const bool hit = std::any_of(seen.regions.cbegin(), seen.regions.cend(),
                            [&p](const QRectF &r) { return r.contains(p); });
                        if (!hit)
                            ++missing;
                    }
                }
                if (missing < Allowed)
                    continue;
            }
            // Rounded outward so that neighbours overlap rather than leave a gap: 637.5 to 1275
            // becomes left 637, width 638.
            const double left = std::floor(x0);
            const double top = std::floor(y0);
            out << QRectF(left, top, std::ceil(x0 + tw) - left, std::ceil(y0 + th) - top);
        }
    }
    return out;
}

QString regionText(const QRectF &rect)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(num(rect.x(), 1), num(rect.y(), 1), num(rect.width(), 1), num(rect.height(), 1));
}

} // namespace vik
