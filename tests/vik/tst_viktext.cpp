// The water and sewer document text: the writer's forms, golden round trips
// of three books both ways, the reader's messages on damaged lines, its
// tolerance of other layouts, and its limits.
#include "domains/vik/text.h"
#include "domains/vik/textwords.h"
#include "support/golden.h"
#include "support/roundtrip.h"
#include "support/testmain.h"
#include "vikrecords.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

namespace textfix {

using vikrecords::Edit;
using vikrecords::point;

// Seventeen significant digits tell any two different doubles apart, so comparing dumps compares
// the numbers exactly. The price is long forms such as 0.10000000000000001 for 0.1.
QString n(double v)
{
    return QString::number(v, 'g', 17);
}

QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Two points come out as "[10 20, 30 40.5]" and an empty polygon as "[]", so a lost axis still
// shows as a differing line.
QString poly(const QPolygonF &p)
{
    QStringList out;
    for (const QPointF &q : p)
        out << n(q.x()) + QLatin1Char(' ') + n(q.y());
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Prints both numbers even when the pair is not given, so a value left behind under a cleared flag
// counts as a difference.
QString pair(const vik::Pair &p)
{
    return QStringLiteral("%1 %2 %3").arg(b(p.given), n(p.value), n(p.out));
}

// Every field of the book, one "path = value" line each, so that a
// comparison names the field that differs.
QStringList dump(const vik::Book &book)
{
    // The round-trip tests see only what is listed here. A field added to one of the records needs
    // its line in this function as well, or its loss in writing or reading goes unnoticed.
    QStringList o;
    const auto add = [&o](const QString &path, const QString &value) { o << path + QStringLiteral(" = ") + value; };
    add(QStringLiteral("pagesListed"), b(book.pagesListed));
    // The index is part of the path, so a dropped or swapped entry shows up at its position.
    // Enumerations are written as their integer values.
    for (int i = 0; i < book.scope.size(); ++i) {
        const QString p = QStringLiteral("scope[%1].").arg(i);
        add(p + "kind", QString::number(int(book.scope[i].kind)));
        add(p + "text", book.scope[i].text);
    }
    for (int i = 0; i < book.pages.size(); ++i) {
        const vik::PageEntry &e = book.pages[i];
        const QString p = QStringLiteral("pages[%1].").arg(i);
        add(p + "file", e.file);
        add(p + "page", QString::number(e.page));
        add(p + "kind", QString::number(int(e.kind)));
        add(p + "title", e.title);
        add(p + "routes", e.routes.join(QLatin1Char('|')));
        add(p + "note", e.note);
    }
    for (int i = 0; i < book.sheets.size(); ++i) {
        const kol::Sheet &s = book.sheets[i];
        const QString p = QStringLiteral("sheets[%1].").arg(i);
        add(p + "id", s.id);
        add(p + "file", s.file);
        add(p + "page", QString::number(s.page));
        add(p + "drawing", s.drawing);
        add(p + "scale", QString::number(s.scale));
        add(p + "mpp", n(s.mpp));
        add(p + "calibration", s.calibration);
        add(p + "rotation", QString::number(s.rotation));
    }
    for (int i = 0; i < book.trenches.size(); ++i) {
        const vik::Trench &t = book.trenches[i];
        const QString p = QStringLiteral("trenches[%1].").arg(i);
        add(p + "id", t.id);
        add(p + "name", t.name);
        add(p + "file", t.file);
        add(p + "page", QString::number(t.page));
        add(p + "assumed", b(t.assumed));
        add(p + "width", n(t.width));
        // The map iterates by ascending key, so the lines come in the same order however the
        // widths were put in.
        for (auto it = t.widths.cbegin(); it != t.widths.cend(); ++it)
            add(p + QStringLiteral("widths[%1]").arg(it.key()), n(it.value()));
        add(p + "widthPlus", n(t.widthPlus));
        add(p + "bedding", n(t.bedding));
        add(p + "sandOver", n(t.sandOver));
        add(p + "backfill", t.backfill);
        add(p + "backfillFromExcavation", b(t.backfillFromExcavation));
        add(p + "shoring", QString::number(int(t.shoring)));
        add(p + "shoringFrom", n(t.shoringFrom));
        add(p + "topCut", n(t.topCut));
        add(p + "manualPct", n(t.manualPct));
        add(p + "note", t.note);
    }
    for (int i = 0; i < book.routes.size(); ++i) {
        const vik::Route &r = book.routes[i];
        const QString p = QStringLiteral("routes[%1].").arg(i);
        add(p + "name", r.name);
        add(p + "net", QString::number(int(r.net)));
        add(p + "file", r.file);
        add(p + "page", QString::number(r.page));
        add(p + "trench", r.trench);
        add(p + "labelLength", n(r.labelLength));
        add(p + "note", r.note);
        add(p + "stage", r.stage);
        for (int j = 0; j < r.parts.size(); ++j) {
            const vik::Part &part = r.parts[j];
            const QString q = p + QStringLiteral("parts[%1].").arg(j);
            add(q + "sheet", part.sheet);
            add(q + "whole", b(part.whole));
            add(q + "fromKm", n(part.fromKm));
            add(q + "toKm", n(part.toKm));
            add(q + "axis", poly(part.axis));
        }
        for (int j = 0; j < r.points.size(); ++j) {
            const vik::Point &pt = r.points[j];
            const QString q = p + QStringLiteral("points[%1].").arg(j);
            add(q + "name", pt.name);
            add(q + "structure", pt.structure);
            add(q + "byDepth", b(pt.byDepth));
            add(q + "station", n(pt.station));
            // Optional values share a line with their flag. A number that stays behind while the
            // flag is false therefore makes two dumps differ, and the books built below have to
            // keep such numbers at their defaults.
            add(q + "partial", b(pt.hasPartial) + QLatin1Char(' ') + n(pt.partial));
            add(q + "terrain", b(pt.hasTerrain) + QLatin1Char(' ') + n(pt.terrain));
            add(q + "invert", pair(pt.invert));
            add(q + "bottom", pair(pt.bottom));
            add(q + "depth", pair(pt.depth));
            add(q + "pipe", pt.pipe);
            add(q + "slope", b(pt.hasSlope) + QLatin1Char(' ') + n(pt.slope));
            add(q + "trench", pt.trench);
            add(q + "shared", b(pt.shared));
            add(q + "note", pt.note);
            QStringList depths;
            for (double d : pt.depths)
                depths << n(d);
            add(q + "depths", depths.join(QLatin1Char(' ')));
            add(q + "stage", pt.stage);
            // The position goes through poly() as a polygon of one point, which gives for example
            // "В1 [12 30]".
            for (int k = 0; k < pt.places.size(); ++k)
                add(q + QStringLiteral("places[%1]").arg(k),
                    pt.places[k].sheet + QLatin1Char(' ') + poly(QPolygonF({pt.places[k].pos})));
        }
    }
    for (int i = 0; i < book.stubs.size(); ++i) {
        const vik::Stub &s = book.stubs[i];
        const QString p = QStringLiteral("stubs[%1].").arg(i);
        add(p + "no", QString::number(s.no));
        add(p + "net", QString::number(int(s.net)));
        add(p + "name", s.name);
        add(p + "file", s.file);
        add(p + "page", QString::number(s.page));
        add(p + "pipe", s.pipe);
        add(p + "length", n(s.length));
        add(p + "count", QString::number(s.count));
        add(p + "how", s.how);
        add(p + "depth", b(s.hasDepth) + QLatin1Char(' ') + n(s.depth));
        add(p + "trench", s.trench);
        add(p + "shared", b(s.shared));
        add(p + "note", s.note);
        add(p + "stage", s.stage);
        add(p + "sheet", s.sheet);
        add(p + "line", poly(s.line));
    }
    for (int i = 0; i < book.items.size(); ++i) {
        const vik::Item &it = book.items[i];
        const QString p = QStringLiteral("items[%1].").arg(i);
        add(p + "no", QString::number(it.no));
        add(p + "net", QString::number(int(it.net)));
        add(p + "group", it.group);
        add(p + "name", it.name);
        add(p + "unit", it.unit);
        add(p + "qty", n(it.qty));
        add(p + "qtyFrom", it.qtyFrom);
        // The factor comes before the name, as in "0.5 Шахта изпускател"; the order of the terms
        // is compared too, through the index.
        for (int j = 0; j < it.qtyOf.size(); ++j)
            add(p + QStringLiteral("qtyOf[%1]").arg(j), n(it.qtyOf[j].factor) + QLatin1Char(' ') + it.qtyOf[j].name);
        add(p + "depth", b(it.hasDepth) + QLatin1Char(' ') + n(it.depth));
        add(p + "file", it.file);
        add(p + "page", QString::number(it.page));
        add(p + "basis", it.basis);
        add(p + "note", it.note);
        for (int j = 0; j < it.places.size(); ++j) {
            const vik::ItemPlace &pl = it.places[j];
            const QString q = p + QStringLiteral("places[%1].").arg(j);
            add(q + "sheet", pl.sheet);
            add(q + "stage", pl.stage);
            add(q + "points", poly(pl.points));
            add(q + "labels", pl.labels.join(QLatin1Char('|')));
        }
    }
    for (int i = 0; i < book.seen.size(); ++i) {
        const vik::Seen &s = book.seen[i];
        const QString p = QStringLiteral("seen[%1].").arg(i);
        add(p + "sheet", s.sheet);
        add(p + "size", n(s.width) + QLatin1Char(' ') + n(s.height));
        for (int j = 0; j < s.regions.size(); ++j) {
            const QRectF &r = s.regions[j];
            // A region is written as x, y, width and height, the same four numbers and order that
            // the text uses for a viewed piece.
            add(p + QStringLiteral("regions[%1]").arg(j),
                QStringLiteral("%1 %2 %3 %4").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height())));
        }
        add(p + "notCounted", b(s.notCounted));
    }
    for (int i = 0; i < book.reference.size(); ++i) {
        const vik::ReferenceRow &r = book.reference[i];
        const QString p = QStringLiteral("reference[%1].").arg(i);
        add(p + "key", r.key);
        add(p + "name", r.name);
        add(p + "unit", r.unit);
        add(p + "qty", n(r.qty));
        add(p + "note", r.note);
    }
    return o;
}

