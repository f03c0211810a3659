/*
 * Makes three passes that share only the scanned document: the numbering of captions, then
 * pictures without a caption nearby, then pictures placed repeatedly. The numbering reads the
 * scanned paragraphs, while the other two start from the list of pictures. Numbering faults are
 * errors; the findings about pictures are warnings.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

#include <QHash>
#include <QSet>

// The numbering of figure and table captions, pictures of the main text
// without a caption next to them, and the same picture placed more than once.
namespace tp::p5 {

namespace {

// A record that captions a picture next to it.
bool nadpis(const Abzac &a)
{
    // An empty paragraph does not count, even in the caption style.
    if (a.tekst.trimmed().isEmpty())
        return false;
    return izraz(QStringLiteral("^\\s*(Фигура|Фиг\\.|Схема|Снимка)")).match(a.tekst).hasMatch()
        || a.stil.toLower() == QLatin1String("caption");
}

// Expects the captions of one word to run 1, 2, 3 and so on. After each caption the expected
// number restarts from the one found, so 1, 2, 4, 5 gives one finding, at 4, and 1, 2, 2, 3 gives
// one, at the second 2.
void nomeracia(Kontekst &k, const QString &duma)
{
    // A separator must follow the number, so a sentence that begins "Фигура 3 показва" is not
    // taken for a caption.
    const QRegularExpression re
        = izraz(QStringLiteral("^\\s*") + duma + QStringLiteral("\\s+(\\d+)\\s*[.:–-]"));
    // Wider than the number read, so that adding one to the largest int cannot overflow.
    qint64 ochakvano = 1;
    QSet<int> vidyani;
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        const QRegularExpressionMatch m = re.match(a.tekst);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        int n = m.captured(1).toInt(&ok, 10);
        // A number too large for an int counts as 0, which is never the expected value and so is
        // reported.
        if (!ok)
            n = 0;
        if (vidyani.contains(n))
            dobavi(k, QStringLiteral("Номерация"), QString::fromUtf16(kGreshka), a.mesto,
                QStringLiteral("%1 %2 се повтаря").arg(duma, QString::number(n)));
        else if (n != ochakvano)
            dobavi(k, QStringLiteral("Номерация"), QString::fromUtf16(kGreshka), a.mesto,
                QStringLiteral("%1 %2 – очаква се %3")
                    .arg(duma, QString::number(n), QString::number(ochakvano)));
        vidyani.insert(n);
        ochakvano = qint64(n) + 1;
    }
}

} // namespace

void proveriNadpisi(Kontekst &k)
{
    nomeracia(k, QStringLiteral("Фигура"));
    nomeracia(k, QStringLiteral("Таблица"));

    const QList<Abzac> &abzaci = k.docx.abzaci;
    const int c = int(abzaci.size());
    for (const Snimka &s : std::as_const(k.docx.snimki)) {
        if (!s.mesto.startsWith(QStringLiteral("текст")))
            continue;
        const int i = s.abzac;
        // The index comes from the picture's record and is checked before it is used on the
        // paragraphs.
        if (i < 0 || i >= c)
            continue;
        bool ima = false;
        // A caption may stand up to two records after the picture or, in the next loop, up to two
        // before it.
        for (const int j : { i + 1, i + 2 }) {
            if (j < c && nadpis(abzaci.at(j)))
                ima = true;
        }
        for (int j = std::max(0, i - 2); j < i; ++j) {
            if (nadpis(abzaci.at(j)))
                ima = true;
        }
        // Pictures inside a table are exempt from the caption rule.
        if (!ima && !abzaci.at(i).vTablica)
            dobavi(k, QStringLiteral("Снимка без надпис"), QString::fromUtf16(kVnimanie), s.mesto,
                QStringLiteral("%1 – няма „Фигура N. …“ до снимката").arg(s.cel));
    }

    QHash<QString, int> broi;
    QHash<QString, QString> parva;
    // Keeps the order of first appearance, which the hashes do not, so the findings come out in a
    // stable order.
    QStringList red;
    for (const Snimka &s : std::as_const(k.docx.snimki)) {
        // Without this, all pictures that have no hash would count as one repeated picture.
        if (s.md5.isEmpty())
            continue;
        if (!broi.contains(s.md5)) {
            red.append(s.md5);
            parva.insert(s.md5, s.cel);
        }
        ++broi[s.md5];
    }
    for (const QString &md5 : std::as_const(red)) {
        const int n = broi.value(md5);
        if (n >= 2)
            dobavi(k, QStringLiteral("Повторена снимка"), QString::fromUtf16(kVnimanie),
                QStringLiteral("текст"),
                QStringLiteral("%1 е поставена %2 пъти – по-добре различни снимки")
                    .arg(parva.value(md5), QString::number(n)));
    }
}

} // namespace tp::p5
