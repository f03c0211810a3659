/*
 * Builds a vik::Book in memory from a few sizes, with no file read and no random numbers, so equal
 * shapes give equal books. The sheet and two trench types come first, then the routes, the items
 * and the bill rows. Later parts refer to earlier ones by their id texts, so an id changed in one
 * place must change in the others. Whether a route's index is odd decides its net, trench, pipe
 * and manhole kind together.
 */
#pragma once
// A generated water and sewer network for the benchmarks: placed routes of
// points 10 m apart on one calibrated sheet (every fourth point a manhole),
// counted items marked on the plan, and optionally construction stages and
// a designer's bill of the items' rows.
#include "domains/vik/book.h"

namespace benchvik {

// The benchmarks fill this by position, so the order of the fields matters: {100, 101, 200, 20,
// true, 0} sets a spacing of 20, stages on and no bill rows, while three numbers leave the rest at
// the defaults.
struct NetworkShape
{
    int routes = 50;
    int pointsPerRoute = 40;
    int items = 500;
    double routeSpacing = 40; // pt between the routes' axes
    bool staged = false; // stages on the routes and the items' places
    int referenceRows = 20; // designer's rows "елемент: N" for the first items
};

inline vik::Book network(const NetworkShape &shape)
{
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    book.pagesListed = true;
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    sheet.mpp = 0.1;
    book.sheets << sheet;
    vik::Seen seen;
    seen.sheet = sheet.id;
    seen.notCounted = true;
    book.seen << seen;
    for (const char *id : {"Т1", "Т2"}) {
        vik::Trench t;
        t.id = QString::fromUtf8(id);
        t.name = QStringLiteral("тръби");
        t.file = QStringLiteral("vik.pdf");
        t.width = 0.8;
        t.bedding = 0.1;
        t.sandOver = 0.2;
        // The two types differ on purpose of coverage: one has a manual share and no backfill from
        // the excavation, the other the reverse.
        t.manualPct = t.id == QStringLiteral("Т1") ? 10 : 0;
        t.backfillFromExcavation = t.id == QStringLiteral("Т2");
        book.trenches << t;
    }
    // The axis runs one step past the last point: 40 points give 4000 pt, with the last point at
    // 3900.
    const double length = 100.0 * shape.pointsPerRoute;
    for (int r = 0; r < shape.routes; ++r) {
        vik::Route route;
        route.name = QStringLiteral("Клон %1").arg(r + 1);
        route.net = r % 2 ? vik::Net::Domestic : vik::Net::Water;
        route.file = QStringLiteral("vik.pdf");
        route.trench = r % 2 ? QStringLiteral("Т2") : QStringLiteral("Т1");
        if (shape.staged)
            route.stage = QString::number(1 + r % 3);
        const double y = shape.routeSpacing * r;
        vik::Part part;
        part.sheet = sheet.id;
        part.whole = true;
        part.axis = QPolygonF({QPointF(0, y), QPointF(length, y)});
        route.parts << part;
        for (int k = 0; k < shape.pointsPerRoute; ++k) {
            vik::Point p;
            p.name = QStringLiteral("%1-%2").arg(r + 1).arg(k + 1);
            // Stations step by 10 where the plan steps by 100 pt, which agrees with the sheet's
            // mpp of 0.1; change the three together.
            p.station = 10.0 * k;
            p.hasTerrain = true;
            // The terrain rises while the invert falls, so the depth grows from 1.5 at the first
            // point to 2.397 at k = 39.
            p.terrain = 100 + 0.013 * k;
            p.invert = vik::Pair{true, 98.5 - 0.01 * k, 98.5 - 0.01 * k};
            // A pipe belongs to the section that starts at its point, so the last point gets none:
            // 101 points make 100 sections.
            if (k + 1 < shape.pointsPerRoute)
                p.pipe = r % 2 ? QStringLiteral("PVC DN%1").arg(160 + 40 * (r % 3))
                               : QStringLiteral("PE100 Ø%1").arg(90 + 20 * (r % 3));
            if (k % 4 == 0)
                p.structure = r % 2 ? QStringLiteral("РШ") : QStringLiteral("СК");
            p.setPlace(sheet.id, QPointF(100.0 * k, y));
            route.points << p;
        }
        book.routes << route;
    }
    // Places the marks beyond the last axis: with 50 routes at 40 pt that axis is at 1960 and the
    // marks start at 2010.
    const double itemsY = shape.routeSpacing * shape.routes + 10;
    for (int i = 0; i < shape.items; ++i) {
        vik::Item item;
        item.no = i + 1;
        item.net = i % 2 ? vik::Net::Domestic : vik::Net::Water;
        item.group = i % 3 ? QStringLiteral("fasonni") : QStringLiteral("armatura");
        item.name = QStringLiteral("Фасонна част %1").arg(i + 1);
        item.unit = QStringLiteral("бр.");
        item.qty = 2;
        item.basis = QStringLiteral("по ситуацията");
        item.file = QStringLiteral("vik.pdf");
        // The two marks of each item match its quantity of 2.
        item.places << vik::ItemPlace{sheet.id, shape.staged ? QString::number(1 + i % 3) : QString(),
                                      QPolygonF({QPointF(5 + i, itemsY), QPointF(5 + i, itemsY + 20)}), {}};
        book.items << item;
    }
    // Rows name items by number and repeat their quantity of 2, so referenceRows should not exceed
    // items.
    for (int i = 0; i < shape.referenceRows; ++i)
        book.reference << vik::ReferenceRow{QStringLiteral("елемент: %1").arg(i + 1), QString(), QString(), 2,
                                            QString()};
    return book;
}

} // namespace benchvik
