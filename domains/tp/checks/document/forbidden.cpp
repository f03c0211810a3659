/*
 * Searches the paragraphs listed in k.skanirani for every pattern of a fixed table and files one
 * finding per match that is not excused. The label of a pattern decides how it is treated: labels
 * in mekiEtiketi are dropped when the text around the match satisfies the guard and are otherwise
 * warnings, while all the rest are errors. The label is thus both the message shown and the key
 * that joins the table to the set.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

#include <QSet>

// Vague phrases, references in place of a description and leftovers of the
// writing process that must not reach the submitted proposal.
namespace tp::p5 {

namespace {

// One row of the table: shablon is the regular expression, etiket the text shown in the finding.
struct ZabranenIzraz
{
    QString shablon;
    QString etiket;
};

const QList<ZabranenIzraz> &zabraneniIzrazi()
{
    // Several rows may share a label and then share its treatment. Rewording a label here without
    // doing so in mekiEtiketi turns its matches from warnings into errors that no guard excuses.
    // The XX row has a Latin and a Cyrillic alternative that look alike; both are needed, and each
    // asks for at least two letters.
    static const QList<ZabranenIzraz> table{
        {QStringLiteral("и други подобни"), QStringLiteral("общ израз вместо изброяване")},
        {QStringLiteral("аналогично на горното"), QStringLiteral("препратка вместо описание")},
        {QStringLiteral("по същия начин се изпълняват"), QStringLiteral("препратка вместо описание")},
        {QStringLiteral("останалите позиции се изпълняват"), QStringLiteral("препратка вместо описание")},
        {QStringLiteral("в интерес на краткостта"), QStringLiteral("съкращаване на съдържанието")},
        {QStringLiteral("виж по-горе|вж\\. по-горе"), QStringLiteral("препратка вместо описание")},
        {QStringLiteral("!{3,}"), QStringLiteral("необработен маркер")},
        {QStringLiteral("/\\s*попълнете|\\[попълнете|<попълнете"), QStringLiteral("необработен маркер")},
        {QStringLiteral("…{2,}|\\.{6,}(?!\\s*\\d)"), QStringLiteral("празно място за попълване")},
        {QStringLiteral("(?<![А-Яа-яA-Za-z])Възможно отстраняване"), QStringLiteral("колонтитул от чужд документ (OCR)")},
        {QStringLiteral("C:\\\\\\\\Users|C:/Users"), QStringLiteral("локален път към файл")},
        {QStringLiteral("задача с идентификационен номер"), QStringLiteral("генериран текст от чужд график")},
        {QStringLiteral("\\bXX+\\b|\\bхх+\\b"), QStringLiteral("незаменен шаблон")},
        {QStringLiteral("⟦[^⟧]*⟧"), QStringLiteral("незаменен маркер (⟦ПРОВЕРИ⟧/⟦НАДПИС⟧) – провери и махни")},
        {QStringLiteral("\\*\\*ИЗТОЧНИК"), QStringLiteral("ред ИЗТОЧНИК от базата в текста")},
        {QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)"), QStringLiteral("Markdown код на снимка в текста")},
        {QStringLiteral("^Таблица:\\s"), QStringLiteral("Markdown ред „Таблица:“ в текста")},
        {QStringLiteral("\\(стр\\.\\s*\\d+\\)|стр\\.\\s*\\d+\\s*от\\s*източника"),
         QStringLiteral("препратка към страница от чужд документ")},
        {QStringLiteral("Описанието е като на"), QStringLiteral("препратка вместо описание")},
        {QStringLiteral("липсващо количество в КСС"), QStringLiteral("текст за чужда КСС")},
        {QStringLiteral("Тук в оригинала има"),
         QStringLiteral("бележка от базата – махни или замени с фигура на НОВИЯ обект")},
        {QStringLiteral("^Фигура\\s+\\d+\\.\\s*(ФИГУРА\\b.*)?$"), QStringLiteral("надпис на фигура без описание")},
    };
    return table;
}

// Labels that a nearby standard or an open quotation excuses, and that are
// otherwise only for review.
const QSet<QString> &mekiEtiketi()
{
    static const QSet<QString> labels{QStringLiteral("общ израз вместо изброяване"),
                                      QStringLiteral("препратка вместо описание")};
    return labels;
}

} // namespace

void proveriZabraneni(Kontekst &k)
{
    // Matches a standard's designation, such as "EN 1", or a „ that no “ follows up to the end of
    // the text tested. As that text is only a window, a quotation that closes inside it does not
    // excuse the match.
    const QRegularExpression guard =
        izraz(QStringLiteral("БДС|EN\\s*\\d|IEC|ISO\\s*\\d|HD\\s*\\d|Част\\s+\\d|„[^“]*$"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        const qsizetype n = a.tekst.size();
        for (const ZabranenIzraz &entry : zabraneniIzrazi()) {
            const QRegularExpression re = izraz(entry.shablon, true, true);
            for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
                QString tezhest = QString::fromUtf16(kGreshka);
                if (mekiEtiketi().contains(entry.etiket)) {
                    // The window reaches 160 characters back and 40 forward, clamped to the
                    // paragraph: for a match at 100 to 110 in a text of 130 characters it runs
                    // from 0 to 130. It looks further back because a reference usually stands
                    // before the phrase.
                    const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 160);
                    const qsizetype to = std::min<qsizetype>(n, m.capturedEnd() + 40);
                    // Skips this match alone; later matches in the same paragraph are judged by
                    // their own windows.
                    if (guard.match(a.tekst.mid(from, to - from)).hasMatch())
                        continue;
                    tezhest = QString::fromUtf16(kVnimanie);
                }
                dobavi(k, QStringLiteral("Забранен израз"), tezhest, a.mesto,
                       QStringLiteral("%1: %2").arg(entry.etiket, izvadka(a.tekst, m, 40)));
            }
        }
    }
}

} // namespace tp::p5
