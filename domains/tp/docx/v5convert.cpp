/*
 * Turns the text of a chapter into headings and plain paragraphs, appended in reading order to the
 * shared V5State. The walk gathers text lines until a blank line, a heading or the end of the text
 * closes the paragraph. Contents entries, warnings and errors collect in the same state, so one
 * state can take several chapters in turn.
 */
#include "domains/tp/docx/v5convert.h"

#include <QRegularExpression>

namespace tp {

namespace {

constexpr int kMaxIncludeDepth = 8;

// Matched against the trimmed line. White space after the hashes is required: "#Обхват" and a line
// with seven hashes stay ordinary text.
const QRegularExpression &headingPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^(#{1,6})\s+(.*)$)"));
    return re;
}

bool isSkippedLead(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x0085) || c == QLatin1Char('"')
        || c == QChar(0x201E) || c == QLatin1Char('*');
}

// The first letter after blanks, quotes and asterisks in upper case.
QString capitalised(QString text)
{
    // Only the first character that is not skipped counts: „обхват becomes „Обхват, but "3.
    // обхват" stays, because the digit ends the loop.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSkippedLead(text.at(i)))
            continue;
        if (text.at(i).isLower())
            text[i] = text.at(i).toUpper();
        break;
    }
    return text;
}

// One call's walk over the lines of a text.
class ChapterWalk
{
public:
    ChapterWalk(V5State &state, const QString &text, const QString &label)
        : m_state(state), m_label(label)
    {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_lines = t.split(QLatin1Char('\n'));
    }

    void run()
    {
        for (m_pos = 0; m_pos < m_lines.size(); ++m_pos)
            line(m_lines.at(m_pos));
        // Text that ends without a blank line still has its last paragraph pending here.
        flushParagraph();
    }

private:
    void line(const QString &raw)
    {
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty()) {
            flushParagraph();
            return;
        }
        const QRegularExpressionMatch heading = headingPattern().match(trimmed);
        if (heading.hasMatch()) {
            headingLine(heading);
            return;
        }
        m_pending.append(raw);
    }

    void headingLine(const QRegularExpressionMatch &m)
    {
        // The open paragraph must go out first, or it would land after the heading it precedes.
        flushParagraph();
        const int n = int(m.capturedLength(1));
        // Only six hashes lose a level, since headingParagraph stops at 5; the warning quotes up
        // to 60 characters of the title.
        if (n == 6)
            m_state.result.warnings.append(QStringLiteral("Заглавие ниво %1 → ниво 5: %2")
                                               .arg(QString::number(n), m.captured(2).left(60)));
        headingParagraph(m_state, m.captured(2).trimmed(), n);
    }

    // The pending text lines as one plain paragraph.
    void flushParagraph()
    {
        QStringList parts;
        for (const QString &l : std::as_const(m_pending)) {
            if (!l.trimmed().isEmpty())
                parts.append(l.trimmed());
        }
        m_pending.clear();
        // Several blank lines in a row come here with nothing pending and add no empty paragraph.
        if (!parts.isEmpty())
            addParagraph(m_state, parts.join(QLatin1Char(' ')), QStringLiteral("Normal"));
    }

    V5State &m_state;
    QString m_label;
    QStringList m_lines;
    qsizetype m_pos = 0;
    QStringList m_pending;
};

} // namespace

void headingParagraph(V5State &state, const QString &text, int level)
{
    const QString title = capitalised(text);
    // Keeps the style within Heading 1 to Heading 5: 6 gives 5, and 0 gives 1.
    const int lvl = qBound(1, level, 5);
    const QString style = QStringLiteral("Heading %1").arg(lvl);
    appendBody(state, paragraphXml(state, style, inlineRuns(title, RunStyle())), true, true);
    // Levels 4 and 5 stay out of the contents. The entry is plain text, so the asterisks that the
    // body passes to inlineRuns are removed here.
    if (lvl <= 3)
        state.tocEntries.append({lvl, QString(title).remove(QLatin1Char('*')).simplified()});
}

void convertChapter(V5State &state, const QString &text, const QString &label)
{
    // Takes the depth before the increment: nested calls see 0 to 7 and run, the ninth sees 8 and
    // is refused with an error. Both ways out decrement again, so the state stays usable for the
    // next chapter.
    const int depth = state.includeDepth++;
    if (depth >= kMaxIncludeDepth) {
        state.result.errors.append(QStringLiteral("„%1“: вмъкването е твърде дълбоко (кръг?).").arg(label));
        --state.includeDepth;
        return;
    }
    ChapterWalk(state, text, label).run();
    // Cleared after the walk so that the setting does not carry over to what is converted next
    // with this state.
    state.wantLandscape = false;
    --state.includeDepth;
}

} // namespace tp
