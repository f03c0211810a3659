#pragma once
// The fixed texts of the water and sewer document: its first line, the
// section titles, the column lists of its tables and a few cell words. The
// writer (render) and the reader (parse) both take them from here, so that
// they always agree. Built once, on first use, and never changed.
#include <QString>
#include <QStringList>

namespace vik {

struct TextWords
{
    // "# Количества — външни ВиК мрежи", the first line of every text.
    QString title;
    // "Количества — външни ВиК мрежи", the title without the heading mark.
    QString titleText;
    // "Още няма количества.", the body of an empty book.
    QString emptyBody;

    // Section titles; a heading in the text is "## " and the title.
    QString scope; // "Обхват"
    QString pages; // "Страници"
    QString sheets; // "Листове"
    QString trenches; // "Траншеи"
    QString route; // "Трасе:", followed by a blank and the route's name
    QString stubs; // "Участъци без профил"
    QString items; // "Съоръжения и арматура"
    QString places; // "Места на броеното"
    QString seen; // "Прегледано"
    QString reference; // "Сметка на проектанта"
    QString manholes; // "Шахти", written only
    QString bill; // "Сметка", written only
    // "Участъци — смята програмата:", the line before a route's computed table.
    QString spansLine;

    // Column lists of the tables, in column order. A table whose columns
    // depend on the book (the route points, the computed spans, the sections
    // without profile, the manholes) lists every column; the writer leaves
    // out the optional ones.
    QStringList scopeColumns; // "Вид", "Описание"
    QStringList pageColumns;
    QStringList sheetColumns;
    QStringList trenchColumns;
    QStringList pointColumns;
    QStringList spanColumns;
    QStringList stubColumns;
    QStringList itemColumns;
    QStringList placeColumns;
    QStringList seenColumns;
    QStringList referenceColumns;
    QStringList manholeColumns;
    QStringList billColumns;

    // The optional columns.
    QString profileDepthsColumn; // "Дълбочини по профила, m"
    QString stageColumn; // "Етап"

    // Cell words.
    QString assumedSheet; // "по допускане"
    QString notCounted; // "не се брои"
    QString fromExcavation; // "изкопа"
    QString delivered; // "доставка"
    QString yes; // "да"
    QString no; // "не"
    QString dash; // "—"

    // Group words of the plan table's markups; the bill's queries select by
    // them.
    QString stretchGroup; // "участък"
    QString structureGroup; // "съоръжение по профил"
};

// The one set of fixed texts.
const TextWords &textWords();

} // namespace vik
