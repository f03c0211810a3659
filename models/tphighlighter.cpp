/*
 * The first line rule that fits decides a line's colours, so the order of the tests in
 * highlightBlock is part of the markup's meaning. Whether a comment or a box is still open travels
 * to the next line as bits of the block state. Rules for lines that may hold bold runs or markers
 * end with inlineFormats, which has to come last because it builds on the formats already set.
 * TpHighlighter supplies the document to colour.
 */
#include "models/tphighlighter.h"

#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

QTextCharFormat makeFormat(const char *colour, int weight, bool italic = false, const char *background = nullptr)
{
    QTextCharFormat f;
    f.setForeground(QColor(QLatin1String(colour)));
    f.setFontWeight(weight);
    f.setFontItalic(italic);
    if (background)
        f.setBackground(QColor(QLatin1String(background)));
    return f;
}

// The patterns, made once for the process and only read afterwards.
const QRegularExpression &fencePattern()
{
    static const QRegularExpression re(QStringLiteral("^:::\\s*\\S+"));
    return re;
}
const QRegularExpression &rulePattern()
{
    static const QRegularExpression re(QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$"));
    return re;
}
const QRegularExpression &positionsPattern()
{
    static const QRegularExpression re(QStringLiteral("^отнася се за позици[ия]\\s*:?"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression &listPattern()
{
    // White space after the marker is required, so "**bold**" at the start of a line is no list
    // item. At most three digits count: "12. " is a marker, "2024. " is not.
    static const QRegularExpression re(QStringLiteral("^([ \\t]*)([-*•]|\\d{1,3}[.)]|[а-яa-z][)])[ \\t]+"));
    return re;
}
const QRegularExpression &labelPattern()
{
    static const QRegularExpression re(QStringLiteral("^([^:]{2,80}?):(\\s|$)"));
    return re;
}
const QRegularExpression &boldPattern()
{
    static const QRegularExpression re(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    return re;
}
const QRegularExpression &markerPattern()
{
    static const QRegularExpression re(QStringLiteral("⟦[^⟧]*⟧"));
    return re;
}

bool isUpperLetter(QChar c)
{
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return true;
    return c.unicode() >= 0x80 && c.category() == QChar::Letter_Uppercase;
}

} // namespace

TpSyntaxHighlighter::TpSyntaxHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
    , m_headMarks(makeFormat("#A0A9B8", 700))
    , m_headText12(makeFormat("#1F4478", 700))
    , m_headText3(makeFormat("#1F4478", 600))
    , m_fence(makeFormat("#6D28D9", 600))
    , m_include(makeFormat("#0F766E", 500, false, "#E3F4F1"))
    , m_picBrackets(makeFormat("#15803D", 600))
    , m_picPath(makeFormat("#15803D", 400))
    , m_picCaption(makeFormat("#3A4558", 400, true))
    , m_positions(makeFormat("#2B5797", 700))
    , m_listMarker(makeFormat("#2B5797", 700))
    , m_marker(makeFormat("#92400E", 700, false, "#FDE7C2"))
    , m_comment(makeFormat("#8A94A6", 400, true))
    , m_tableBar(makeFormat("#A0A9B8", 700))
    , m_boxLabel(makeFormat("#1F4478", 700))
    , m_rule(makeFormat("#A0A9B8", 400))
{
    // A box title keeps the editor's colour and only turns bold.
    m_fenceTitle.setFontWeight(700);
}

void TpSyntaxHighlighter::highlightBlock(const QString &text)
{
    // Before the first line the state is -1, which has all bits set and would read as both comment
    // and box.
    const int state = qMax(0, previousBlockState());
    const int len = int(text.size());
    int e = 0;
    while (e < len && text.at(e).isSpace())
        ++e;
    const QString t = text.trimmed();
    const int rest = len - e;

    if (state & InComment) {
        setFormat(0, len, m_comment);
        // The closing line is coloured to its end, even past "-->". Clearing just InComment lets a
        // box opened before the comment go on: state 3 becomes 2.
        setCurrentBlockState(text.contains(QLatin1String("-->")) ? state & ~InComment : state);
        return;
    }
    if (t.startsWith(QLatin1String("<!--"))) {
        setFormat(0, len, m_comment);
        // The search skips the four opening characters so that their dashes can't close the
        // comment: "<!-->" stays open, "<!-- x -->" ends on its own line.
        setCurrentBlockState(t.mid(4).contains(QLatin1String("-->")) ? state : state | InComment);
        return;
    }
    if (t.startsWith(QLatin1String(":::"))) {
        // Text after the colons opens a box, bare colons close it. Matches are made on the trimmed
        // text, so offsets are shifted by e: for "  :::note Title" e is 2 and fence is 7, and the
        // title format begins at 9.
        if (!t.mid(3).trimmed().isEmpty()) {
            const int fence = int(fencePattern().match(t).capturedLength());
            setFormat(e, fence, m_fence);
            setFormat(e + fence, rest - fence, m_fenceTitle);
            inlineFormats(text, e + fence);
            setCurrentBlockState(state | InBox);
        } else {
            setFormat(e, rest, m_fence);
            setCurrentBlockState(state & ~(InComment | InBox));
        }
        return;
    }
    if (t.startsWith(QLatin1Char('#'))) {
        int n = 0;
        while (e + n < len && text.at(e + n) == QLatin1Char('#'))
            ++n;
        setFormat(e, n, m_headMarks);
        setFormat(e + n, rest - n, n <= 2 ? m_headText12 : m_headText3);
        inlineFormats(text, e + n);
        // A heading ends an open box even without a closing fence.
        setCurrentBlockState(state & ~(InComment | InBox));
        return;
    }
    // The remaining rules keep the state.
    setCurrentBlockState(state);
    if (t.startsWith(QLatin1String("{{"))) {
        setFormat(e, rest, m_include);
        inlineFormats(text, e);
        return;
    }
    if (t.startsWith(QLatin1String("!["))) {
        // The last "](" is taken, so a caption may itself contain one. In "![a](b.png)" open is 3:
        // the caption is one character at 2, and the path format covers "b.png)" from 5 on.
        const int open = int(text.lastIndexOf(QLatin1String("](")));
        if (open > e && t.endsWith(QLatin1Char(')'))) {
            setFormat(e, 2, m_picBrackets);
            setFormat(e + 2, open - e - 2, m_picCaption);
            setFormat(open, 2, m_picBrackets);
            setFormat(open + 2, len - open - 2, m_picPath);
        } else {
            // Anything after the closing parenthesis (a width, say) makes
            // the whole line one colour.
            setFormat(e, rest, m_picBrackets);
        }
        inlineFormats(text, e);
        return;
    }
    if (t.startsWith(QLatin1Char('|'))) {
        for (int i = e; i < len; ++i) {
            if (text.at(i) == QLatin1Char('|'))
                setFormat(i, 1, m_tableBar);
        }
        inlineFormats(text, e);
        return;
    }
    if (rulePattern().match(t).hasMatch()) {
        setFormat(e, rest, m_rule);
        return;
    }
    if (const QRegularExpressionMatch m = positionsPattern().match(t); m.hasMatch()) {
        const int n = int(m.capturedLength());
        setFormat(e, n, m_positions);
        inlineFormats(text, e + n);
        return;
    }
    int from = e;
    // Matched on the untrimmed line, so the offsets need no shift by e. In "  2) text" the marker
    // is at 2 with length 2, and the inline pass starts at 5.
    if (const QRegularExpressionMatch m = listPattern().match(text); m.hasMatch()) {
        setFormat(int(m.capturedStart(2)), int(m.capturedLength(2)), m_listMarker);
        from = int(m.capturedEnd(0));
    } else if (state & InBox) {
        // The extra one takes in the colon: "Срок: 5 дни" colours five characters. A list marker
        // takes precedence over a label.
        const QRegularExpressionMatch label = labelPattern().match(t);
        if (label.hasMatch() && isUpperLetter(t.at(0)))
            setFormat(e, int(label.capturedLength(1)) + 1, m_boxLabel);
    }
    inlineFormats(text, from);
}

void TpSyntaxHighlighter::inlineFormats(const QString &text, int from)
{
    // Bold keeps whatever colour and background the line rule gave.
    for (auto it = boldPattern().globalMatch(text, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Done character by character because a run may cross from one format into another, and
        // both must keep their colours.
        for (qsizetype i = m.capturedStart(0); i < m.capturedEnd(0); ++i) {
            QTextCharFormat f = format(int(i));
            f.setFontWeight(700);
            setFormat(int(i), 1, f);
        }
    }
    // Markers come second and replace the format outright, so one inside a bold run still shows
    // its own colour and background.
    for (auto it = markerPattern().globalMatch(text, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart(0)), int(m.capturedLength(0)), m_marker);
    }
}

TpHighlighter::TpHighlighter(QObject *parent)
    : QObject(parent)
    , m_highlighter(new TpSyntaxHighlighter(this))
{
}

QQuickTextDocument *TpHighlighter::document() const
{
    return m_document.data();
}

void TpHighlighter::setDocument(QQuickTextDocument *doc)
{
    if (doc == m_document.data())
        return;
    m_document = doc;
    // QSyntaxHighlighter takes its formats off the old document and schedules the colouring of the
    // new one.
    m_highlighter->setDocument(doc ? doc->textDocument() : nullptr);
    emit documentChanged();
}

void TpHighlighter::registerQmlType()
{
    qmlRegisterType<TpHighlighter>("ZMOffice", 1, 0, "TpHighlighter");
}
