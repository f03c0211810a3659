#pragma once
#include <QList>
#include <QString>

// Hygiene of proposal text copied from earlier proposals and tender
// documents or written by the model: Word bullet glyphs, Bulgarian words
// typed with Latin look-alike letters, raw HTML, foreign numbering and
// notes, withdrawn norms.
namespace tp {

// One finding of proveriIzhod.
struct OutputIssue
{
    int line = 0; // 1-based
    QString code;
    bool error = false; // false for a warning
    QString message;
};

// The Cyrillic form of a word written partly or wholly with Latin
// look-alike letters ("KCC" → "КСС"); empty when the word is no such case.
QString kirilizirai(const QString &word);

// Cleans copied text line by line: leading bullet glyphs become "- " items,
// look-alike words become Cyrillic; pictures and comments stay as they are.
// `fixes`, when given, receives the number of lines changed.
QString chistiGlifi(const QString &text, int *fixes = nullptr);

// The output faults of one chapter text. `orderText` (the texts of the
// order's inputs) is read only for the editions of the road agency's
// technical specifications that the order names.
QList<OutputIssue> proveriIzhod(const QString &text, const QString &orderText);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::OutputIssue, Q_RELOCATABLE_TYPE);
