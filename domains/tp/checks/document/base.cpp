#include "core/bgnum.h"
#include "domains/tp/assembly/baseimagehash.h"
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

// The proposal against the base proposal it was adapted from: it keeps the
// base's volume, and every picture of the base comes back (found by a
// difference hash, so that a picture need not be byte-identical).
namespace tp::p5 {

namespace {

constexpr int kRazlichniBitove = 7; // hashes this many bits apart are different pictures
constexpr int kPokazaniLipsvashti = 25;
// Pictures above this many pixels are not decoded (about 256 MB as 32-bit);
// the decoder's own allocation limit stands behind it.
constexpr qint64 kMaxPikseli = 64LL * 1024 * 1024;

// The picture of the reader, decoded only when its header gives a size
// within the pixel limit; null otherwise.
QImage razcheti(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPikseli)
        return {};
    return reader.read();
}

QImage otBajtove(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return razcheti(reader);
}

QImage otFail(const QString &path)
{
    QImageReader reader(path);
    return razcheti(reader);
}

// The counted length of one line of a base chapter: markup, comments,
// pictures, table rules, placeholders and fenced blocks do not count.
qsizetype znaciNaRed(const QString &line)
{
    QString s = line.trimmed();
    if (s.isEmpty())
        return 0;
    for (const char *nachalo : { "<!--", "![", "|---", "{{", ":::" }) {
        if (s.startsWith(QLatin1String(nachalo)))
            return 0;
    }
    s.remove(izraz(QStringLiteral("⟦[^⟧]*⟧\\s*|\\*\\*|^#+\\s*|^- ")));
    return s.size();
}

qint64 znaciNaOsnovata(const Vhod &vhod)
{
    if (vhod.osnovaZnaci)
        return *vhod.osnovaZnaci;
    qint64 n = 0;
    for (const QString &fail : faylove(vhod.osnova, QStringLiteral("g*.md"))) {
        for (const QString &line : redove(chetiTekst(fail)))
            n += znaciNaRed(line);
    }
    return n;
}

void obemNaOsnovata(Kontekst &k, const Vhod &vhod, const Struktura &s)
{
    const qint64 osnova = znaciNaOsnovata(vhod);
    qint64 predlozhenie = 0;
    for (const int i : s.tyalo)
        predlozhenie += k.docx.abzaci.at(i).tekst.size();
    if (osnova == 0 || !(vhod.osnovaMin * double(osnova) > double(predlozhenie)))
        return;
    // The share rounded to the nearest whole number, a half to the even one.
    const double dyal = std::nearbyint(double(predlozhenie) * 100.0 / double(osnova));
    dobavi(k, QStringLiteral("Обем спрямо основата"), QString::fromUtf16(kGreshka),
        QStringLiteral("документ"),
        QStringLiteral("%1 зн. срещу %2 в основата (%3 %) – основата се адаптира, не се съкращава "
                       "(01, правило 6); ако обектът наистина е по-малък – --osnova-min и запис в "
                       "отчета")
            .arg(hilyadi(predlozhenie), hilyadi(osnova), QString::number(dyal, 'f', 0)));
}

void snimkiNaOsnovata(Kontekst &k, const Vhod &vhod)
{
    QStringList osnova = vhod.osnovaSnimki
        ? *vhod.osnovaSnimki
        : faylove(vhod.osnova.isEmpty() ? QString() : vhod.osnova + QStringLiteral("/snimki"),
            QStringLiteral("s*.*"));
    std::sort(osnova.begin(), osnova.end());
    if (osnova.isEmpty())
        return;

    QStringList imena = k.docx.media.keys();
    std::sort(imena.begin(), imena.end());
    QList<quint64> heshove;
    for (const QString &ime : std::as_const(imena)) {
        const QImage image = otBajtove(k.docx.media.value(ime));
        if (!image.isNull())
            heshove.append(heshSnimka(image));
    }

    QStringList lipsvat;
    for (const QString &path : std::as_const(osnova)) {
        const QFileInfo info(path);
        QString ime = info.completeBaseName();
        if (ime.isEmpty())
            ime = info.fileName();
        if (vhod.bezSnimki.contains(ime))
            continue;
        const QImage image = otFail(path);
        if (image.isNull())
            continue;
        const quint64 h = heshSnimka(image);
        const bool ima = std::any_of(heshove.cbegin(), heshove.cend(),
            [h](quint64 p) { return std::popcount(h ^ p) < kRazlichniBitove; });
        if (!ima)
            lipsvat.append(ime);
    }
    if (lipsvat.isEmpty())
        return;
    QString tekst = QStringLiteral("%1 от %2 снимки на основата липсват: ")
                        .arg(lipsvat.size())
                        .arg(osnova.size())
        + lipsvat.mid(0, kPokazaniLipsvashti).join(QStringLiteral(", "));
    if (lipsvat.size() > kPokazaniLipsvashti)
        tekst += QStringLiteral(" …");
    tekst += QStringLiteral(" – вмъкнете ги на мястото на стъпката или ги изброете в --bez-snimki (с "
                            "причина в отчета за пълнота)");
    dobavi(k, QStringLiteral("Снимки от основата"), QString::fromUtf16(kGreshka),
        QStringLiteral("документ"), tekst);
}

} // namespace

quint64 heshSnimka(const QImage &image)
{
    return dHash(image);
}

QString hilyadi(qint64 n)
{
    return bgnum::fixed(double(n), 0);
}

void proveriOsnova(Kontekst &k, const Struktura &s)
{
    if (!k.vhod)
        return;
    const Vhod &vhod = *k.vhod;
    const bool papka = !vhod.osnova.isEmpty() && QFileInfo(vhod.osnova).isDir();
    if (!papka && !vhod.osnovaZnaci && !vhod.osnovaSnimki)
        return;
    obemNaOsnovata(k, vhod, s);
    snimkiNaOsnovata(k, vhod);
}

} // namespace tp::p5