// Builds one stretch of a route on a sheet. A negative start stands for the whole route, and both
// ends are then set to 0 whatever was passed: part(В1, -1, 0, axis) gives whole with the range 0
// to 0, while 0 and 45 are kept as they are.
vik::Part part(const QString &sheet, double from, double to, const QPolygonF &axis)
{
    vik::Part p;
    p.sheet = sheet;
    p.whole = from < 0;
    p.fromKm = p.whole ? 0 : from;
    p.toKm = p.whole ? 0 : to;
    p.axis = axis;
    return p;
}

// Two routes on two plan sheets, without trenches: the spans are not
// computed and say why.
vik::Book routesBook()
{
    vik::Book book;
    vik::Route main;
    main.name = QStringLiteral("Главен клон");
    main.net = vik::Net::Water;
    main.file = QStringLiteral("vik.pdf");
    main.page = 4;
    main.labelLength = 120.5;
    main.note = QStringLiteral("по профила на стр. 4");
    // The two parts meet at 60, the station of point 2, and their axes end at the places given to
    // the points below.
    main.parts << part(QStringLiteral("В1"), 0, 60, QPolygonF({QPointF(12, 30), QPointF(250.5, 30)}))
               << part(QStringLiteral("В2"), 60, 120.5, QPolygonF({QPointF(10, 20), QPointF(30, 40.5)}));
    main.points << point(QStringLiteral("1"), 0, 101.2, 99.8, QStringLiteral("PE100 Ø110"))
                << point(QStringLiteral("2"), 60, 101, 99.6, QStringLiteral("PE100 Ø110"))
                << point(QStringLiteral("3"), 120.5, 100.8, 99.4, QString());
    main.points[0].places << vik::PointPlace{QStringLiteral("В1"), QPointF(12, 30)};
    // Point 2 lies where the sheets meet, so it has a place on both: the end of the axis on В1 and
    // the start of the axis on В2.
    main.points[1].places << vik::PointPlace{QStringLiteral("В1"), QPointF(250.5, 30)}
                          << vik::PointPlace{QStringLiteral("В2"), QPointF(10, 20)};
    main.points[2].places << vik::PointPlace{QStringLiteral("В2"), QPointF(30, 40.5)};
    book.routes << main;

    vik::Route branch;
    branch.name = QStringLiteral("Клон 1");
    branch.net = vik::Net::Domestic;
    // A whole part with no axis: the negative start makes part() ignore the range.
    branch.parts << part(QStringLiteral("В1"), -1, 0, {});
    branch.points << point(QStringLiteral("РШ 1"), 0, 100, 98, QStringLiteral("PVC DN200"))
                  << point(QStringLiteral("РШ 2"), 35.5, 100, 97.8, QString());
    // The level has to go back to 0 together with its flag. An empty cell brings back no number,
    // and dump() prints the number beside the flag, so a leftover 100 would fail the comparison.
    branch.points[1].hasTerrain = false;
    branch.points[1].terrain = 0;
    branch.points[0].structure = QStringLiteral("РШ");
    branch.points[0].places << vik::PointPlace{QStringLiteral("В1"), QPointF(300, 400)};
    book.routes << branch;
    return book;
}

