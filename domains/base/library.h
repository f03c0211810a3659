#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The Markdown files of a technical-solutions library and the records read
// from them. Free functions without state; callable from any thread.
namespace base {

struct Heading
{
    int level = 1;
    QString text;
    int line = 0;
};

struct ParsedRecord
{
    QString kind; // "theme", "variant" or "section"
    int ord = 0;
    int line = 0;
    int endLine = 0;
    QString source;
    QString summary;
    QString title;
    QList<Heading> headings;
    QStringList images;
    QString body;
};

struct ParsedFile
{
    QString theme;
    QList<ParsedRecord> records;
};

// A record as the index stores it; readers take its text from the file.
struct Record
{
    qint64 id = 0;
    QString file;
    QString theme;
    QString kind;
    int ord = 0;
    int line = 0;
    int endLine = 0;
    QString source;
    QString summary;
    QString title;
    QList<Heading> headings;
    QStringList images;
    int chars = 0;
};

struct OutlineItem
{
    int depth = 1;
    QString number; // "1.", "2.1." …
    QString title;
    int line = 0;
    int endLine = 0;
};

// Content folders of a library root, relative to it; "" is the root itself.
QStringList contentDirs(const QString &root);
ParsedFile parseFile(const QString &text, const QString &path);
// The main file and its supplement ("-2" before ".md").
QStringList familyFiles(const QString &path);
// The file name without ".md" and one of the endings "-2", "-4", "-p".
QString familyStem(const QString &path);
QList<OutlineItem> outline(const Record &record);
// UTF-16 units that are not white space, "*" or "#".
int contentChars(const QString &text);
bool isHorizontalRule(const QString &line);
// Lines of a file: "\r\n" and "\r" become "\n", empty pieces kept.
QStringList splitLines(const QString &text);

} // namespace base
