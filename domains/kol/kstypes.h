#pragma once
// The records of the estimate language that other books carry without
// reading them: a value of the language and a parsed estimate template. The
// language itself (domains/kol/ks: reader, writer, queries, results) builds
// on these.
#include <QList>
#include <QString>

namespace kol::ks {

// One value of the estimate language; only the field named by `kind` is
// meaningful, the others keep their defaults.
struct Value
{
    enum class Kind : qint32 { Nothing = 0, Number = 1, Text = 2, Logical = 3, List = 4 };

    Kind kind = Kind::Nothing;
    double number = 0;
    QString text;
    bool logical = false;
    QList<Value> list;

    static Value ofNumber(double n)
    {
        Value v;
        v.kind = Kind::Number;
        v.number = n;
        return v;
    }
    static Value ofText(const QString &t)
    {
        Value v;
        v.kind = Kind::Text;
        v.text = t;
        return v;
    }
    static Value ofLogical(bool b)
    {
        Value v;
        v.kind = Kind::Logical;
        v.logical = b;
        return v;
    }
    static Value ofList(const QList<Value> &items)
    {
        Value v;
        v.kind = Kind::List;
        v.list = items;
        return v;
    }
};

// One row of an estimate template.
struct TemplateRow
{
    QString code;
    QString name;
    QString unit;
    QString query;
    QString note;
    int decimals = -1;   // a rounding given outside the query; -1 for none
    bool up = false;     // with decimals: round away from zero
};

struct Section
{
    QString title;       // empty for the rows before the first section
    QList<TemplateRow> rows;
};

// A parsed estimate template: its name and its sections of rows.
struct Estimate
{
    QString name;
    QList<Section> sections;

    int rowCount() const
    {
        int n = 0;
        for (const Section &s : sections)
            n += int(s.rows.size());
        return n;
    }
};

} // namespace kol::ks
