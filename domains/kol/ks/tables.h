#pragma once
// The tables an estimate is calculated over: МАРКИРОВКИ, one row per markup
// of a book, and АРМИРОВКА, one row per rebar position.
#include "domains/kol/kstypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kol::ks {

struct Row
{
    QHash<QString, Value> values;             // by field name (ПЛОЩ, ПРЕДМЕТ …)
    QList<QPair<QString, Value>> columns;     // the book's own columns ([Ниво] …)
    QString id;                               // the markup across tables and messages
    QString label;                            // names the row in messages
};

struct Table
{
    QString name;
    QStringList fields; // the field names of its rows, in their fixed order
    QList<Row> rows;
};

// The field names of the two tables, built once and shared by every table.
const QStringList &markupFields();
const QStringList &rebarFields();

struct Tables
{
    Table markups;
    Table rebar;
    QList<QString> ids;              // every МАРКИРОВКИ id once, in row order
    QHash<QString, QString> subjects; // id → the ПРЕДМЕТ text of its first row

    // Both tables named and with their field lists, without rows.
    Tables();

    // Appends the row to `markups`; its id, when new, to `ids` with its
    // ПРЕДМЕТ text in `subjects`.
    void addMarkup(const Row &row);
};

} // namespace kol::ks
