#pragma once
#include <QList>
#include <QString>

// Citations of standards and legal acts in a text, each with a key that is
// the same however the act is written (БДС EN 206 and EN 206: std:206).
namespace tp {

struct NormCitation
{
    QString text; // the matched citation, whitespace simplified
    QString key; // "std:", "nar:", "reg:" or "dir:" and the act's number
    int pos = 0; // offset of the citation in the text
};

// The citations in text order; the same key may occur several times.
QList<NormCitation> normCitations(const QString &text);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::NormCitation, Q_RELOCATABLE_TYPE);
