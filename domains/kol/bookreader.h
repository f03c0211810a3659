#pragma once
// The line walk that the quantity books' text readers share: "## " headings
// open sections, a section's first table row is its header, later rows are
// data found by column name, and a fenced block in the estimate section is
// the template, read after the last line. Each book supplies what its
// sections are and how one row reads.
#include "domains/kol/kstypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kol {

class BookReader
{
public:
    virtual ~BookReader() = default;

    // Every line in order, then the template; messages are appended.
    void read(const QString &text);

protected:
    BookReader(ks::Estimate *estimate, QStringList *messages)
        : m_estimate(estimate), m_messages(messages)
    {
    }

    // "Ред n: " and the text.
    void message(int n, const QString &text);

    // A "## " heading with its trimmed title; the table header is already
    // cleared and the section is not the estimate's until enterTemplate().
    virtual void section(int n, const QString &title) = 0;
    // A "### " heading outside the template; passed over unless a book
    // gives it a meaning.
    virtual void subsection(int n, const QString &title)
    {
        Q_UNUSED(n);
        Q_UNUSED(title);
    }
    // Whether the table rows of the current section are read.
    virtual bool readsRows() const = 0;
    // A data row of the current section's table.
    virtual void row(int n, const QStringList &cells) = 0;

    // The current section is the estimate's: its fence holds the template.
    void enterTemplate() { m_templateSection = true; }
    // The current table's header cells; empty before its first row.
    const QStringList &header() const { return m_header; }
    // The next table row becomes a header again.
    void clearHeader() { m_header.clear(); }
    // The cell under the first header cell that begins with the name, case
    // ignored; empty when there is none. Positions are found once a header.
    QString cell(const QStringList &cells, const QString &name);

private:
    void line(int n, QString raw);
    void finish();

    ks::Estimate *m_estimate;
    QStringList *m_messages;
    bool m_templateSection = false;
    bool m_fenceOpen = false;
    QStringList m_template;
    QStringList m_header;
    QHash<QString, int> m_columns;
};

} // namespace kol
