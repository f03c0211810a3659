#pragma once
#include "domains/tp/checks/scope.h"

#include <QList>
#include <QString>
#include <QStringList>

// Content of another order in chapter text: the test of one line against the
// order's scope, the marker written into such a line, and the marking,
// listing and stripping of foreign lines in whole chapter texts.
namespace tp {

struct ChuzhdoNahodka
{
    QString vid;      // rule name, "клас на бетона" or "експерт"
    QString tekst;    // the text found, whitespace simplified
    QString prichina; // why it is foreign
    QString pravilno; // the contract's form (key experts only)
};

// The findings of one untrimmed line against the scope; `dopusnati` are the
// chapter's allowed groups (dopusnatiGrupi). The flag is unused by every
// caller and does not change the result.
QList<ChuzhdoNahodka> chuzhdoVRed(const QString &red, const Obhvat &obhvat,
                                  const QStringList &dopusnati, bool flag = false);

// The groups that the chapter's comments "<!-- в обхвата: група — основание -->"
// declare part of this order, in order of first appearance.
QStringList dopusnatiGrupi(const QString &tekst);

// "⟦ЧУЖДО: …⟧" with the findings' items, each once.
QString chuzhdMarker(const QList<ChuzhdoNahodka> &nahodki);

// The name key of a text: its words in lower case, each cut to 5 letters when
// it has 6 or more, joined by one space.
QString imeKluch(const QString &text);

// Marks every foreign line of the text (comments, includes, block fences,
// rules, table separators and marked lines left alone); the number of lines
// marked goes to *broi when given. The number of lines never changes.
QString markirajChuzhdo(const QString &tekst, const Obhvat &obhvat, int *broi = nullptr);

// The foreign lines that the text after a change brings in and the text
// before did not hold (compared trimmed), at most `limit` entries
// "„ред“: вид („текст“) — причина; …".
QStringList noviChuzhdiRedove(const QString &predi, const QString &sled, const Obhvat &obhvat,
                              int limit);

// The text without its lines that carry "⟦ЧУЖДО".
QString bezChuzhdiRedove(const QString &tekst);

// The fixed explanation that goes with a refusal for foreign content.
QString chuzhdoPoyasnenie();

} // namespace tp
