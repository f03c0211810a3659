#pragma once

// Record builders the water and sewer book tests share: a profile point, an
// item of the designer's list, a route placed on a plan sheet, a sheet
// calibrated at 1:500, a JSON value from its text, and one change of a book
// as a data row.
#include "domains/kol/scale.h"
#include "domains/vik/book.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaType>
#include <QPolygonF>
#include <QString>

#include <functional>
#include <utility>

namespace vikrecords {

// One change of a test's book.
struct Edit
{
    Edit() = default;
    template<class F>
    Edit(F f)
        : apply(std::move(f))
    {
    }
    std::function<void(vik::Book &)> apply;
};

inline vik::Point point(const QString &name, double station, double terrain, double invert,
                        const QString &pipe, const QString &structure = {})
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.hasTerrain = true;
    p.terrain = terrain;
    p.invert = vik::Pair{true, invert, invert};
    p.pipe = pipe;
    p.structure = structure;
    return p;
}

// Places a route along y on В1, one point per 10 pt of chainage.
inline void place(vik::Route &route, double y)
{
    vik::Part part;
    part.sheet = QStringLiteral("В1");
    part.whole = true;
    part.axis = QPolygonF({QPointF(0, y), QPointF(2000, y)});
    route.parts << part;
    for (vik::Point &p : route.points)
        p.setPlace(QStringLiteral("В1"), QPointF(10 * p.station, y));
}

inline vik::Item item(int no, vik::Net net, const QString &group, const QString &name,
                      const QString &unit, double qty)
{
    vik::Item i;
    i.no = no;
    i.net = net;
    i.group = group;
    i.name = name;
    i.unit = unit;
    i.qty = qty;
    i.basis = QStringLiteral("по спецификация");
    i.file = QStringLiteral("vik.pdf");
    i.page = 3;
    return i;
}

inline kol::Sheet calibrated(const QString &id, const QString &file, int page,
                             const QString &drawing)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.drawing = drawing;
    s.scale = 500;
    s.mpp = kol::metersPerPointForScale(500);
    return s;
}

inline QJsonValue jsonValue(const QString &text)
{
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8()).array().at(0);
}

} // namespace vikrecords

Q_DECLARE_METATYPE(vikrecords::Edit)
