#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QRegularExpression;

// The text of Ordinance No. 3 as carried among the resources, split into
// citable units (chapter headings, articles, paragraphs of the provisions,
// appendices, the provisions of the amending ordinances) and served read-only:
// the table of contents, the verbatim excerpt for a reference and a search.
// The text and its units are read once and kept for the process.
namespace naredbi {

struct Regulation
{
    QString id;       // short id used by the tools ("n3")
    QString name;     // short name used in every answer
    QString title;    // full title
    QString resource; // resource path of the text

    // The whole text of the resource; empty when it cannot be read.
    QString text() const;
};

enum class UnitKind : qint32 { Heading, Article, Paragraph, Appendix, Amendments };

struct Unit
{
    UnitKind kind = UnitKind::Heading;
    QString key;       // the citation key: «чл. 7», «§ 1», «приложение 2а» …
    QString chapter;   // title of the heading the unit belongs to
    QStringList lines; // body lines, untrimmed, none blank
};

struct Hit
{
    QString label; // «чл. 7, ал. 3, т. 12»
    QString text;  // the matching line, shortened to 700 characters
};

// The catalogue of ordinances (one entry, Ordinance No. 3).
const QList<Regulation> &regulations();

// The catalogue entry of an id (ignoring case); the first entry for an empty
// id; null for an unknown one.
[[nodiscard]] const Regulation *findRegulation(const QString &id);

// The folder that stands for ":/naredbi" when the texts are read (tests and
// zmo-dev point it at a folder of files); empty restores the resources. It
// drops what was read already.
void setTextRoot(const QString &folder);

// The head of the text: the lines before the first "## " heading, without
// blank lines, the title line without its "# ".
QString header(const Regulation &regulation);

QList<Unit> units(const Regulation &regulation);
QString tableOfContents(const Regulation &regulation);

// The answer for a reference, or an empty text with the message in *error.
[[nodiscard]] QString excerpt(const Regulation &regulation, const QString &reference, QString *error = nullptr);

// Lines matching the query, the whole phrase first, else all its words on one
// line; at most limit hits, *total the number found.
QList<Hit> search(const Regulation &regulation, const QString &query, int limit, int *total = nullptr);

// The text when it holds at most n characters, else its first n trimmed and "…".
QString shorten(const QString &text, int n);

// Lower case, Bulgarian quotes as straight ones, white space simplified.
QString normalize(const QString &text);

// The range [first, end) of lines in [start, stop) that begins at the line
// whose pattern capture 1 equals number and ends before the next line that
// matches the pattern; (-1, -1) when no line carries the number.
QPair<int, int> findRange(const QStringList &lines, int start, int stop, const QRegularExpression &pattern,
                          const QString &number);

} // namespace naredbi
