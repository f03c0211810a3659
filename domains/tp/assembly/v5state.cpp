/*
 * Builds the WordprocessingML snippets from which the body is put together. Chapter text passes
 * through inlineRuns, which strips links and code marks and cuts the text at emphasis; textRuns
 * then writes the escaped runs, and paragraphXml wraps them with a style. Finished elements reach
 * the state through appendBody. Apart from addParagraph and appendBody, the functions return
 * strings and change no state.
 */
#include "domains/tp/assembly/v5state.h"

#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace {

// The lookbehind leaves images, written with a leading "!", alone. Only web addresses and "#"
// anchors count as links, so brackets followed by any other target stay in the text.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?<!!)\[([^\]]+)\]\((?:https?://|www\.|#)[^)]*\))"));
    return re;
}

const QRegularExpression &codePattern()
{
    static const QRegularExpression re(QStringLiteral("`([^`]+)`"));
    return re;
}

// The longest markers are tried first, so "***" is not read as "**" plus a star. A single star
// must not touch a word character on its outer side, which leaves "2*3*4" as it is; the Unicode
// option makes Cyrillic letters count as word characters.
const QRegularExpression &emphasisPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((\*\*\*[^*]+?\*\*\*|\*\*[^*]+?\*\*|(?<![\w*])\*[^*\s][^*]*?\*(?![\w*])))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The runs of one emphasis segment: the markers of a whole-segment emphasis
// become run properties.
QString segmentRuns(QString segment, RunStyle style)
{
    const auto wrapped = [&segment](const QString &mark) {
        return segment.startsWith(mark) && segment.endsWith(mark);
    };
    // The checks run from the longest mark down, because "***a***" also starts and ends with "**".
    // The size limits demand at least one character between the marks, so a bare "****" is not
    // emptied as bold.
    if (wrapped(QStringLiteral("***")) && segment.size() > 6) {
        style.bold = style.italic = true;
        segment = segment.mid(3, segment.size() - 6);
    } else if (wrapped(QStringLiteral("**")) && segment.size() > 4) {
        style.bold = true;
        segment = segment.mid(2, segment.size() - 4);
    } else if (wrapped(QStringLiteral("*")) && segment.size() >= 3) {
        style.italic = true;
        segment = segment.mid(1, segment.size() - 2);
    }
    return textRuns(segment, style);
}

} // namespace

QString darkBlue()
{
    return QStringLiteral("1F3864");
}

QString lightBlue()
{
    return QStringLiteral("D9E2F3");
}

// Quotation marks are escaped too, so the result fits attribute values as well as element text.
// Text that is already escaped would be escaped again: "&lt;" becomes "&amp;lt;".
QString xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QStringLiteral("&amp;");
        else if (u == '<')
            out += QStringLiteral("&lt;");
        else if (u == '>')
            out += QStringLiteral("&gt;");
        else if (u == '"')
            out += QStringLiteral("&quot;");
        else if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        else
            out += c;
    }
    return out;
}

// The elements are added in the order the WordprocessingML schema sets for run properties; a new
// property has to go in at its proper place.
QString runProperties(const RunStyle &style)
{
    QString p;
    if (!style.font.isEmpty())
        p += QStringLiteral(R"(<w:rFonts w:ascii="%1" w:hAnsi="%1" w:cs="%1"/>)").arg(xmlEscape(style.font));
    if (style.bold)
        p += QStringLiteral("<w:b/>");
    if (style.italic)
        p += QStringLiteral("<w:i/>");
    if (!style.color.isEmpty())
        p += QStringLiteral(R"(<w:color w:val="%1"/>)").arg(style.color);
    if (style.sizePt > 0) {
        // Word stores font sizes in half points, so 10.5 pt is written as 21.
        const long half = std::lround(style.sizePt * 2);
        p += QStringLiteral(R"(<w:sz w:val="%1"/><w:szCs w:val="%1"/>)").arg(half);
    }
    return p.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(p);
}

QString textRuns(const QString &text, const RunStyle &style)
{
    if (text.isEmpty())
        return {};
    const QString rPr = runProperties(style);
    // "a\tb" gives three runs: the text, a tab and the text. Empty parts produce no run, so a
    // leading tab yields just the tab run before its text.
    const QStringList parts = text.split(QLatin1Char('\t'));
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("<w:r>%1<w:tab/></w:r>").arg(rPr);
        // Without xml:space="preserve" Word would drop the spaces at the ends of a run, and words
        // split by emphasis would join up.
        if (!parts.at(i).isEmpty())
            out += QStringLiteral(R"(<w:r>%1<w:t xml:space="preserve">%2</w:t></w:r>)")
                       .arg(rPr, xmlEscape(parts.at(i)));
    }
    return out;
}

