#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The PIPSMR rule books (rules for the execution and acceptance of
// construction and assembly works) as recognised text, one Markdown file per
// book in the resource folder ":/pipsmr": the list of books, a book's
// sections and articles, its table of contents and excerpts by reference.
// Books, texts and sections are read once and kept for the process.
namespace pipsmr {

struct Book
{
    QString code;  // "К001" …
    QString title; // from the head line
    QString path;  // the file's path

    // The whole file; empty when it cannot be read.
    QString text() const;
};

struct Section
{
    qint32 number = 0;  // 1-based position in the book
    QString title;      // heading text, "(начало)" before the first heading
    QStringList lines;  // content lines, untrimmed, none blank
};

struct Unit
{
    QString label;      // «чл. 12», or «р5» for a section's text before its first article
    qint32 section = 0; // number of the section that holds it
    QStringList lines;
};

// The books found in the folder, sorted by file name.
const QList<Book> &books();

// The folder that stands for ":/pipsmr" (tests, zmo-dev and the benchmark
// point it at a folder of files); empty restores the resources. It drops
// what was read already, so pointers from findBook become invalid.
void setRoot(const QString &folder);

// The book a user's text names: a code («К008», «k 8», «0008») or a part of
// the title («земни»); null when none.
[[nodiscard]] const Book *findBook(const QString &text);

QString overview();
QList<Section> sections(const Book &book);
QList<Unit> units(const Book &book);
QString tableOfContents(const Book &book);

// The text a reference asks for («р5», «чл. 12, ал. 2», «таблица 3»), or an
// empty text with the message in *error.
[[nodiscard]] QString excerpt(const Book &book, const QString &reference, QString *error = nullptr);

// The text when it holds at most n characters, else its first n trimmed and "…".
QString shorten(const QString &text, int n);

} // namespace pipsmr
