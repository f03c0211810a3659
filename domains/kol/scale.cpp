/*
 * Reads 1:N labels from a page's words, converts a scale to metres per point, and works out how
 * large a region of a scanned sheet can be shown without losing pixels, which the caption note
 * then tells the model.
 */
#include "domains/kol/scale.h"

#include "core/bgnum.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kol {

QList<ScaleLabel> findScales(const QList<Word> &words)
{
    // An optional M (Latin or Cyrillic, either case) with a point, then 1:N.
    static const QRegularExpression label(
        QStringLiteral("^(?:[MmМм]\\.?\\s*)?1\\s*:\\s*(\\d{1,5})[.,;)]*$"));
    QList<ScaleLabel> found;
    for (const Word &w : words) {
        // The pattern is anchored at both ends, so "М 1:50," gives 50 while a word with other text
        // around the scale is passed over.
        const QRegularExpressionMatch m = label.match(w.text.trimmed());
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        // "1:0" fits the pattern but is no scale.
        if (n > 0)
            found.append({n, w.text, w.box});
    }
    return found;
}

double metersPerPointForScale(int n)
{
    // A point is 1/72 inch and an inch 0.0254 m: at 1:50 one point is about 0.0176 m.
    return n * 0.0254 / 72;
}

double scanWindow(double pxPerPt, int maxPx)
{
    // Written as a negation so that NaN is refused too.
    if (!(pxPerPt > 0) || maxPx < 1)
        return 0;
    // Rounded down to stay within maxPx: 1500 px at 4 px/pt is 375 pt, giving 370. The floor of 50
    // wins even where 50 pt needs more than maxPx.
    return std::max(std::floor(maxPx / pxPerPt / 10) * 10, 50.0);
}

QString scanNote(double scanPxPerPt, double picturePxPerPt, int maxPx)
{
    if (!(scanPxPerPt > 0) || !(picturePxPerPt > 0))
        return {};
    const QString scan = bgnum::fixed(scanPxPerPt, 2, false);
    // A picture within 10 % of the scan's resolution counts as full.
    if (picturePxPerPt >= 0.9 * scanPxPerPt)
        return QStringLiteral(" · сканиран лист (%1 px/pt): участъкът се вижда с пълната "
                              "разделителна способност на скана — по-голямо увеличение не "
                              "показва повече")
            .arg(scan);
    return QStringLiteral(" · сканиран лист (%1 px/pt): тази картинка е %2 px/pt — намалена "
                          "%3 пъти; дребните надписи и цифри се четат сигурно при участък до "
                          "%4 pt по дългата страна (тогава се вижда всеки пиксел на скана)")
        .arg(scan, bgnum::fixed(picturePxPerPt, 2, false),
             bgnum::fixed(scanPxPerPt / picturePxPerPt, 1, false),
             bgnum::fixed(scanWindow(scanPxPerPt, maxPx), 0, false));
}

} // namespace kol
