#pragma once
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// One act as the values that fill its form, and its Markdown text:
//
//   # Акт обр. 12 № 3 — name
//   Образец: 12
//   Номер: 3
//   Дата: 5.3.2025
//   Наименование: …
//   Само раздели: I, II
//
//   ## Полета            (the common part; "## Раздел I" for a section)
//   Поле: стойност
//     a further line, indented by two spaces
//
//   ## Таблица СМР       (a pipe table: header, separator, rows)
//   ## Приложения        ("- чертеж: …" or "- документ: …")
//   ## Източници         ("- " + source)
//
// The form's own wording is never stored.
namespace akt {

struct Form;

struct Attachment
{
    enum Kind : int {
        Drawing = 0,  // a page of a PDF drawing among the order's inputs
        Document = 1, // any other document, told by its caption only
    };
    Kind kind = Document;
    QString file;
    int page = 1;
    // Page coordinates in points; no width or height means the whole page.
    QRectF region;
    // Key or name of the form's sketch slot the drawing goes into.
    QString sketch;
    QString caption;

    bool operator==(const Attachment &) const = default;
};

struct Act
{
    QString form;
    int number = 0;
    QString date;
    QString name;
    QStringList onlySections;
    QMap<QString, QString> fields;
    QMap<QString, QList<QStringList>> tables;
    QList<Attachment> attachments;
    QStringList sources;

    bool operator==(const Act &) const = default;
};

// Reads an act text. Each bad line is skipped with one message "Ред N: …"
// appended to errors (when given); the act is returned as far as it was read.
Act parseAct(const QString &text, QList<QString> *errors);

// The stored text of an act, in the form's order and with only what the form
// knows.
QString renderAct(const Act &act, const Form &form);

// The same with every field and table of the form written, empty or not, and
// the "Наименование:" line always present: a blank for the agent to fill.
QString renderSkeleton(const Act &act, const Form &form);

} // namespace akt
