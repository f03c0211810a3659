#pragma once
#include "domains/an/book.h"
#include "domains/lkg/plan.h"

#include <QFile>

// Shared by the diagram tests: checked-in files, rows and analyses.
namespace dgtest {

// ZMO_UPDATE_GOLDEN=1 rewrites the checked-in file with what the code gives now.
inline QString golden(const char *name, const QString &actual)
{
    const QString path = QStringLiteral(DG_GOLDEN_DIR "/") + QLatin1String(name);
    if (qEnvironmentVariableIsSet("ZMO_UPDATE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.toUtf8());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing %1)").arg(path);
    return QString::fromUtf8(f.readAll());
}

// An activity row on the days start … end.
inline lkg::Row activity(int start, int end, int workers = 0, const QString &resources = QString())
{
    lkg::Row r;
    r.kind = lkg::RowKind::Activity;
    r.level = 2;
    r.start = start;
    r.end = end;
    r.days = end - start + 1;
    r.workers = workers;
    r.resources = resources;
    return r;
}

inline lkg::Row branch(const QString &description, int start, int end)
{
    lkg::Row r = activity(start, end);
    r.kind = lkg::RowKind::Branch;
    r.level = 1;
    r.description = description;
    return r;
}

inline an::Line line(an::Kind kind, const QString &resource, double norm, double coefficient = 1)
{
    an::Line l;
    l.kind = kind;
    l.resource = resource;
    l.norm = norm;
    l.coefficient = coefficient;
    return l;
}

inline an::Analysis analysis(const QString &code, const QList<an::Line> &lines)
{
    an::Analysis a;
    a.code = code;
    a.lines = lines;
    return a;
}

// A plan of the given term without a start date (every day a working day).
inline lkg::Plan plan(int term, const QList<lkg::Row> &rows)
{
    lkg::Plan p;
    p.term = term;
    p.rows = rows;
    for (int i = 0; i < p.rows.size(); ++i)
        p.rows[i].number = i + 1;
    return p;
}

} // namespace dgtest
