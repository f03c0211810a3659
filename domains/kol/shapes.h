#pragma once
// The catalogue of bar shapes of the bending schedule: the 14 kinds with
// their keys, names and synonyms, parameters, outlines and developed
// lengths; the shape of one position of a rebar note; and the one-line text
// in which a note's shapes are kept ("1: П a=30 b=139 c=30; 2: прав a=245").
// Pure functions over constant tables.
#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

enum class ShapeKind {
    Straight,
    Hook,
    Bracket,
    Step,
    Stirrup,
    BentUp,
    Cranked,
    Chair,
    Link,
    Trough,
    LyingU,
    Stair,
    StairHook,
    SSpacer,
};

// One straight piece of a kind's outline: a unit direction (x right, y down)
// and the parameter that gives its length (0 a, 1 b, 2 c).
struct ShapeSegment
{
    double dx = 0;
    double dy = 0;
    int param = 0;
};

// The shape of one position of a note's record; unused parameters hold 0.
struct RebarShape
{
    int position = 0; // from 0
    ShapeKind kind = ShapeKind::Straight;
    double a = 0;     // cm
    double b = 0;
    double c = 0;

    // Developed length in cm: the sum of the segments' parameters, negative
    // values counted as 0; 0 for the S-spacer.
    double length() const;
    // Every parameter the kind uses is above 0.
    bool isValid() const;
    // The value of parameter 0 (a), 1 (b) or any other (c).
    double param(int index) const;
};

// The 14 kinds in catalogue order.
const QList<ShapeKind> &allShapes();
QString shapeToolKey(ShapeKind kind); // "straight" outside the catalogue
QString shapeKey(ShapeKind kind);     // Zamrik's key; "Straight" outside
QString shapeName(ShapeKind kind);    // empty outside the catalogue
QString shapeShort(ShapeKind kind);   // empty outside the catalogue
QString shapeHelp(ShapeKind kind);    // empty outside the catalogue
QStringList shapeParams(ShapeKind kind); // "a" … "a", "b", "c" (also outside)
QList<ShapeSegment> shapeSegments(ShapeKind kind); // the straight's outside
bool hasDevelopedLength(ShapeKind kind);
// The kind named by any of its keys, names or synonyms, letter case ignored.
[[nodiscard]] bool findShape(const QString &text, ShapeKind *kind);

// "a=30 b=139 c=30": the kind's parameters with one decimal at most.
QString shapeDims(const RebarShape &shape);
// "1: П a=30 b=139 c=30; 2: прав a=245"; an empty list gives an empty text.
QString formatShapes(const QList<RebarShape> &shapes);
// Reads the shapes text; on failure *error names the part that does not
// read and *shapes is left as it was.
[[nodiscard]] bool parseShapes(const QString &text, QList<RebarShape> *shapes,
                               QString *error = nullptr);

} // namespace kol
