#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>

// Facts of another object in a text taken from an earlier proposal or from
// the library of ready texts: quantities, dates, places, firms, persons,
// named objects and references to that object's project.
namespace tp {

// The kinds of facts the text states, in the fixed order "количество",
// "дата", "място", "фирма", "лице", "обект", "проект"; empty when none. When
// `names` is given, the place, firm, person and object names found (at least
// 3 characters, without quotes) are appended once each.
QList<QString> findFacts(const QString &text, QList<QString> *names = nullptr);

// The 13 patterns whose matches name the old object in an old proposal:
// streets, towns, municipalities, quarters, entrances, firms, consortia,
// regulated plots, cadastral identifiers, quarter and block numbers, land
// plots and building permits. Built once; shared read-only.
const QList<QRegularExpression> &oldObjectPatterns();

} // namespace tp
