#pragma once
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// Small text operations of the ready variants: matching forms, pictures and
// their captions, facts of a variant's own object, extraction of a variant as
// chapter text, the do-not-use list and the folders of a library root, and
// the object-kind classes.
namespace tp::varianti {

// "![caption](path)": group 1 the caption, group 2 the path (no blanks).
const QRegularExpression &imagePattern();

// ASCII white space runs made one space, then case-folded.
QString foldForMatch(const QString &text);
// The whole file as UTF-8; empty when it cannot be opened.
QString readUtf8File(const QString &path);
// The picture paths of a text in order, repetitions kept.
QList<QString> snimki(const QString &text);
// The text with every picture caption normalised; "⟦НАДПИС⟧" stands for a
// caption still to be written.
QString nadpisi(const QString &text);
// Whether the text states a fact of its own object (quantities, percentages,
// references to the design or to the client's documents).
bool imaFakt(const QString &text);

struct Izvadka
{
    QString text; // with the replacements and "⟦ПРОВЕРИ⟧ " marks
    QString clean; // before replacements and marks
    int checkMarks = 0; // marks inserted
};

// A variant's text made chapter text: the source line dropped, the closing
// rule removed, the top headings moved to `level` (0 or less keeps them),
// captions normalised, `replacements` (old → new) made and paragraphs with
// facts or replacements marked unless `noMarks`.
Izvadka izvadi(
    const QString &text, int level, const QMap<QString, QString> &replacements, bool noMarks);

// Entries of "karti/ne-polzvai.txt" of the root.
QSet<QString> zabraneni(const QString &root);
// The content folders of a library root as full paths.
QList<QString> baziVKorena(const QString &root);
// "rabotna-programa-5/references" or "rabotna-programa-4/references" of the
// root; empty when neither is a folder.
QString referencesVKorena(const QString &root);

struct ObjectKindClass
{
    QString name;
    QRegularExpression pattern;
};

// The six object-kind classes: сграда, вик, път, инженеринг, осветление,
// доставка.
const QList<ObjectKindClass> &objectKindClasses();
// The classes whose pattern finds a match in the case-folded text.
QSet<QString> kindClassesOf(const QString &text);

} // namespace tp::varianti
