/*
 * Checks the pictures of the body against the library folder given in k.vhod. kartini supplies
 * each picture's path and caption, katalogNaSnimki the captions the catalogues give for the paths,
 * and proveriBiblioteka takes each picture through the forbidden list, then the catalogue, then
 * the collection of unlisted ones; the first step that applies settles it. Paths are compared
 * without their REF3/ or REF4/ prefix. Without a folder the list and the catalogue are empty, and
 * only the unlisted pictures can be reported.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

// Pictures taken from the technical-solutions library, known by their
// alternative text (the library path): none may be on the library's
// forbidden list, each caption must agree with the catalogue's, and the
// pictures that no catalogue lists are named for review.
namespace tp::p5 {

namespace {

constexpr int kNadpisVMyasto = 60;
constexpr int kKatalogVTekst = 90;
constexpr int kPokazaniNepregledani = 8;
constexpr int kRedoveZaNadpis = 3; // paragraphs after a picture that may caption it

struct Kartina
{
    QString alt;
    QString nadpis;
};

// The nearest paragraph that holds the element.
const Vazel *abzacNa(const Vazel *v)
{
    for (const Vazel *p = v->roditel; p; p = p->roditel) {
        if (p->e(kNsW, u"p"))
            return p;
    }
    return nullptr;
}

// Every picture of the main part with its alternative text and the caption
// of one of the three paragraphs after it. A picture in a text box belongs
// to the box's own paragraph only, so that it is listed once.
QList<Kartina> kartini(const DocxTekst &docx)
{
    QList<Kartina> out;
    const QList<const Vazel *> abzaci = namiVsichki(docx.koren, kNsW, u"p");
    for (qsizetype i = 0; i < abzaci.size(); ++i) {
        for (const Vazel *docPr : namiVsichki(abzaci.at(i), kNsWp, u"docPr")) {
            // The search under an outer paragraph also finds pictures in its text boxes; they are
            // left for the box's paragraph, which is in the same list.
            if (abzacNa(docPr) != abzaci.at(i))
                continue;
            Kartina kartina;
            kartina.alt = docPr->atribut(u"", u"descr");
            // For a picture in paragraph 4 this looks at 5, 6 and 7 and stops at the first whose
            // style id contains "caption". With none, the caption stays empty.
            for (qsizetype j = i + 1; j <= i + kRedoveZaNadpis && j < abzaci.size(); ++j) {
                if (stilNaAbzac(abzaci.at(j)).toLower().contains(QLatin1String("caption"))) {
                    kartina.nadpis = tekstNaVazel(abzaci.at(j)).trimmed();
                    break;
                }
            }
            out.append(kartina);
        }
    }
    return out;
}

// The catalogue captions by picture path; the first entry of a path wins.
QHash<QString, QString> katalogNaSnimki(const QString &karti)
{
    QHash<QString, QString> out;
    // The order of the three groups is their precedence, as an entry already present is not
    // replaced.
    QStringList failove = faylove(karti + QStringLiteral("/karti"), QStringLiteral("*.md"));
    failove += faylove(karti, QStringLiteral("katalog-*.md"));
    failove += faylove(karti + QStringLiteral("/baza-4"), QStringLiteral("katalog-*.md"));
    // A table row: "| REF3/images/a.jpg | Изкоп |" gives the path "images/a.jpg" and the caption
    // "Изкоп". The prefix lies outside the group, so it never enters the key.
    const QRegularExpression red = izraz(QStringLiteral(
        "\\|\\s*(?:REF[34]/)?((?:images|images-2|images-4)/[^\\s|]+)\\s*\\|\\s*([^|]+)\\|"));
    // A mention in running text, with its caption in brackets (group 2) or after a dash up to a
    // semicolon (group 3). The caption part is optional, so a bare path matches as well and is
    // dropped below for its empty caption.
    const QRegularExpression spomenavane = izraz(
        QStringLiteral("(?:REF[34]/)?((?:images|images-2|images-4)/[^\\s,;)`|*]+\\.(?:jpg|jpeg|png|"
                       "gif))\\s*(?:\\(([^)]{5,120})\\)|[–-]\\s*([^;]{5,120}))?"));
    for (const QString &fail : std::as_const(failove)) {
        for (const QString &line : redove(chetiTekst(fail))) {
            const QRegularExpressionMatch m = red.match(
                line, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                if (!out.contains(m.captured(1)))
                    out.insert(m.captured(1), m.captured(2).trimmed());
                // A table row is not searched for mentions, even when its path was already known.
                continue;
            }
            for (const QRegularExpressionMatch &s : vsichkiSavpadenia(spomenavane, line)) {
                QString nadpis = s.captured(2);
                if (nadpis.isEmpty())
                    nadpis = s.captured(3);
                nadpis = nadpis.trimmed();
                // Text containing "НЕ " in capitals is not accepted as a caption, which leaves the
                // path open for a later mention.
                if (nadpis.isEmpty() || nadpis.contains(QStringLiteral("НЕ ")))
                    continue;
                if (!out.contains(s.captured(1)))
                    out.insert(s.captured(1), nadpis);
            }
        }
    }
    return out;
}

} // namespace

void proveriBiblioteka(Kontekst &k)
{
    // A null vhod is treated like an unset folder.
    const QString karti = k.vhod ? k.vhod->karti : QString();
    QSet<QString> zabraneni;
    QHash<QString, QString> kataloga;
    if (!karti.isEmpty()) {
        const QString spisak = karti + QStringLiteral("/karti/ne-polzvai.txt");
        if (QFileInfo(spisak).isFile()) {
            const QStringList entries = chetiSpisak(spisak);
            zabraneni = QSet<QString>(entries.cbegin(), entries.cend());
        }
        kataloga = katalogNaSnimki(karti);
    }

    QStringList nepregledani;
    const QRegularExpression marker = izraz(QStringLiteral("^(REF3|REF4)/"));
    for (const Kartina &kartina : kartini(k.docx)) {
        if (kartina.alt.isEmpty())
            continue;
        // Without its prefix the path has the same form as the catalogue keys; the list entries
        // are compared with this form too.
        QString kluch = kartina.alt;
        kluch.replace(marker, QString());
        const QString myasto = QStringLiteral("фигура „%1“").arg(kartina.nadpis.left(kNadpisVMyasto));
        if (zabraneni.contains(kluch)) {
            dobavi(k, QStringLiteral("Забранена снимка"), QString::fromUtf16(kGreshka), myasto,
                QStringLiteral("%1 е в karti/ne-polzvai.txt (лого/марка, чужд обект, печат или "
                               "чужда страница) – сменете я")
                    .arg(kluch));
            continue;
        }
        const auto it = kataloga.constFind(kluch);
        if (it != kataloga.constEnd()) {
            const QSet<QString> nashi = korenMnozhestvo(kartina.nadpis);
            // One common element of the two sets is enough for the captions to agree; the wording
            // may differ otherwise.
            if (!nashi.intersects(korenMnozhestvo(*it)))
                dobavi(k, QStringLiteral("Надпис ≠ каталог"), QString::fromUtf16(kVnimanie), myasto,
                    QStringLiteral("%1: в каталога „%2“ – отворете снимката и сверете надписа")
                        .arg(kluch, it->left(kKatalogVTekst)));
            continue;
        }
        // Only paths in these two folders are collected. An ordinary alternative text, or an
        // images-4/ path that no catalogue has, gives no finding.
        if (kluch.startsWith(QLatin1String("images/")) || kluch.startsWith(QLatin1String("images-2/")))
            nepregledani.append(kluch);
    }
    if (nepregledani.isEmpty())
        return;
    // The count is the full one, while the names stop at eight: ten pictures give "10", eight
    // paths and the ellipsis.
    QString tekst = QStringLiteral("%1 снимки от базата не са в каталозите – отворете всяка и сверете "
                                   "надписа: ")
                        .arg(nepregledani.size())
        + nepregledani.mid(0, kPokazaniNepregledani).join(QStringLiteral(", "));
    if (nepregledani.size() > kPokazaniNepregledani)
        tekst += QStringLiteral(" …");
    dobavi(k, QStringLiteral("Непрегледани снимки"), QString::fromUtf16(kVnimanie),
        QStringLiteral("документ"), tekst);
}

} // namespace tp::p5
