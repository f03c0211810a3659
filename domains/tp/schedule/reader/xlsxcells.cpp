// The readings of one workbook cell used by the workbook schedule source.
#include "domains/tp/schedule/reader/xlsxread.h"

#include "core/bgnum.h"
#include "domains/tp/schedule/reader/xmlread.h"

#include <QRegularExpression>

#include <cmath>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace xkl {

const QRegularExpression &intervaliRe()
{
    static const QRegularExpression re(QStringLiteral("[ \\t\\x{00a0}]+"));
    return re;
}

QString realnoTekst(double x)
{
    if (std::isfinite(x) && std::fabs(x - std::round(x)) <= 1e-12 && std::fabs(x) < 1e16)
        return QString::number(std::round(x), 'f', 0) + QStringLiteral(".0");
    const QString s17 = QString::asprintf("%.17g", x);
    return QString::asprintf(s17.contains(QLatin1Char('e')) ? "%.16g" : "%.15g", x);
}

QString realnoPokaz(double x)
{
    // Adding 0 turns a rounded -0 into 0.
    if (std::isfinite(x) && std::fabs(x - std::round(x)) <= 1e-9)
        return QString::number(std::round(x) + 0.0, 'f', 0);
    if (!std::isfinite(x))
        return bgnum::noValue();
    QString s = QString::number(x, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace xkl

QString tekstKletka(const XlsxKletka &kletka)
{
    switch (kletka.vid) {
    case VidKletka::Prazna:
        return QStringLiteral("None");
    case VidKletka::Tekst:
        return kletka.tekst;
    case VidKletka::Cialo:
        return QString::number(celo64(kletka.chislo));
    case VidKletka::Realno:
        return xkl::realnoTekst(kletka.chislo);
    case VidKletka::Logichesko:
        return kletka.chislo != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case VidKletka::DataChas:
        return kletka.data_chas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

QString pokazKletka(const XlsxKletka &kletka)
{
    switch (kletka.vid) {
    case VidKletka::Prazna:
        return {};
    case VidKletka::Realno:
        return xkl::realnoPokaz(kletka.chislo);
    case VidKletka::Logichesko:
        return kletka.chislo != 0 ? QStringLiteral("да") : QString();
    case VidKletka::DataChas:
        return kletka.data_chas.date().toString(QStringLiteral("dd.MM.yyyy"));
    case VidKletka::Tekst:
    case VidKletka::Cialo:
        break;
    }
    return tekstKletka(kletka).replace(xkl::intervaliRe(), QStringLiteral(" ")).trimmed();
}

std::optional<double> chisloKletka(const XlsxKletka &kletka)
{
    switch (kletka.vid) {
    case VidKletka::Cialo:
    case VidKletka::Realno:
        return kletka.chislo;
    case VidKletka::Tekst:
        return chisloOtTekst(tekstKletka(kletka));
    // A date-time in a number column is no number (its year would read as
    // one).
    case VidKletka::DataChas:
    case VidKletka::Prazna:
    case VidKletka::Logichesko:
        break;
    }
    return std::nullopt;
}

} // namespace tp::g5
