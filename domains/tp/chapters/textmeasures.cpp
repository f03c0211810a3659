/*
 * Measures how much text parsed blocks and sections hold, and splits a paragraph into its lead
 * label and the rest. Block counts pass through one cleaning step that drops ⟦…⟧ markers and
 * simplifies white space, and subtreeChars sums them down the section tree. The only shared state
 * is two patterns, compiled on first use.
 */
#include "domains/tp/chapters/textmeasures.h"

#include <QRegularExpression>

namespace tp {

namespace {

const QRegularExpression &measureMarkerPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("⟦[^⟧]*⟧"));
        p.optimize();
        return p;
    }();
    return pattern;
}

const QRegularExpression &labelClosingPunctuation()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("[.;!?]$"));
        p.optimize();
        return p;
    }();
    return pattern;
}

// The text without markers, its white space simplified.
QString measureCleaned(const QString &text)
{
    QString s = text;
    if (s.contains(QChar(0x27E6)))
        s.remove(measureMarkerPattern());
    return s.simplified();
}

int measureCleanedChars(const QString &text)
{
    return int(measureCleaned(text).size());
}

} // namespace

int textChars(const QString &text)
{
    QString s = text;
    if (s.contains(QChar(0x27E6)))
        s.remove(measureMarkerPattern());
    // Asterisks go before white space is simplified, so the gap around a lone one collapses: "a *
    // b" counts 3.
    s.remove(QLatin1Char('*'));
    return int(s.simplified().size());
}

int blockChars(const Block &block)
{
    int n = 0;
    switch (block.kind) {
    case Block::Paragraph:
        return measureCleanedChars(block.text);
    case Block::List:
        for (const ListItem &item : block.items)
            n += measureCleanedChars(item.text);
        return n;
    case Block::Box:
        return measureCleanedChars(block.text) + 1;
    case Block::Table:
        // Cells are joined by a space, which counts too: cells of 2 and 3 characters give 6.
        for (const QStringList &row : block.rows)
            n += measureCleanedChars(row.join(QLatin1Char(' ')));
        return n;
    default:
        return 0;
    }
}

int subtreeChars(const Chapter &chapter, const Section &section)
{
    int n = 0;
    for (const int index : section.blocks) {
        if (index >= 0 && index < chapter.blocks.size())
            n += blockChars(chapter.blocks.at(index));
    }
    for (const Section &sub : section.children)
        n += subtreeChars(chapter, sub) + int(sub.title.size());
    return n;
}

QString blockText(const Block &block)
{
    QString text = block.text;
    for (const ListItem &item : block.items)
        text += QLatin1Char('\n') + item.text;
    for (const QStringList &row : block.rows)
        text += QLatin1Char('\n') + row.join(QLatin1Char(' '));
    for (const Block &child : block.children)
        text += QLatin1Char('\n') + blockText(child);
    return text;
}

QString leadLabel(const Block &block, QString *rest)
{
    if (block.kind != Block::Paragraph)
        return QString();
    QString ignored;
    // Binding to a local when `rest` is null lets the branches below write without testing it.
    QString &after = rest ? *rest : ignored;
    if (!block.label.isEmpty()) {
        after = block.text;
        return block.label;
    }
    const QString t = block.text.trimmed();
    if (t.startsWith(QStringLiteral("**"))) {
        const qsizetype close = t.indexOf(QStringLiteral("**"), 2);
        // Closing marks at index 3 to 160 leave a label of 1 to 158 characters; otherwise the
        // colon test below decides.
        if (close >= 3 && close <= 160) {
            after = t.mid(close + 2);
            return t.mid(2, close - 2);
        }
    }
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 1 && colon <= 120) {
        after = t.mid(colon + 1);
        return t.left(colon);
    }
    // With neither a bold nor a colon label, a short paragraph that does not read as a sentence is
    // a label as a whole. It is tested without asterisks but returned with them.
    const QString s = QString(t).remove(QLatin1Char('*')).trimmed();
    if (s.size() > 160 || s.contains(QStringLiteral(". "))
        || labelClosingPunctuation().match(s).hasMatch())
        return QString();
    after.clear();
    return t;
}

} // namespace tp
