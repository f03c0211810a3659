#pragma once
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

// The ready variants of a set of library folders: every section of an
// earlier proposal that opens with a "**ИЗТОЧНИК:" line in a Markdown base
// file, described by word roots, counts and flags for the selection.
namespace tp::varianti {

// One base file: the root as given, the path relative to it ("/"
// separators) and the full path.
struct BaseFile
{
    QString root;
    QString relPath;
    QString path;
};

// One variant of a file: its place among the file's source lines (from 1),
// the line it starts on (from 1), its source line, the text of its first
// heading of level 2–4 and its whole text without trailing white space.
struct Variant
{
    int number = 0;
    int line = 0;
    QString source;
    QString title;
    QString text;
};

struct CorpusEntry
{
    QString root;
    QString relPath;
    QString path;
    QString fileName;
    int number = 0;
    int line = 0;
    QString source;
    QString title;
    QString text;
    QMap<QString, QString> meta;
    QSet<QString> textRoots;
    QSet<QString> headingRoots; // first 40 headings and the title
    QSet<QString> titleRoots;   // the title and the first two headings
    QSet<QString> fileRoots;    // the file's index description and name
    QSet<QString> kinds;
    int headingCount = 0;
    int chars = 0;
    int images = 0;
    int tableLines = 0;
    int garbage = 0;
    double quality = 1.0; // 1.0 text, 0.7 PDF, 0.4 scan or OCR
    bool own = false;
    QString kindText;
};

struct Corpus
{
    QString key;
    QList<CorpusEntry> variants; // every variant of 600 characters or more
    QHash<QString, int> docFreq; // root → entries whose textRoots hold it
    QHash<QString, QString> indexText; // file name → its index descriptions
};

using CorpusPtr = std::shared_ptr<const Corpus>;

// The base files of the roots in the roots' order: the "*.md" files of the
// root, of its "tehnologii-arhiv*" subfolders and of "razrabotki-inzhenering",
// sorted by path within a root; names beginning "00-", "01-" or "katalog" are
// left out. With masks, a file is taken when a mask matches its name or its
// relative path ("*" also crosses "/", case-sensitive).
QList<BaseFile> baseFiles(const QList<QString> &roots, const QList<QString> &masks);

// A file's text cut into variants at the "**ИЗТОЧНИК:" lines. A file under
// "razrabotki-inzhenering" without such a line is one variant as a whole.
QList<Variant> parseVariants(const QString &path, const QString &text);

// The fields of a source line: "fail" (the source document), every "key:
// value" field, and "poruchka" (the order, else the object).
QMap<QString, QString> meta(const QString &source);

// Whether a file mask matches a text; "*" matches any run, "/" included.
bool maskMatches(const QString &mask, const QString &text);

// The corpus of the roots and masks: the cached one when no base file and
// no root changed since it was built, else a new one, which replaces it.
CorpusPtr loadCorpus(const QList<QString> &roots, const QList<QString> &masks);
// Builds the corpus of the roots in advance.
void prepare(const QList<QString> &roots);

} // namespace tp::varianti