// Every record of the book with every field the text carries, in stages:
// the water main and sewer of a small network with trenches of each width
// rule, sections without profile, items counted, by length and derived,
// marked places with stages and labels, viewed sheets and the designer's bill.
vik::Book stagedBook()
{
    vik::Book book;
    // Four kinds of scope entry, so that each of these kind words is both written and read.
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("листове В-1 до В-4")}
               << vik::ScopeEntry{vik::ScopeKind::Missing, QStringLiteral("профил на клон 2")}
               << vik::ScopeEntry{vik::ScopeKind::Outside, QStringLiteral("сградни отклонения")}
               << vik::ScopeEntry{vik::ScopeKind::Assumption, QStringLiteral("земна основа без вода")};
    book.pagesListed = true;
    const QStringList both{QStringLiteral("Водопровод 1"), QStringLiteral("Клон 1")};
    // Pages 3 and 4 agree in file, kind, title, routes and note, so the writer can join them into
    // one run that the reader has to split into two entries again. Page 5 has only a note and page
    // 7 is in another file, which keeps them on rows of their own.
    book.pages << vik::PageEntry{QStringLiteral("vik.pdf"), 1, vik::PageKind::Profile, QStringLiteral("Профили"), both, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 2, vik::PageKind::Plan, QStringLiteral("Ситуация"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 3, vik::PageKind::Detail, QStringLiteral("Детайли"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 4, vik::PageKind::Detail, QStringLiteral("Детайли"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 5, vik::PageKind::None, {}, {}, QStringLiteral("празна")}
               << vik::PageEntry{QStringLiteral("Записка.pdf"), 7, vik::PageKind::Other, {}, {}, {}};
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    // Follows from the scale above: 500 × 0.0254 / 72 = 0.17638889, a point being 1/72 of an inch.
    // The eight decimals have to survive the text.
    sheet.mpp = 0.17638889;
    sheet.calibration = QStringLiteral("по мащаба 1:500");
    sheet.rotation = 90;
    book.sheets << sheet;
    // Only the key, the file and the page are set. The remaining cells are written from defaults
    // and have to read back as the same defaults.
    kol::Sheet second;
    second.id = QStringLiteral("В2");
    second.file = QStringLiteral("vik.pdf");
    second.page = 3;
    book.sheets << second;

    // The three trenches take three forms of width: one number for Т1, a table for Т2 and an
    // addition to the diameter for Т3. Their sources differ too: a file with a page, a file alone,
    // and an assumption.
    vik::Trench t1;
    t1.id = QStringLiteral("Т1");
    t1.name = QStringLiteral("водопровод");
    t1.file = QStringLiteral("vik.pdf");
    t1.page = 3;
    t1.width = 0.8;
    t1.bedding = 0.1;
    t1.sandOver = 0.3;
    t1.backfill = QStringLiteral("земни маси");
    t1.backfillFromExcavation = true;
    t1.manualPct = 10;
    vik::Trench t2;
    t2.id = QStringLiteral("Т2");
    t2.name = QStringLiteral("канализация");
    t2.file = QStringLiteral("vik.pdf");
    // Keyed by pipe diameter; the text carries it in the form "200=1; 300=1,2".
    t2.widths = {{200, 1.0}, {300, 1.2}};
    t2.bedding = 0.15;
    // Zero is a given value and not the same as unset, which the writer shows as a dash and the
    // reader turns into -1.
    t2.sandOver = 0;
    t2.backfill = QStringLiteral("трошен камък");
    t2.shoring = vik::Shoring::Tight;
    t2.shoringFrom = 2;
    t2.topCut = 0.45;
    t2.manualPct = 12.5;
    t2.note = QStringLiteral("под пътя");
    vik::Trench t3;
    t3.id = QStringLiteral("Т3");
    t3.name = QStringLiteral("отклонения");
    t3.assumed = true;
    t3.widthPlus = 0.6;
    // The text gives the bedding in centimetres, so this becomes 12,5 and has to come back as
    // 0.125 exactly.
    t3.bedding = 0.125;
    t3.shoring = vik::Shoring::Open;
    book.trenches << t1 << t2 << t3;

    vik::Route water;
    water.name = QStringLiteral("Водопровод 1");
    water.net = vik::Net::Water;
    water.file = QStringLiteral("vik.pdf");
    water.trench = QStringLiteral("Т1");
    water.stage = QStringLiteral("Етап 1");
    water.points << point(QStringLiteral("1"), 0, 100, 98.6, QStringLiteral("PE100 Ø110 SDR17"))
                 << point(QStringLiteral("2"), 50, 100, 98.5, QStringLiteral("PE100 Ø90 SDR17"))
                 << point(QStringLiteral("3"), 80, 100, 98.4, QString());
    water.points[1].structure = QStringLiteral("РШ");
    // Together with the structure this makes the writer put "не" in the column. On a point without
    // a structure the cell stays empty.
    water.points[1].byDepth = false;
    water.points[1].hasPartial = true;
    // The partial length agrees with the stations, 50 - 0, as it would on a profile.
    water.points[1].partial = 50;
    water.points[1].hasSlope = true;
    water.points[1].slope = 0.0033;
    water.points[1].note = QStringLiteral("кота по детайла");
    water.parts << part(QStringLiteral("В1"), -1, 0, QPolygonF({QPointF(0, 0), QPointF(800, 0)}));
    // Ten points of drawing for each metre of station: 0, 50 and 80 land at x = 0, 500 and 800,
    // which keeps the marks on the axis set above and puts the last one at its end.
    for (vik::Point &p : water.points)
        p.places << vik::PointPlace{QStringLiteral("В1"), QPointF(10 * p.station, 0)};
    book.routes << water;

    vik::Route sewer;
    sewer.name = QStringLiteral("Клон 1");
    sewer.net = vik::Net::Domestic;
    sewer.file = QStringLiteral("vik.pdf");
    sewer.trench = QStringLiteral("Т2");
    sewer.labelLength = 90;
    const QString pvc = QStringLiteral("PVC DN200");
    sewer.points << point(QStringLiteral("РШ 1"), 0, 100, 97.8, pvc)
                 << point(QStringLiteral("РШ 2"), 30, 100, 97.6, pvc)
                 << point(QStringLiteral("РШ 3"), 60, 100, 97.4, pvc)
                 << point(QStringLiteral("РШ 4"), 90, 100, 97.2, pvc);
    // Gives the four points a common structure and stage. The single exceptions are set after the
    // loop, because the loop would overwrite them.
    for (vik::Point &p : sewer.points) {
        p.structure = QStringLiteral("РШ");
        p.stage = QStringLiteral("Етап 1");
    }
    // One point in another stage than its neighbours, so the stage has to be carried point by
    // point and cannot be taken from the route, which has none here.
    sewer.points[2].stage = QStringLiteral("Етап 2");
    // Two different levels at one shaft, written as "а / б" in the cell. The figures of the three
    // pairs belong together: with the terrain at 100, the bottoms 97.45 and 97.4 give the depths
    // 2.55 and 2.6.
    sewer.points[1].invert = vik::Pair{true, 97.6, 97.55};
    sewer.points[1].bottom = vik::Pair{true, 97.45, 97.4};
    sewer.points[1].depth = vik::Pair{true, 2.55, 2.6};
    sewer.points[0].depths = {2.2, 2.25};
    sewer.points[3].shared = true;
    // The sheets change at 45, between the points at 30 and 60, so one span runs over both. The
    // scale is 10 points a metre again: the point at 60 lies on В2 at 10 × (60 - 45) = 150, as set
    // below. The last point gets no place on purpose of coverage: a point may be without one.
    sewer.parts << part(QStringLiteral("В1"), 0, 45, QPolygonF({QPointF(0, 500), QPointF(450, 500)}))
                << part(QStringLiteral("В2"), 45, 90, QPolygonF({QPointF(0, 100), QPointF(450, 100)}));
    sewer.points[0].places << vik::PointPlace{QStringLiteral("В1"), QPointF(0, 500)};
    sewer.points[1].places << vik::PointPlace{QStringLiteral("В1"), QPointF(300, 500)};
    sewer.points[2].places << vik::PointPlace{QStringLiteral("В2"), QPointF(150, 100)};
    book.routes << sewer;

    vik::Stub stub;
    stub.no = 1;
    stub.net = vik::Net::Domestic;
    stub.name = QStringLiteral("РШ 4 – СК 1");
    stub.file = QStringLiteral("vik.pdf");
    stub.page = 2;
    stub.pipe = QStringLiteral("PVC DN160");
    stub.length = 6.5;
    stub.count = 3;
    stub.how = QStringLiteral("мерено");
    stub.hasDepth = true;
    stub.depth = 1.6;
    stub.trench = QStringLiteral("Т3");
    stub.stage = QStringLiteral("Етап 2");
    stub.sheet = QStringLiteral("В1");
    // The line is 65 points long for a length of 6.5, the same ten points a metre as the routes.
    stub.line = QPolygonF({QPointF(900, 500), QPointF(965, 500)});
    // Leaves the net, file, page, count, depth and line at their defaults, beside the first stub,
    // which fills most of its fields. Reading has to give the same defaults for the empty cells.
    vik::Stub drain;
    drain.no = 2;
    drain.name = QStringLiteral("дъждоприемник 1");
    drain.pipe = QStringLiteral("PVC DN160");
    drain.length = 4;
    drain.how = QStringLiteral("надпис");
    drain.shared = true;
    drain.note = QStringLiteral("в изкопа на клона");
    book.stubs << stub << drain;

    vik::Item tee;
    tee.no = 1;
    tee.group = QStringLiteral("fasonni");
    tee.name = QStringLiteral("Тройник Ø110");
    tee.unit = QStringLiteral("бр.");
    tee.qty = 2;
    tee.file = QStringLiteral("vik.pdf");
    tee.page = 2;
    tee.basis = QStringLiteral("броено по ситуацията");
    // The middle label is empty and has to keep its slot; if it were dropped, the label after it
    // would move up to another mark.
    tee.places << vik::ItemPlace{QStringLiteral("В1"), QStringLiteral("Етап 2"),
                                 QPolygonF({QPointF(100, 200), QPointF(300, 200)}),
                                 {QStringLiteral("Т 1"), QString(), QStringLiteral("Т 3")}};
    vik::Item tape;
    tape.no = 2;
    tape.group = QStringLiteral("Разни");
    tape.name = QStringLiteral("Сигнална лента");
    tape.unit = QStringLiteral("m");
    // The quantity comes from the pipe length of a net, so qty stays unset. The name is in lower
    // case because the reader brings it to lower case.
    tape.qtyFrom = QStringLiteral("водопровод");
    vik::Item valve;
    valve.no = 3;
    valve.group = QStringLiteral("armatura");
    valve.name = QStringLiteral("Спирателен кран Ø100");
    valve.unit = QStringLiteral("бр.");
    // Three decimals is as far as the writer goes: 2.1234 would be written as 2,123 and fail the
    // comparison after reading.
    valve.qty = 2.125;
    valve.hasDepth = true;
    valve.depth = 1.2;
    // The bar is also the column separator of the table, so this note reads back whole only if the
    // writer escapes it.
    valve.note = QStringLiteral("DN 100 | PN 16");
    valve.places << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(50, 60)}), {}};
    vik::Item cover;
    cover.no = 4;
    cover.net = vik::Net::Domestic;
    cover.group = QStringLiteral("shahti");
    cover.name = QStringLiteral("Капак");
    cover.unit = QStringLiteral("бр.");
    // A quantity put together from counts of other things; the factor 0.5 checks that the terms
    // are not limited to whole numbers.
    cover.qtyOf << vik::ItemTerm{QStringLiteral("РШ"), 1} << vik::ItemTerm{QStringLiteral("Шахта изпускател"), 0.5};
    cover.basis = QStringLiteral("по един на шахта");
    cover.places << vik::ItemPlace{QStringLiteral("В1"), QStringLiteral("Етап 1"),
                                   QPolygonF({QPointF(0, 500), QPointF(300, 500)}), {}}
                 << vik::ItemPlace{QStringLiteral("В2"), QStringLiteral("Етап 2"), QPolygonF({QPointF(150, 100)}),
                                   {QStringLiteral("РШ 3")}};
    // Has to follow the filling of the places. The reader gives a derived item the count of its
    // marks, here 2 on В1 and 1 on В2, and the book must hold the same number to compare equal.
    cover.qty = cover.spotCount();
    book.items << tee << tape << valve << cover;

    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.width = 1684;
    seen.height = 1190.5;
    // Two halves side by side: 842 + 842 = 1684, so together they cover the full width of the
    // sheet.
    seen.regions << QRectF(0, 0, 842, 1190.5) << QRectF(842, 0, 842, 1190.5);
    vik::Seen skipped;
    skipped.sheet = QStringLiteral("В2");
    skipped.width = 842;
    skipped.height = 595;
    skipped.notCounted = true;
    book.seen << seen << skipped;

    // One row is known by its key alone and the other by name and unit without a key. The key
    // itself contains colons, which must not be taken for a separator.
    book.reference << vik::ReferenceRow{QStringLiteral("тръба: Водопровод: PE100 Ø110 SDR17"), QString(), QString(), 50,
                                        QString()}
                   << vik::ReferenceRow{QString(), QStringLiteral("Пожарен хидрант"), QStringLiteral("бр."), 1,
                                        QStringLiteral("от записката")};
    return book;
}

