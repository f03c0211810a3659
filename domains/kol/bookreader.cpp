/*
 * Walks the text line by line, testing for the fence first, then headings, then table rows, and
 * hands headings and rows to the overrides of the book. Fenced lines are collected apart and
 * parsed once at the end into the estimate. Nothing resets the state between texts, so one reader
 * is for one text.
 */
#include "domains/kol/bookreader.h"

#include "domains/kol/ks/template.h"
#include "domains/kol/markdown.h"

namespace kol {

namespace {
namespace bookreader {

const QString kFence = QStringLiteral("```");

} // namespace bookreader
} // namespace

void BookReader::read(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        line(i + 1, lines.at(i));
    finish();
}

void BookReader::message(int n, const QString &text)
{
    m_messages->append(QStringLiteral("Ред %1: %2").arg(n).arg(text));
}

QString BookReader::cell(const QStringList &cells, const QString &name)
{
    // The position is kept even for a name that was not found, until the next header row empties
    // the cache.
    auto at = m_columns.constFind(name);
    if (at == m_columns.constEnd())
        at = m_columns.insert(name, md::colIndex(m_header, name));
    return md::cell(cells, at.value());
}

void BookReader::line(int n, QString raw)
{
    // Splitting at the line feed leaves the carriage return of CRLF text, which would otherwise
    // end up in the template lines.
    if (raw.endsWith(QLatin1Char('\r')))
        raw.chop(1);
    const QString t = raw.trimmed();
    if (m_templateSection && t.startsWith(bookreader::kFence)) {
        m_fenceOpen = !m_fenceOpen;
        return;
    }
    // Tested before headings and tables, so template lines that begin with "## " or a bar stay
    // template text.
    if (m_fenceOpen) {
        m_template << raw;
        return;
    }
    if (t.startsWith(QLatin1String("## "))) {
        m_header.clear();
        m_templateSection = false;
        section(n, t.mid(3).trimmed());
        return;
    }
    if (t.startsWith(QLatin1String("### "))) {
        subsection(n, t.mid(4).trimmed());
        return;
    }
    if (!t.startsWith(QLatin1Char('|')) || md::isSeparator(t) || !readsRows())
        return;
    const QStringList cells = md::cells(t);
    if (m_header.isEmpty()) {
        m_header = cells;
        m_columns.clear();
        return;
    }
    row(n, cells);
}

void BookReader::finish()
{
    if (m_template.isEmpty())
        return;
    QList<QString> messages;
    if (!ks::parseTemplate(m_template.join(QLatin1Char('\n')), m_estimate, &messages)) {
        for (const QString &m : messages)
            m_messages->append(QStringLiteral("Сметка: ") + m);
    }
}

} // namespace kol
