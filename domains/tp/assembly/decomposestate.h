#pragma once
#include "domains/tp/assembly/baseimagehash.h"
#include "domains/tp/assembly/decompose.h"

#include <QHash>
#include <QStringList>

#include <vector>

class ZipReader;

// The working records of a decomposition, shared by its package, paragraph,
// table and picture steps.
namespace tp::razlozhi {

inline const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kStartTitle = QStringLiteral("НАЧАЛО (корица, въведение)");
inline const QString kCheck = QStringLiteral("⟦ПРОВЕРИ⟧ ");

// Limits of an outside XML part: nesting and stored elements.
inline constexpr int kMaxDepth = 256;
inline constexpr int kMaxNodes = 2'000'000;

struct Attribute
{
    QString ns;
    QString name;
    QString value;
};

// Namespace URIs and names are shared copies, so that a large document does
// not hold one string of each per element.
struct Node
{
    QString ns;
    QString name;
    QString text; // character data directly inside, untrimmed
    QList<Attribute> attributes;
    QList<int> children;
};

// A flat element tree; nodes[0] is the nameless root.
struct Tree
{
    // Which limit stopped the reading, if any.
    enum class Limit { None, Depth, Nodes };
    std::vector<Node> nodes;
    Limit limit = Limit::None;
    [[nodiscard]] const Node &at(int i) const { return nodes[size_t(i)]; }
    // The node is a WordprocessingML element of that local name.
    [[nodiscard]] bool isW(int i, QStringView name) const;
    // First WordprocessingML child of that name, or -1.
    [[nodiscard]] int wChild(int i, QStringView name) const;
    [[nodiscard]] QString attr(int i, const QString &ns, const QString &name) const;
};

[[nodiscard]] Tree parseXml(const QByteArray &bytes);

struct Styles
{
    QHash<QString, QString> displayNames;
    QString defaultName = QStringLiteral("Normal");
};
[[nodiscard]] Styles parseStyles(const QByteArray &bytes);
[[nodiscard]] QHash<QString, QString> parseRels(const QByteArray &bytes);

struct Run
{
    QString text;
    bool bold = false;
    bool italic = false;
};

struct Paragraph
{
    int node = -1;
    QString style;
    QList<Run> runs;
    QString text;
    int outlineLevel = -1;
    bool numbered = false;
};

[[nodiscard]] Paragraph readParagraph(const Tree &tree, int p, const Styles &styles);
[[nodiscard]] bool isTocStyle(const Paragraph &p);
[[nodiscard]] int headingLevel(const Paragraph &p);
[[nodiscard]] bool isListStyle(const Paragraph &p);

struct OutlineEntry
{
    int level = 1;
    QString text;
};

struct RawChapter
{
    QString title;
    QStringList lines;
    qint64 length = 0;
    int images = 0;
    int tables = 0;
    QList<OutlineEntry> outline;
    bool styleHeading = false;
};

struct DecomposeState
{
    const ZipReader *zip = nullptr;
    const Tree *doc = nullptr;
    QHash<QString, QString> rels;
    QString imageFolder;
    bool ownProposal = false;
    QList<BaseImageHash> baseHashes;
    QList<RawChapter> chapters;
    int current = -1;
    QList<QPair<double, int>> levelStack;
    int imageCount = 0;
    int checkCount = 0;
    int scheduleCount = 0;
    int splitLevel = 0;
    bool topLevelSplits = false;
    QList<QPair<QString, QByteArray>> images;
};

RawChapter &currentChapter(DecomposeState &s);
void chapterAppend(DecomposeState &s, const QString &line, qint64 length);
int levelFor(DecomposeState &s, double key);
[[nodiscard]] QString trimLeft(const QString &text);

// Paragraphs and pictures.
QString convertParagraph(DecomposeState &s, const Paragraph &p, const QString &previousText);
void collectPictures(const Tree &tree, int node, QStringList *ids, int *textBoxes);

// Tables.
using Grid = QList<QStringList>;
[[nodiscard]] Grid tableCells(const Tree &tree, int tbl);
void convertTable(DecomposeState &s, int tbl);

// Check marks, safe lines, pictures, names and the report.
QString flagFacts(DecomposeState &s, const QString &text);
[[nodiscard]] QString escapeLineStart(const QString &text);
void emitImage(DecomposeState &s, const QString &relId, const QString &caption);
[[nodiscard]] QList<QString> oldObjectNames(const QStringList &paragraphs, const QList<Grid> &tables);

struct ReportEntry
{
    int number = 0;
    QString title;
    qint64 length = 0;
    int images = 0;
    int tables = 0;
    QList<OutlineEntry> outline;
};
[[nodiscard]] QString compositionReport(const QString &source, const QList<ReportEntry> &chapters,
                                        const DecomposeState &s, int skippedTextBoxes,
                                        const QList<QString> &names);

} // namespace tp::razlozhi
