// Packs the parts of the built-in Word template into a .docx at build time:
//   zmo-shablon-pack OUT DIR PART…
// The parts go in the order given, deflated, every entry with the same fixed
// time, so that the same parts always give the same bytes.
#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <private/qzipwriter_p.h>

#include <cstdio>

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: the first date a ZIP can hold.
constexpr quint16 kDosTime = 0;
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

quint16 get16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// QZipWriter stamps every entry with the current time; set the fixed time in
// the local headers and in the central directory.
bool fixTimes(QByteArray &zip)
{
    if (zip.size() < 22 || get32(zip, zip.size() - 22) != 0x06054b50)
        return false;
    const qsizetype end = zip.size() - 22;
    const int count = get16(zip, end + 10);
    qsizetype dir = get32(zip, end + 16);
    for (int i = 0; i < count; ++i) {
        if (dir + 46 > end || get32(zip, dir) != 0x02014b50)
            return false;
        put16(zip, dir + 12, kDosTime);
        put16(zip, dir + 14, kDosDate);
        const qsizetype local = get32(zip, dir + 42);
        if (local + 30 > end || get32(zip, local) != 0x04034b50)
            return false;
        put16(zip, local + 10, kDosTime);
        put16(zip, local + 12, kDosDate);
        dir += 46 + get16(zip, dir + 28) + get16(zip, dir + 30) + get16(zip, dir + 32);
    }
    return true;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "zmo-shablon-pack: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return fail(QStringLiteral("usage: zmo-shablon-pack OUT DIR PART…"));
    QByteArray zip;
    {
        QBuffer buffer(&zip);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter writer(&buffer);
        writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
        for (qsizetype i = 3; i < args.size(); ++i) {
            QFile part(args.at(2) + QLatin1Char('/') + args.at(i));
            if (!part.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1").arg(part.fileName()));
            writer.addFile(args.at(i), part.readAll());
        }
        writer.close();
    }
    if (!fixTimes(zip))
        return fail(QStringLiteral("the archive written is not a plain ZIP"));
    QSaveFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(1)));
    return 0;
}
