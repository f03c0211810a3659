/*
 * Checks the metadata stored in the document for traces of another order, another bidder or the
 * generating tool. One pass over the properties applies three independent tests to the examined
 * ones, so a single value can give several findings. The application name is only remembered
 * during the pass and judged after it.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

namespace tp::p5 {

void proveriSvoistva(Kontekst &k)
{
    static const QStringList examined{QStringLiteral("title"),       QStringLiteral("subject"),
                                      QStringLiteral("creator"),     QStringLiteral("keywords"),
                                      QStringLiteral("description"), QStringLiteral("lastModifiedBy"),
                                      QStringLiteral("Company"),     QStringLiteral("Manager")};
    static const QStringList titles{QStringLiteral("title"), QStringLiteral("subject"), QStringLiteral("Company")};
    // The inline flag makes the match ignore case. Two alternatives accept any ending on the same
    // line, so „концепция за изпълнение на ремонта“ still counts as a generic title.
    const QString generic = QStringLiteral(
        "(?i)\\s*(техническо предложение|работна програма|предложение за изпълнение[^\\n]*|"
        "концепция за изпълнение[^\\n]*|техническа оферта)\\s*");
    const QString vid = QStringLiteral("Свойства на файла");

    QString application;
    for (const auto &[name, value] : std::as_const(k.docx.svoistva)) {
        // Has to stand before the filter below, because Application is not among the examined
        // names and would be skipped.
        if (name == QLatin1String("Application"))
            application = value;
        if (!examined.contains(name))
            continue;
        const QString kade = QStringLiteral("свойства на файла (%1)").arg(name);
        for (const QString &foreign : std::as_const(k.chuzhdi)) {
            if (!namiIme(foreign, value).isEmpty())
                dobavi(k, QStringLiteral("Чуждо име"), QString::fromUtf16(kGreshka), kade, value.left(120));
        }
        const bool isGeneric = savpadaTsyalo(generic, value);
        // The search for own names is case-sensitive, so the value is lowered here and the entries
        // of svoiMalki must be in lower case to be found.
        const QString lower = value.toLower();
        const bool isOwn = std::any_of(k.svoiMalki.cbegin(), k.svoiMalki.cend(),
                                       [&lower](const QString &o) { return lower.contains(o); });
        if (titles.contains(name) && !value.isEmpty() && !isOwn && !isGeneric)
            dobavi(k, vid, QString::fromUtf16(kVnimanie), kade,
                   QStringLiteral("„%1“ – провери дали е на ТАЗИ поръчка/участник").arg(value.left(100)));
        if (value.contains(QLatin1String("python-docx")))
            dobavi(k, vid, QString::fromUtf16(kGreshka), kade,
                   QStringLiteral("„%1“ – служебен текст").arg(value.left(80)));
    }
    if (application.contains(QLatin1String("Macintosh")))
        dobavi(k, vid, QString::fromUtf16(kVnimanie), QStringLiteral("свойства на файла (Application)"), application);
}

} // namespace tp::p5