// Opened without text mode, so line ends arrive as stored and the byte-for-byte comparison stays
// strict. A file that cannot be opened gives an empty text, which callers have to check or
// compare.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// True when every expected line occurs in the text, in this order.
QString missingInOrder(const QString &text, const QStringList &expected)
{
    // Gives back the first wanted line that is not found, or an empty string when the search
    // reaches the end of the list.
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype at = 0;
    for (const QString &want : expected) {
        // The position only moves forward. Other lines may stand between two wanted ones, but a
        // wanted line that occurs only before the previous match counts as missing.
        while (at < lines.size() && lines.at(at) != want)
            ++at;
        if (at == lines.size())
            return want;
        // Steps past the line just matched, so a line wanted twice needs two occurrences in the
        // text.
        ++at;
    }
    return {};
}

// A text of one section: the title line, the heading, an empty line and
// its lines (the first of them on line 4).
QString sectionText(const QString &title, const QStringList &lines)
{
    return QStringLiteral("# Количества — външни ВиК мрежи\n## ") + title + QStringLiteral("\n\n")
        + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A short head with four of the columns; the reader finds columns by name, so rows for a damaged
// point need only these.
const QString pointHead = QStringLiteral("| Точка | Общо, m | Кота дъно тръба | Място, pt |");

} // namespace textfix


// In the fixture's namespace, so that its names win over those of the other
// test files of the executable.
namespace textfix {

// Checks the writer and the reader of the document text against each other. Books are built in
// code by edits or by routesBook() and stagedBook(), rendered, compared with stored texts, parsed
// back and compared through dump(). Further slots feed the reader damaged, rearranged and
// oversized texts. The books are built anew for each use and the tests share no changing state, so
// their order is free.
class TestVikText : public QObject
{
    Q_OBJECT

private slots:
    void emptyTexts_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("empty book") << Edit([](vik::Book &) {});
        // The designer's rows are only there to compare with, so without quantities of its own the
        // book still renders as the starting text.
        QTest::newRow("designer's bill only") << Edit([](vik::Book &b) {
            b.reference << vik::ReferenceRow{QStringLiteral("к"), QStringLiteral("Ред"), QStringLiteral("m"), 3, {}};
        });
        // Neither a viewed sheet nor the mark that the pages were listed counts as content, even
        // together.
        QTest::newRow("viewed sheet only") << Edit([](vik::Book &b) {
            vik::Seen s;
            s.sheet = QStringLiteral("В1");
            b.seen << s;
            b.pagesListed = true;
        });
    }

    void emptyTexts()
    {
        QFETCH(Edit, edit);
        const QString expected = QStringLiteral("# Количества — външни ВиК мрежи\n\nОще няма количества.\n");
        QCOMPARE(vik::initialText(), expected);
        vik::Book book;
        edit.apply(book);
        QCOMPARE(vik::render(book), expected);
    }

