/*
 * Converts between an act's form and number and the texts that name it: document id, title and
 * file name. actDocId and parseActDocId share one pattern of id, and actFileName goes through the
 * parser so that each act id gets its file name in one spelling. Nothing here checks that the form
 * exists in the catalogue.
 */
#include "domains/akt/identity.h"

#include "domains/akt/forms.h"

#include <QRegularExpression>

namespace akt {

namespace {

const QRegularExpression &actIdPattern()
{
    static const QRegularExpression re(QStringLiteral("^akt/(\\d+[а-я]?)-(\\d+)$"));
    return re;
}

// Pads but never cuts: 5 gives "05" and 123 gives "123".
QString paddedNumber(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString actDocId(const QString &form, int number)
{
    return QStringLiteral("akt/%1-%2").arg(form, paddedNumber(number));
}

bool parseActDocId(const QString &id, QString *form, int *number)
{
    const auto m = actIdPattern().match(id);
    if (!m.hasMatch())
        return false;
    if (form)
        *form = m.captured(1);
    if (number) {
        bool ok = false;
        const int n = m.captured(2).toInt(&ok);
        *number = ok ? n : 0;
    }
    return true;
}

QString actTitle(const Form &form, int number)
{
    if (form.id == u"4")
        return QStringLiteral("Заповедна книга № %1").arg(number);
    return QStringLiteral("%1 обр. %2 № %3").arg(form.kindWord(), form.id, QString::number(number));
}

QString actFileName(const QString &id)
{
    QString form;
    int number = 0;
    if (parseActDocId(id, &form, &number)) {
        // The file name takes the Latin letter. It is built from the parsed number, so "akt/12-7"
        // and "akt/12-07" name the same file.
        form.replace(QChar(0x0430), u'a');
        return QStringLiteral("актове/obr-%1-%2.md").arg(form, paddedNumber(number));
    }
    QString flat = id;
    flat.replace(u'/', u'-');
    return QStringLiteral("актове/") + flat + QStringLiteral(".md");
}

bool validDate(const QString &text)
{
    // "7.3.2024" passes; "07.03.24" does not, as the year needs four digits.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1990 && year <= 2100;
}

} // namespace akt
