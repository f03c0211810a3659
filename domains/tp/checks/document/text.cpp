#include "domains/tp/checks/document/text.h"

#include "core/safepath.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/checks/document/docxtext.h"
#include "domains/tp/checks/document/p5.h"

#include <algorithm>
#include <cmath>

#include <QCache>
#include <QDir>
#include <QFile>

namespace tp::p5 {

QRegularExpression izraz(const QString &pattern, bool ci, bool multiline)
{
    // Checks compile the same patterns once per paragraph and some from data
    // (a name, a word): each distinct pattern compiles once while it is in
    // use, and the cache stays bounded however many data patterns a run makes.
    thread_local QCache<QString, QRegularExpression> cache(kIzraziVKesha);
    const QString key = QString::number((multiline ? 2 : 0) + (ci ? 1 : 0)) + QLatin1Char('|') + pattern;
    if (const QRegularExpression *hit = cache.object(key))
        return *hit;
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ci)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (multiline)
        options |= QRegularExpression::MultilineOption;
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        qCWarning(lcTp, "proverkav5: невалиден израз %s: %s", pattern.toLocal8Bit().constData(),
                  re.errorString().toLocal8Bit().constData());
    cache.insert(key, new QRegularExpression(re));
    return re;
}

QList<QRegularExpressionMatch> vsichkiSavpadenia(const QRegularExpression &re, const QString &text)
{
    QList<QRegularExpressionMatch> out;
    if (!re.isValid())
        return out;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext())
        out.append(it.next());
    return out;
}

bool imaSavpadenie(const QString &pattern, const QString &text, bool ci)
{
    const QRegularExpression re = izraz(pattern, ci);
    return re.isValid() && re.match(text).hasMatch();
}

bool istinno(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0; // NaN is true
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return true;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

QJsonArray zadachi(const QJsonObject &grafik)
{
    const QJsonValue v = grafik.value(QLatin1String("zadachi"));
    return v.isArray() ? v.toArray() : QJsonArray();
}

QList<int> abzaciNaTyaloto(const DocxTekst &docx)
{
    QList<int> out;
    for (int i = 0; i < docx.abzaci.size(); ++i) {
        const Abzac &a = docx.abzaci.at(i);
        if (a.chast == QLatin1String("word/document.xml") && !a.tocStil)
            out.append(i);
    }
    return out;
}

QString chetiTekst(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList redove(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QStringList chetiSpisak(const QString &path)
{
    QStringList entries;
    if (path.isEmpty())
        return entries;
    for (const QString &line : redove(chetiTekst(path))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        entries.append(trimmed);
    }
    return entries;
}

QString poredno(const QString &number, const QString &ending)
{
    bool ok = false;
    int n = number.toInt(&ok, 10);
    if (!ok)
        n = 0;
    const bool article = ending.endsWith(u'я') || ending.endsWith(QStringLiteral("ят"));
    const int d = std::abs(n % 10);
    const int h = std::abs(n % 100);
    QString e;
    if ((h < 11 || h > 14) && d >= 1 && d <= 4) {
        static const char16_t *const endings[] = {u"ви", u"ри", u"ти", u"ти"};
        e = QString::fromUtf16(endings[d - 1]);
        if (article)
            e += u'я';
    } else if (n != 0 && h == 0) {
        e = article ? QStringLiteral("ния") : QStringLiteral("ен");
    } else {
        e = article ? QStringLiteral("ия") : QStringLiteral("и");
    }
    if (ending == e || ending == e + u'т')
        return QString();
    return QStringLiteral("%1-%2").arg(n).arg(e);
}

double pyRound2(double x)
{
    const double y = x * 100;
    const double a = std::floor(y);
    const double d = (y - a) - 0.5;
    // The rounding error of y against the exact product x × 100.
    const double e = -std::fma(x, 100.0, -y);
    if (d > e)
        return (a + 1) / 100;
    if (d < e)
        return a / 100;
    return (std::fmod(a, 2.0) == 0 ? a : a + 1) / 100;
}

QString izvadka(const QString &text, const QRegularExpressionMatch &match, int width)
{
    const qsizetype a = match.capturedStart() - width;
    const qsizetype b = match.capturedEnd() + width;
    const qsizetype from = std::max<qsizetype>(0, a);
    const qsizetype to = std::min<qsizetype>(text.size(), b);
    QString excerpt = text.mid(from, to - from).trimmed();
    if (a > 0)
        excerpt.prepend(QChar(0x2026));
    if (b < text.size())
        excerpt.append(QChar(0x2026));
    return excerpt;
}

bool otricanie(const QString &text, int pos)
{
    const qsizetype len = text.size();
    const QStringView before = QStringView(text).left(std::clamp<qsizetype>(pos, 0, len));
    qsizetype start = std::max<qsizetype>({before.lastIndexOf(u';'), before.lastIndexOf(u'\n'),
                                           qsizetype(pos) - 70, 0});
    const qsizetype end = (pos < 0 || pos > len) ? len : pos;
    if (start >= end)
        return false;
    const QString window = text.mid(start, end - start);
    qsizetype cut = 0;
    for (const QRegularExpressionMatch &m :
         vsichkiSavpadenia(izraz(QStringLiteral("\\.\\s+[А-ЯA-Z]")), window))
        cut = m.capturedStart() + 1;
    return izraz(QStringLiteral("(?<![\\wа-я])(?:не(?!\\s+по-)|без|няма|вместо|нито)(?![\\wа-я])"))
        .match(window.mid(cut).toLower())
        .hasMatch();
}

bool savpadaTsyalo(const QString &pattern, const QString &text)
{
    return izraz(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z")).match(text).hasMatch();
}

QString ekranirai(const QString &text)
{
    static const QString special = QStringLiteral("()[]{}?*+-|^$\\.&~# \t\n\r\v\f");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString gavkavIzraz(const QString &text)
{
    QString e = ekranirai(text);
    e.replace(izraz(QStringLiteral("\\\\\\.(?:\\\\ )+")), QStringLiteral("\\.\\s*"));
    e.replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
    return e;
}

QList<QRegularExpressionMatch> namiIme(const QString &name, const QString &text)
{
    const QString t = name.trimmed();
    const QString first = t.left(1);
    const QString rest = t.mid(1);
    QString head = ekranirai(first);
    if (!first.isEmpty() && first.at(0).isLetter()
        && (t.contains(u' ') || t.contains(u'.')))
        head = QStringLiteral("[%1%2]").arg(ekranirai(first.toUpper()), ekranirai(first.toLower()));
    const QString pattern = QStringLiteral("(?<![\\wА-Яа-я])(?:%1%2|%3)(?![\\wА-Яа-я])")
                                .arg(head, gavkavIzraz(rest), gavkavIzraz(t.toUpper()));
    return vsichkiSavpadenia(izraz(pattern), text);
}

QString pyTekst(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("–");
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return v.toString();
}

QString kratko(const QString &text, int n)
{
    QString s = text;
    s.replace(izraz(QStringLiteral("\\s+")), QStringLiteral(" "));
    s = s.trimmed();
    if (s.size() > n)
        return s.left(std::max(0, n - 1)) + QChar(0x2026);
    return s;
}

QStringList faylove(const QString &folder, const QString &pattern)
{
    QStringList out;
    if (folder.isEmpty()) // QDir would list the working folder
        return out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
        // A link that leads out of the folder is not followed.
        const QString path = dir.filePath(name);
        if (!safepath::checked(folder, path).isEmpty())
            out.append(path);
    }
    return out;
}

} // namespace tp::p5