    // Lines the writer must produce, in this order, for a small book.
    void writerForms_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("lines");
        // Makes the pages 10, 11, 12 and 15, alike except for the note on page 11. That note is
        // what decides whether the first three can be joined.
        const auto pages = [](const QString &noteOf11) {
            return Edit([noteOf11](vik::Book &b) {
                for (int p : {10, 11, 12, 15})
                    b.pages << vik::PageEntry{QStringLiteral("a.pdf"), p, vik::PageKind::Plan, QStringLiteral("Т"), {},
                                              p == 11 ? noteOf11 : QString()};
            });
        };
        // Neighbouring pages with equal fields share a row, 10–12 with an en dash. Page 15 stands
        // alone because 13 and 14 are absent.
        QTest::newRow("page runs") << pages(QString())
                                   << QStringList{"## Страници", "", "| Файл | Стр. | Вид | Заглавие | Трасета | Бележка |",
                                                  "|---|---|---|---|---|---|", "| a.pdf | 10–12 | ситуация | Т |  |  |",
                                                  "| a.pdf | 15 | ситуация | Т |  |  |", ""};
        // A run needs equal notes too, so the note on 11 leaves 10 and 12 on separate rows.
        QTest::newRow("page runs cut by a note")
            << pages(QStringLiteral("виж"))
            << QStringList{"| a.pdf | 10 | ситуация | Т |  |  |", "| a.pdf | 11 | ситуация | Т |  | виж |",
                           "| a.pdf | 12 | ситуация | Т |  |  |", "| a.pdf | 15 | ситуация | Т |  |  |"};
        // With the inventory marked as done, the head of the page table is written without rows,
        // which tells it from an inventory not yet made. The scope text also shows that inner line
        // breaks become a space and outer spaces go.
        QTest::newRow("inventory without pages") << Edit([](vik::Book &b) {
            b.pagesListed = true;
            b.scope << vik::ScopeEntry{vik::ScopeKind::Missing, QStringLiteral("  профил\nна клон 2 ")};
        }) << QStringList{"## Обхват", "", "| Вид | Описание |", "|---|---|", "| Липсва | профил на клон 2 |", "",
                          "## Страници", "", "| Файл | Стр. | Вид | Заглавие | Трасета | Бележка |",
                          "|---|---|---|---|---|---|"};
        // The three sand values are unset, zero and 15 cm, written as a dash, 0 and 15. In the
        // same way 0.125 becomes 12,5.
        QTest::newRow("trench sand and bedding") << Edit([](vik::Book &b) {
            for (double sand : {-1.0, 0.0, 0.15}) {
                vik::Trench t;
                t.id = QStringLiteral("Т");
                t.sandOver = sand;
                t.bedding = sand < 0 ? 0.125 : 0.1;
                t.assumed = true;
                b.trenches << t;
            }
            // Put in with the larger diameter first, yet written in ascending order.
            b.trenches[1].widths = {{300, 1}, {200, 0.8}};
            // An addition of zero is still a rule and is written as "D+0"; the first trench, where
            // nothing is set, has an empty cell.
            b.trenches[2].widthPlus = 0;
            b.trenches[2].assumed = false;
            b.trenches[2].file = QStringLiteral("d.pdf");
            b.trenches[2].page = 3;
        }) << QStringList{"| Т |  | по допускане |  | 12,5 | — |  | доставка | няма |  |  | 0 |  |",
                          "| Т |  | по допускане | 200=0,8; 300=1 | 10 | 0 |  | доставка | няма |  |  | 0 |  |",
                          "| Т |  | d.pdf, стр. 3 | D+0 | 10 | 15 |  | доставка | няма |  |  | 0 |  |"};
        // A bar is written as \| so that it does not open a new column, line breaks and tabs
        // become single spaces, and a calibration of spaces only is written as an empty cell.
        QTest::newRow("bars and line breaks in cells") << Edit([](vik::Book &b) {
            kol::Sheet s;
            s.id = QStringLiteral("В1");
            s.file = QStringLiteral("a|b.pdf");
            s.drawing = QStringLiteral("Ситуация\nна\tмрежата");
            s.calibration = QStringLiteral("   ");
            s.mpp = 0.125;
            s.scale = 500;
            b.sheets << s;
        }) << QStringList{"| В1 | a\\|b.pdf | 1 | Ситуация на мрежата | 1:500 | 0,125 |  |  |"};
        // The trench name contains a line break followed by a section heading. Folded into one
        // line it stays a value; written as it is, it would start a new section when the text is
        // read.
        QTest::newRow("route part with a range and an axis") << Edit([](vik::Book &b) {
            vik::Route r;
            r.name = QStringLiteral(" Главен\nклон ");
            r.trench = QStringLiteral("Т1\n## Обхват");
            r.parts << part(QStringLiteral("В3"), 0, 48.25, QPolygonF({QPointF(12, 30), QPointF(250.5, 30)}))
                    << part(QStringLiteral(" "), -1, 0, {});
            b.routes << r;
        }) << QStringList{"## Трасе: Главен клон", "", "Мрежа: дъждовна канализация", "Лист: ", "Траншея: Т1 ## Обхват",
                          "Ситуация: В3 · км 0,00 – 48,25", "Ос, pt: 12 30; 250,5 30", "",
                          "| Точка | Съоръжение | По дълбочина | Общо, m | Частично, m | Кота терен | Кота дъно тръба | "
                          "Кота изкоп | Дълбочина, m | Тръба до следващата | Наклон | Траншея | Общ изкоп | Бележка | "
                          "Място, pt |",
                          "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|", "",
                          "Участъци — смята програмата:", ""};
        // One stage in the route is enough for the extra column, and the row without a stage then
        // gets an empty cell so that the columns stay aligned. The bare value 2 is written as
        // "Етап 2".
        QTest::newRow("a point stage adds the column to every row") << Edit([](vik::Book &b) {
            vik::Route r;
            r.name = QStringLiteral("К");
            r.points << point(QStringLiteral("1"), 0, 100, 98, QStringLiteral("PVC DN200"))
                     << point(QStringLiteral("2"), 20, 100, 97.9, QString());
            r.points[1].stage = QStringLiteral("2");
            r.points[0].structure = QStringLiteral("РШ");
            r.points[0].byDepth = false;
            r.points[1].byDepth = false;
            b.routes << r;
        }) << QStringList{"| Точка | Съоръжение | По дълбочина | Общо, m | Частично, m | Кота терен | Кота дъно тръба | "
                          "Кота изкоп | Дълбочина, m | Тръба до следващата | Наклон | Траншея | Етап | Общ изкоп | "
                          "Бележка | Място, pt |",
                          "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
                          "| 1 | РШ | не | 0,00 |  | 100,00 | 98,00 |  |  | PVC DN200 |  |  |  |  |  |  |",
                          "| 2 |  |  | 20,00 |  | 100,00 | 97,90 |  |  |  |  |  | Етап 2 |  |  |  |"};
        // Without terrain and pipe level at the second point the depth is unknown. The length, 20
        // - 0, can still be computed and is written, while the excavation cell tells why there is
        // no volume.
        QTest::newRow("span without levels") << Edit([](vik::Book &b) {
            vik::Route r;
            r.name = QStringLiteral("К");
            r.points << point(QStringLiteral("1"), 0, 100, 98, QStringLiteral("PVC DN200"))
                     << point(QStringLiteral("2"), 20, 100, 97.9, QString());
            r.points[1].hasTerrain = false;
            r.points[1].invert = {};
            b.routes << r;
        }) << QStringList{"Участъци — смята програмата:", "",
                          "| Участък | Тръба | L, m | Дълбочина в краищата, m | За изкопа, m | B, m | Изкоп, m³ | "
                          "Подложка, m³ | Пясък, m³ | Обратна засипка, m³ | Укрепване, m² |",
                          "|---|---|---|---|---|---|---|---|---|---|---|",
                          "| 1 → 2 | PVC DN200 | 20 |  |  |  | — (липсват коти) |  |  |  |  |"};
        // The same item is changed and added twice, so the second one keeps the name and unit of
        // the first. Its derived formula is written in place of the number 2.1234 that it also
        // still holds.
        QTest::newRow("item quantities") << Edit([](vik::Book &b) {
            vik::Item i;
            i.no = 7;
            i.group = QStringLiteral("armatura");
            i.name = QStringLiteral("Кран");
            i.unit = QStringLiteral("бр.");
            i.qty = 2.1234;
            b.items << i;
            i.no = 8;
            i.group = QStringLiteral("Разни");
            i.qtyOf << vik::ItemTerm{QStringLiteral("Пожарен  хидрант"), 3} << vik::ItemTerm{QStringLiteral("Шахта"), 1};
            // A semicolon separates labels in the text, so the one inside "A; B" is written as a
            // comma. The blank labels at the end leave no trace in the cell.
            i.places << vik::ItemPlace{QStringLiteral("В1"), QStringLiteral("3"), QPolygonF({QPointF(1, 2)}),
                                       {QStringLiteral("A; B"), QString(), QStringLiteral(" ")}};
            b.items << i;
        }) << QStringList{"| 7 | водопровод | Арматура | Кран | бр. | 2,123 |  |  |  |  |  |  |",
                          "| 8 | водопровод | Разни | Кран | бр. | = 3 × Пожарен хидрант + 1 × Шахта |  |  |  |  |  |  |",
                          "## Места на броеното", "", "| № | Лист | Етап | Места, pt | Означения |", "|---|---|---|---|---|",
                          "| 8 | В1 | Етап 3 | 1 2 | A, B |"};
    }

    void writerForms()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, lines);
        vik::Book book;
        edit.apply(book);
        const QString text = vik::render(book);
        const QString missing = missingInOrder(text, lines);
        // The comparison below would show only the missing line, so the whole text is printed
        // first for whoever has to find the difference.
        if (!missing.isEmpty())
            qInfo().noquote() << text;
        QCOMPARE(missing, QString());
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // Together with the check before it: the text ends in one line break, not in an empty
        // line.
        QVERIFY(!text.endsWith(QStringLiteral("\n\n")));
        // Rendering the same book again has to give the same text, so the writer may not depend on
        // anything left over from an earlier call.
        QCOMPARE(vik::render(book), text);
    }

    // The three checked-in texts are the render of their books, read back
    // field by field and written again byte for byte.
    void goldenRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Edit>("make");
        QTest::newRow("empty") << QStringLiteral("empty.md") << Edit([](vik::Book &) {});
        QTest::newRow("routes") << QStringLiteral("routes.md") << Edit([](vik::Book &b) { b = routesBook(); });
        QTest::newRow("staged") << QStringLiteral("staged.md") << Edit([](vik::Book &b) { b = stagedBook(); });
    }

    void goldenRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(Edit, make);
        vik::Book book;
        make.apply(book);
        const QString text = vik::render(book);
        // The comparison returns an empty string on a match, and otherwise a text that QCOMPARE
        // then shows.
        QCOMPARE(golden::compare(QStringLiteral(ZMO_VIK_TEXT_DIR), file, text.toUtf8()), QString());
        // From here on the test works with the stored file and not with the text just rendered, so
        // the reader is tried on what is checked in.
        const QString stored = readFile(QStringLiteral(ZMO_VIK_TEXT_DIR "/") + file);
        // Starts with an entry in the list to check that the reader empties it before adding its
        // own messages.
        QStringList errors{QStringLiteral("left over")};
        const vik::Book read = vik::parse(stored, &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(dump(read), dump(book));
        QCOMPARE(vik::render(read), stored);
    }

    // One reading and writing gives the text that reads back to itself and
    // to the same book, from the stored texts and odd variants of them.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *file : {"routes.md", "staged.md"}) {
            const QString stored = readFile(QStringLiteral(ZMO_VIK_TEXT_DIR "/") + QLatin1String(file));
            // A stored text that could not be read would be empty, and an empty text passes the
            // round trip without testing anything.
            QVERIFY(!stored.isEmpty());
            QTest::newRow(file) << stored;
            const QStringList variants = roundtrip::mutations(stored, 233, 150);
            // The index in the row name lets a single failing variant be run again by itself.
            for (int i = 0; i < variants.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 random %2").arg(QLatin1String(file)).arg(i))) << variants.at(i);
        }
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        // Parsed without an error list: a variant may contain damaged lines, and what matters here
        // is only that the values taken from it are stable.
        const auto read = [](const QString &t) { return vik::parse(t); };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const vik::Book &b) { return vik::render(b); });
        // Every value read survives its writing: numbers are taken as written.
        const vik::Book once = vik::parse(text);
        // Compares the books as well, because two texts can agree while a value was already
        // changed or rounded at the first writing.
        QCOMPARE(dump(vik::parse(vik::render(once))), dump(once));
    }

    // The computed tables of the full book are written and never read.
    void computedTables()
    {
        const QString text = vik::render(stagedBook());
        // The heading may occur only once although the book has two routes and several nets.
        QCOMPARE(text.count(QStringLiteral("\n### Земни работи\n")), 1);
        QVERIFY(text.contains(QStringLiteral("\n\n### Водопровод\n")));
        QVERIFY(text.indexOf(QStringLiteral("### Земни работи")) < text.indexOf(QStringLiteral("### Водопровод")));
        for (const QString &heading : {QStringLiteral("\n## Шахти\n"), QStringLiteral("\n## Сметка\n"),
                                       QStringLiteral("\nУчастъци — смята програмата:\n")})
            QVERIFY2(text.contains(heading), qPrintable(heading));
        // Rows under the computed headings that would be a fault if read.
        QString damaged = text;
        // Puts a table with unknown columns under a heading that the program computes. The reader
        // has to pass over it without a message.
        damaged.replace(QStringLiteral("## Шахти\n\n"), QStringLiteral("## Шахти\n\n| нещо | друго |\n|---|---|\n| x | y |\n"));
        // The same inside a route, where skipping is harder: the lines belong to a section that is
        // otherwise read, and only the caption before them marks them as computed.
        damaged.replace(QStringLiteral("Участъци — смята програмата:\n\n"),
                        QStringLiteral("Участъци — смята програмата:\n\n| Участък | Тръба |\n|---|---|\n| 9 → 10 | PVC |\n"));
        QStringList errors;
        const vik::Book read = vik::parse(damaged, &errors);
        QCOMPARE(errors, QStringList());
        // No messages is not enough; the added rows must not have left stray points, routes or
        // items in the book either.
        QCOMPARE(dump(read), dump(stagedBook()));
    }

    // One damaged line each; the message names the line.
    void readerMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString pageHead = QStringLiteral("| Файл | Стр. | Вид |");
        const QString trenchHead = QStringLiteral("| Траншея | Ширина B, m | Подложка, cm | Укрепване |");
        const QString routeHead = QStringLiteral("## Трасе: К\n\nМрежа: битова канализация\nСитуация: В1\n\n");
        const auto route = [&routeHead](const QString &lines) {
            return QStringLiteral("# Количества — външни ВиК мрежи\n\n") + routeHead + lines + QLatin1Char('\n');
        };
        // A range that runs backwards is refused. The short hyphen is not the reason: the message
        // quotes the cell as it was written.
        QTest::newRow("page range") << sectionText("Страници", {pageHead, "| a.pdf | 5-3 | ситуация |"})
                                    << QStringList{"ред 5: страницата „5-3“ не се разбира („7“ или „7–12“, с името на файла)."};
        // The number is fine, but a page belongs to a file, so a row without one gets the same
        // message as an unreadable page.
        QTest::newRow("page without file") << sectionText("Страници", {pageHead, "|  | 4 |  |"})
                                           << QStringList{"ред 5: страницата „4“ не се разбира („7“ или „7–12“, с името на файла)."};
        QTest::newRow("page kind") << sectionText("Страници", {pageHead, "| a.pdf | 4 | разрез |"})
                                   << QStringList{"ред 5: непознат вид на страница „разрез“ (надлъжен профил, ситуация, "
                                                  "монтажен план, детайл, друго)."};
        QTest::newRow("trench width") << sectionText("Траншеи", {trenchHead, "| Т1 | 0,8 м | 10 | няма |"})
                                      << QStringList{"ред 5: ширината „0,8 м“ не се разбира (число, „200=0,8; 300=1“ или „D+0,6“)."};
        // The first entry may carry a DN prefix; the second has no diameter before the equals
        // sign. The message quotes the whole cell and not only the bad entry.
        QTest::newRow("trench width list") << sectionText("Траншеи", {trenchHead, "| Т1 | DN200=0,8; =1 | 10 | няма |"})
                                           << QStringList{"ред 5: ширината „DN200=0,8; =1“ не се разбира (число, „200=0,8; 300=1“ или „D+0,6“)."};
        QTest::newRow("trench shoring") << sectionText("Траншеи", {trenchHead, "| Т1 | 0,8 | 10 | здраво |"})
                                        << QStringList{"ред 5: укрепването е „няма“, „неплътно“ или „плътно“."};
        // A comma and a point in one number fit no accepted form. The message names the column
        // without its unit.
        QTest::newRow("number") << sectionText("Траншеи", {trenchHead, "| Т1 | 0,8 | 1,2.5 | няма |"})
                                << QStringList{"ред 5: „1,2.5“ в колона „Подложка“ не е число."};
        // A valid number in itself, but far beyond the range of an int, so it has to be refused
        // before any conversion.
        QTest::newRow("whole number out of range")
            << sectionText("Участъци без профил", {"| № | Участък |", "| 1e20 | А – Б |"})
            << QStringList{"ред 5: „1e20“ в колона „№“ не е число."};
        // One message for the heading; the table under it is skipped without further ones.
        QTest::newRow("unknown section") << QStringLiteral("# Количества — външни ВиК мрежи\n\n## Бележки\n\n| Файл |\n| x |\n")
                                         << QStringList{"ред 3: непознат раздел „Бележки“."};
        // Section titles are matched with their case, unlike the names of columns, which are also
        // read in lower case.
        QTest::newRow("lower-case title") << sectionText("обхват", {"| Вид | Описание |", "| Липсва | x |"})
                                          << QStringList{"ред 2: непознат раздел „обхват“."};
        QTest::newRow("line outside a table") << sectionText("Обхват", {"Липсва: профил"})
                                              << QStringList{"ред 4: неразбран ред „Липсва: профил“."};
        QTest::newRow("scope kind") << sectionText("Обхват", {"| Вид | Описание |", "| Евентуално | x |"})
                                    << QStringList{"ред 5: непознат вид „Евентуално“ в обхвата."};
        QTest::newRow("stub net") << sectionText("Участъци без профил", {"| № | Мрежа |", "| 1 | газ |"})
                                  << QStringList{"ред 5: непозната мрежа „газ“."};
        QTest::newRow("stub line") << sectionText("Участъци без профил", {"| № | Линия, pt |", "| 1 | 1 2; 3 |"})
                                   << QStringList{"ред 5: линията „1 2; 3“ не се разбира (точки „x y; x y“)."};
        QTest::newRow("derived quantity") << sectionText("Съоръжения и арматура", {"| № | К-во |", "| 1 | = 2,5,1 × Шахта |"})
                                          << QStringList{"ред 5: производното количество „= 2,5,1 × Шахта“ не се разбира („= 3 × "
                                                         "Пожарен хидрант + 1 × Шахта изпускател“)."};
        QTest::newRow("item places") << sectionText("Съоръжения и арматура", {"| № | Ситуация | Места, pt |", "| 1 | В1 | 1 2 3 |"})
                                     << QStringList{"ред 5: местата „1 2 3“ не се разбират (точки „x y; x y“)."};
        QTest::newRow("place of no item")
            << sectionText("Съоръжения и арматура", {"| № | Наименование |", "| 1 | Кран |", "", "## Места на броеното", "",
                                                     "| № | Лист | Места, pt |", "| 40 | В1 | 1 2 |"})
            << QStringList{"ред 10: няма ред № 40 в „Съоръжения и арматура“."};
        QTest::newRow("viewed size") << sectionText("Прегледано", {"| Лист | Размер, pt | Парчета, pt |", "| В1 | 1684x |  |"})
                                     << QStringList{"ред 5: размерът на листа „1684x“ не се разбира („1684 × 2384“)."};
        // Pieces are checked one by one: the first is good, and the message quotes only the
        // second, which lacks a number.
        QTest::newRow("viewed piece") << sectionText("Прегледано", {"| Лист | Размер, pt | Парчета, pt |", "| В1 | 10 × 10 | 0 0 5 5; 1 2 3 |"})
                                      << QStringList{"ред 5: парчето „1 2 3“ не се разбира („x y ширина височина“)."};
        QTest::newRow("route net") << route("Мрежа:") << QStringList{"ред 8: непозната мрежа „“."};
        QTest::newRow("route length") << route("Дължина по надпис, m: 12 m") << QStringList{"ред 8: „12 m“ не е число."};
        QTest::newRow("route axis") << route("Ос, pt: 1 2; x") << QStringList{"ред 8: оста „1 2; x“ не се разбира (точки „x y; x y“)."};
        QTest::newRow("route line") << route("Наклон: 3") << QStringList{"ред 8: неразбран ред „Наклон: 3“."};
        // A level cell takes one number or two around a slash; three are refused as a whole.
        QTest::newRow("point pair") << route(pointHead + "\n| 1 | 0 | 98 / 97 / 96 |  |")
                                    << QStringList{"ред 9: „98 / 97 / 96“ в колона „Кота дъно“ не е число или „а / б“."};
        // Only the bad entry of the list is quoted, not the cell.
        QTest::newRow("point depths") << route("| Точка | Дълбочини по профила, m |\n| 1 | 2,1; дълбоко; 2,3 |")
                                      << QStringList{"ред 9: „дълбоко“ в „Дълбочини по профила“ не е число."};
        QTest::newRow("point place") << route(pointHead + "\n| 1 | 0 |  | В1: 1 2 3; 4 5 |")
                                     << QStringList{"ред 9: мястото „В1: 1 2 3“ не се разбира (една точка „x y“)."};
    }

    void readerMessages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QStringList errors;
        (void)vik::parse(text, &errors);
        // The full lists are compared, so a second message caused by the same damaged line would
        // fail the row too.
        QCOMPARE(errors, messages);
    }

    // What a damaged line leaves in the book.
    void readerKeeps()
    {
        QStringList errors;
        // The first range is reversed and refused. The second gives 5001 entries, the third is one
        // page longer and refused whole, and the last, written with a long dash, gives 3.
        vik::Book b = vik::parse(sectionText("Страници", {"| Файл | Стр. |", "| a.pdf | 5-3 |", "| a.pdf | 1–5001 |",
                                                          "| a.pdf | 1–5002 |", "| b.pdf | 7—9 |"}),
                                 &errors);
        QVERIFY(b.pagesListed);
        QCOMPARE(b.pages.size(), 5001 + 3);
        QCOMPARE(b.pages.first().page, 1);
        // Entries follow the range in order, so index 5000 holds page 5001, the last page of the
        // accepted run.
        QCOMPARE(b.pages.at(5000).page, 5001);
        QCOMPARE(b.pages.last().file, QStringLiteral("b.pdf"));
        QCOMPARE(b.pages.last().page, 9);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.last().startsWith(QStringLiteral("ред 7: страницата „1–5002“")));

        b = vik::parse(sectionText("Прегледано", {"| Лист | Размер, pt | Парчета, pt |", "| В1 | 1684x | 0 0 5 5 |"}));
        QCOMPARE(b.seen.size(), 1);
        // An unreadable size is left at zero and not taken in part: the 1684 before the x is not
        // used. The piece in the next cell is read all the same.
        QCOMPARE(b.seen.first().width, 0.0);
        QCOMPARE(b.seen.first().height, 0.0);
        QCOMPARE(b.seen.first().regions, QList<QRectF>{QRectF(0, 0, 5, 5)});

        b = vik::parse(sectionText("Траншеи", {"| Траншея | Ширина | Пясък |", "| Т1 | 200=0,8; 3=1 | — |",
                                               "| Т2 | 0 |  |"}),
                       &errors);
        // The reader empties the list at each parse given one, so these two messages come from the
        // trenches and not from the pages above.
        QCOMPARE(errors.size(), 2);
        // A bad entry does not cost the good one beside it: 200 is kept and 3 is left out.
        QCOMPARE(b.trenches.at(0).widths, (QMap<int, double>{{200, 0.8}}));
        // The dash stands for sand that is not set, kept as -1 because 0 is a value in its own
        // right.
        QCOMPARE(b.trenches.at(0).sandOver, -1.0);
        QCOMPARE(b.trenches.at(1).width, 0.0);

        // Rows of an unknown section are skipped; the next known one reads.
        b = vik::parse(QStringLiteral("## Бележки\n\n| Вид | Описание |\n| Липсва | x |\n\n## Обхват\n\n| Вид | Описание |\n"
                                      "| Извън | y |\n"));
        QCOMPARE(b.scope.size(), 1);
        QCOMPARE(b.scope.first().text, QStringLiteral("y"));

        // A derived item counts its marks; a place row goes to the last item
        // of its number.
        b = vik::parse(sectionText("Съоръжения и арматура",
                                   {"| № | Наименование | К-во |", "| 5 | Капак | =3 × Пожарен хидрант + Шахта |",
                                    "| 5 | Капак 2 | = L Канализация |", "", "## Места на броеното", "",
                                    "| № | Лист | Места, pt | Означения |", "| 5 | В1 | 1 2; 3 4 | ; б |"}),
                       &errors);
        QCOMPARE(errors, QStringList());
        // The formula may follow the equals sign without a space, and a term may come without a
        // factor.
        QCOMPARE(b.items.at(0).qtyOf.size(), 2);
        QCOMPARE(b.items.at(0).qtyOf.at(0).factor, 3.0);
        QCOMPARE(b.items.at(0).qtyOf.at(1).name, QStringLiteral("Шахта"));
        // Two items carry the number 5 and the marks went to the second, so this derived item has
        // none to count.
        QCOMPARE(b.items.at(0).qty, 0.0);
        // The length form names a net, which is kept in lower case whatever the text has.
        QCOMPARE(b.items.at(1).qtyFrom, QStringLiteral("канализация"));
        QCOMPARE(b.items.at(1).places.size(), 1);
        // The text before the first semicolon is blank, but it still takes the slot of the first
        // mark, so "б" stays with the second.
        QCOMPARE(b.items.at(1).places.first().labels, (QStringList{QString(), QStringLiteral("б")}));
    }

    // Columns in another order, headed in lower case, or missing, read the
    // same; a blank text is an empty book.
    void layoutTolerance()
    {
        const vik::Book book = routesBook();
        const QString text = vik::render(book);
        QString reordered = text;
        const QString head = QStringLiteral("| Точка | Съоръжение | По дълбочина | Общо, m |");
        // Makes sure the head is really there. A replace that finds nothing would leave the text
        // unchanged, and the test would pass without trying anything.
        QVERIFY(reordered.contains(head));
        reordered.replace(head, QStringLiteral("| Точка | Съоръжение | По дълбочина | общо, m |"));
        QStringList errors;
        QCOMPARE(dump(vik::parse(reordered, &errors)), dump(book));
        QCOMPARE(errors, QStringList());

        const QString swapped = sectionText("Участъци без профил", {"| Бележка | Тръба | № | L, m |", "| x | PVC | 3 | 4,5 |"});
        const vik::Book s = vik::parse(swapped, &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(s.stubs.size(), 1);
        QCOMPARE(s.stubs.first().no, 3);
        QCOMPARE(s.stubs.first().note, QStringLiteral("x"));
        QCOMPARE(s.stubs.first().length, 4.5);
        // The table has no column for the count or the net, so the reader's defaults apply: one
        // piece, and the storm sewer.
        QCOMPARE(s.stubs.first().count, 1);
        QCOMPARE(s.stubs.first().net, vik::Net::Storm);

        const vik::Book noNote = vik::parse(sectionText("Сметка на проектанта", {"| Ключ | По проектанта |", "| к | 1 234,5 |"}),
                                            &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(noNote.reference.first().note, QString());
        // Spaces between the thousands are accepted along with the decimal comma: "1 234,5" is
        // 1234.5.
        QCOMPARE(noNote.reference.first().qty, 1234.5);

        // The second text has spaces and both kinds of line end, none of which may be reported as
        // a line not understood.
        for (const QString &blank : {QString(), QStringLiteral("  \n\n \r\n")}) {
            const vik::Book empty = vik::parse(blank, &errors);
            QCOMPARE(errors, QStringList());
            QCOMPARE(dump(empty), dump(vik::Book()));
            QVERIFY(!empty.pagesListed);
        }
        const vik::Book listed = vik::parse(QStringLiteral("# Количества — външни ВиК мрежи\n\n## Страници\n"), &errors);
        // The bare heading is enough to mark the pages as listed. The book is still without
        // content, so it renders as the starting text and the mark is not written back.
        QVERIFY(listed.pagesListed);
        QCOMPARE(vik::render(listed), vik::initialText());
    }

    // Readings and writings on several threads at once agree with one
    // another (the fixed texts and expressions are shared, read only).
    void concurrentUse()
    {
        const QString text = vik::render(stagedBook());
        const QStringList expected = dump(stagedBook());
        // Sized before the threads start, and each thread writes only to its own slot. The vectors
        // do not grow while the threads run, so no lock is needed.
        std::vector<QStringList> dumps(6);
        std::vector<QString> texts(dumps.size());
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it; the rest is by
        // reference and outlives the threads, which are joined below.
        for (size_t i = 0; i < dumps.size(); ++i)
            threads.emplace_back([&, i] {
                const vik::Book b = vik::parse(text);
                dumps[i] = dump(b);
                texts[i] = vik::render(b);
            });
        for (std::thread &t : threads)
            t.join();
        // Compared after the joins and on the main thread. QCOMPARE returns from the function it
        // stands in, so inside a thread it would end only the lambda, and before the joins it
        // would leave threads running.
        for (size_t i = 0; i < dumps.size(); ++i) {
            QCOMPARE(dumps[i], expected);
            QCOMPARE(texts[i], text);
        }
    }

    // Page entries are capped in all; a huge viewed sheet still computes.
    void limits()
    {
        QStringList lines{QStringLiteral("| Файл | Стр. |")};
        for (int i = 0; i < 10000; ++i)
            lines << QStringLiteral("| a.pdf | 1–5000 |");
        QStringList errors;
        const vik::Book b = vik::parse(sectionText("Страници", lines), &errors);
        // Four rows of 5000 pages reach the cap exactly; the rows after them are refused whole, so
        // the list stops at 20000.
        QCOMPARE(b.pages.size(), 20000);
        QCOMPARE(errors.size(), 10000 - 4);
        QCOMPARE(errors.first(), QStringLiteral("ред 9: страниците „1–5000“ са над 20 000 — редът не е взет."));
        QCOMPARE(errors.last(), QStringLiteral("ред 10004: страниците „1–5000“ са над 20 000 — редът не е взет."));

        const vik::Book huge = vik::parse(
            sectionText("Прегледано", {"| Лист | Размер, pt | Парчета, pt |", "| В1 | 1000000000 × 1000000000 |  |"}),
            &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(huge.seen.first().width, 1e9);
        // A viewed sheet alone renders as the starting text, so routes are added to make the
        // writer put out the table of viewed sheets.
        vik::Book withRoute = huge;
        withRoute.routes = routesBook().routes;
        // The size is written in full digits, not as 1e+09.
        QVERIFY(vik::render(withRoute).contains(QStringLiteral("| В1 | 1000000000 × 1000000000 |  |")));
    }
};

ZMO_TEST(TestVikText)

} // namespace textfix

#include "tst_viktext.moc"
