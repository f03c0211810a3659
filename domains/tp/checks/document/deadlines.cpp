/*
 * Collects the deadlines written as digits with words in parentheses, checking the words at once,
 * and then judges the calendar-day ones together. With a known execution deadline each is compared
 * with it; otherwise those that look like execution deadlines are compared with one another.
 * Whether a deadline is one for execution is guessed from the text before it, and that guess sets
 * the severity in the first case and the selection in the second.
 */
#include "domains/resources/schedulereadertext.h"
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

#include <QSet>

// Deadlines in the legal form «45 (четиридесет и пет) календарни дни»: the
// words must spell the digits, calendar days must equal the order's
// execution deadline, and without one the text must not name two.
namespace tp::p5 {

// One deadline in calendar days found in the text.
struct SrokOtTeksta
{
    int dni = 0;
    QString mesto;
    bool zaIzpalnenie = false; // the words before it make it the execution deadline
    QString citat;
};

void proveriSrokove(Kontekst &k)
{
    // In «45 (четиридесет и пет) календарни дни» the groups are 45, the words and the kind of
    // days. A deadline without words in parentheses is not seen by this check.
    const QRegularExpression re
        = izraz(QStringLiteral("(\\d{1,4})\\s*\\(([а-я ]+?)\\)\\s*(календарни|работни)\\s*дни"));
    QList<SrokOtTeksta> srokove;
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
            bool ok = false;
            int n = m.captured(1).toInt(&ok, 10);
            if (!ok)
                n = 0;
            const QString w = m.captured(2).trimmed();
            const QString pravilno = tp::g5::chisloDumi(n, QLatin1Char('m'));
            // Any of the three forms that chisloDumi gives is accepted, but the message offers
            // only the 'm' form as the correct one.
            if (w != pravilno && w != tp::g5::chisloDumi(n, QLatin1Char('z'))
                && w != tp::g5::chisloDumi(n, QLatin1Char('s')))
                dobavi(k, QStringLiteral("Срок словом"), QString::fromUtf16(kGreshka), a.mesto,
                    QStringLiteral("%1 ≠ „%2“ (правилно: „%3“)")
                        .arg(QString::number(n), w, pravilno));
            // Working days have only their words checked, since they cannot be compared with a
            // deadline in calendar days.
            if (m.captured(3) != QStringLiteral("календарни"))
                continue;
            const qsizetype s = m.capturedStart();
            // The 160 characters before the number serve as its introduction, cut at the start of
            // the paragraph.
            const qsizetype from = std::max<qsizetype>(0, s - 160);
            const QString vavedenie = a.tekst.mid(from, s - from).toLower();
            // "Срок за изпълнение на СМР:" qualifies. A mention of design or warranty in the same
            // stretch rules the deadline out, even if the other words are there.
            const bool zaIzpalnenie = vavedenie.contains(QStringLiteral("срок"))
                && (vavedenie.contains(QStringLiteral("изпълнение"))
                    || vavedenie.contains(QStringLiteral("смр")))
                && !vavedenie.contains(QStringLiteral("проектиране"))
                && !vavedenie.contains(QStringLiteral("гаранц"));
            srokove.append(SrokOtTeksta { n, a.mesto, zaIzpalnenie, izvadka(a.tekst, m, 50) });
        }
    }

    // A deadline of 0 is treated as none and leads to the comparison below.
    if (k.srok && *k.srok != 0) {
        const int d = *k.srok;
        for (const SrokOtTeksta &s : std::as_const(srokove)) {
            if (s.dni == d)
                continue;
            QString tekst = QStringLiteral("%1 дни ≠ срока за изпълнение %2")
                                .arg(QString::number(s.dni), QString::number(d));
            // With a deadline of 45, an execution deadline of 60 is an error; any other 60 days
            // may be a different term, so it gives a warning with a request to check.
            if (!s.zaIzpalnenie)
                tekst += QStringLiteral(" (провери дали е същият срок)");
            tekst += QStringLiteral(": ") + s.citat;
            dobavi(k, QStringLiteral("Срок"),
                QString::fromUtf16(s.zaIzpalnenie ? kGreshka : kVnimanie), s.mesto, tekst);
        }
        // Deviations from the known deadline are already reported one by one, so the texts are not
        // compared with each other as well.
        return;
    }
    // A set, so the same number of days repeated across the text counts once and only real
    // differences remain.
    QSet<QString> razlichni;
    for (const SrokOtTeksta &s : std::as_const(srokove)) {
        if (s.zaIzpalnenie)
            razlichni.insert(QString::number(s.dni));
    }
    if (razlichni.size() < 2)
        return;
    QStringList stoinosti(razlichni.cbegin(), razlichni.cend());
    // The set has no fixed order; sorting keeps the message the same from run to run.
    std::sort(stoinosti.begin(), stoinosti.end()); // as strings: "120" before "90"
    dobavi(k, QStringLiteral("Срок"), QString::fromUtf16(kGreshka), QStringLiteral("текст"),
        QStringLiteral("различни срокове за изпълнение: ") + stoinosti.join(QStringLiteral(", ")));
}

} // namespace tp::p5