QString inlineRuns(const QString &markup, const RunStyle &style)
{
    QString text = markup;
    // Links and code spans are reduced to their text before emphasis is looked for, so
    // "**[a](#b)**" still comes out bold. The match offsets below refer to this reduced text.
    text.replace(linkPattern(), QStringLiteral("\\1"));
    text.replace(codePattern(), QStringLiteral("\\1"));
    QString out;
    qsizetype from = 0;
    auto it = emphasisPattern().globalMatch(text);
    // "a **b** c" gives the segments "a ", "**b**" and " c": the gap before each match, the match,
    // then the rest after the last one.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > from)
            out += segmentRuns(text.mid(from, m.capturedStart() - from), style);
        out += segmentRuns(m.captured(0), style);
        from = m.capturedEnd();
    }
    if (from < text.size())
        out += segmentRuns(text.mid(from), style);
    return out;
}

// Expects runs that are already XML. The extra properties follow the style, which must come first
// in w:pPr, and have to be in schema order themselves.
QString paragraphXml(const V5State &state, const QString &styleName, const QString &runs,
                     const QString &extraPPr)
{
    QString pPr;
    if (!styleName.isEmpty() && styleName.compare(QLatin1String("normal"), Qt::CaseInsensitive) != 0) {
        // The style table is keyed by lower-case name. A name it lacks becomes an id by losing its
        // spaces, as in "Heading 1" to "Heading1".
        QString id = state.styleIds.value(styleName.toLower());
        if (id.isEmpty())
            id = QString(styleName).remove(QLatin1Char(' '));
        pPr = QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(xmlEscape(id));
    }
    pPr += extraPPr;
    const QString props = pPr.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(pPr);
    return QStringLiteral("<w:p>%1%2</w:p>").arg(props, runs);
}

void addParagraph(V5State &state, const QString &markup, const QString &styleName)
{
    appendBody(state, paragraphXml(state, styleName, inlineRuns(markup, RunStyle())), false,
               !markup.trimmed().isEmpty());
}

// Growing the body also ends the wait of a table or picture for its caption, since those checks
// compare the stored body size with the current one.
void appendBody(V5State &state, const QString &xml, bool isHeading, bool isText)
{
    state.body.append({xml, isHeading, isText});
}

// The begin, separate and end marks must stay together, each in its own run. An empty result
// leaves out only the run between separate and end.
QString fieldRuns(const QString &instruction, const QString &resultText, const RunStyle &style)
{
    const QString rPr = runProperties(style);
    return QStringLiteral(R"(<w:r>%1<w:fldChar w:fldCharType="begin"/></w:r>)"
                          R"(<w:r>%1<w:instrText xml:space="preserve"> %2 </w:instrText></w:r>)"
                          R"(<w:r>%1<w:fldChar w:fldCharType="separate"/></w:r>%3)"
                          R"(<w:r>%1<w:fldChar w:fldCharType="end"/></w:r>)")
        .arg(rPr, xmlEscape(instruction), textRuns(resultText, style));
}

// The caller writes the surrounding table element and the rows. Widths are in twentieths of a
// point, and the table width is their sum: 3000 and 6000 give 9000.
QString tableStart(const QList<int> &widths, int borderSize, const QString &borderColor,
                   int cellMargin)
{
    int total = 0;
    QString grid;
    for (const int w : widths) {
        total += w;
        grid += QStringLiteral(R"(<w:gridCol w:w="%1"/>)").arg(w);
    }
    QString borders;
    // A border size of 0 leaves the whole borders element out; otherwise the unit is an eighth of
    // a point, so 4 draws a half-point line.
    if (borderSize > 0) {
        for (const char *edge : {"top", "left", "bottom", "right", "insideH", "insideV"})
            borders += QStringLiteral(R"(<w:%1 w:val="single" w:sz="%2" w:space="0" w:color="%3"/>)")
                           .arg(QLatin1String(edge)).arg(borderSize).arg(borderColor);
        borders = QStringLiteral("<w:tblBorders>%1</w:tblBorders>").arg(borders);
    }
    QString out = QStringLiteral(R"(<w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:jc w:val="center"/>%2)"
                                 R"(<w:tblLayout w:type="fixed"/>)")
                      .arg(total).arg(borders);
    // Only the left and right margins are set; with 0 the element is omitted and the table style's
    // margins apply.
    if (cellMargin != 0)
        out += QStringLiteral(R"(<w:tblCellMar><w:left w:w="%1" w:type="dxa"/>)"
                              R"(<w:right w:w="%1" w:type="dxa"/></w:tblCellMar>)")
                   .arg(cellMargin);
    out += QStringLiteral(R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" )"
                          R"(w:lastColumn="0" w:noHBand="0" w:noVBand="1"/></w:tblPr><w:tblGrid>)");
    return out + grid + QStringLiteral("</w:tblGrid>");
}

} // namespace tp
