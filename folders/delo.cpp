/*
 * Sorts files into kinds by suffix and turns files, filters and numbers into the Bulgarian text of
 * the reports. A fixed table of kinds is expanded on first use into lookups that the kind
 * functions share and only read afterwards. Paths are brought to one Unicode form when an entry is
 * made, and fold reduces text further to a form meant for matching and not for display.
 */
#include "folders/delo.h"

#include "core/bgnum.h"
#include "folders/files.h"
#include "folders/resolve.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace delo {

namespace {

struct KindRow
{
    const char *id;
    const char *name; // UTF-8
    // Separated by spaces, in lower case and without dots; lookups lower the suffix first, so a
    // capital here would never match.
    const char *extensions;
};

// The kinds in their fixed order; "other" takes every extension not listed.
const KindRow kKindRows[] = {
    {"pdf", "PDF", "pdf"},
    {"word", "Word", "doc docx docm dot dotx rtf odt"},
    {"excel", "Excel", "xls xlsx xlsm xlt xltx csv tsv ods"},
    {"image", "снимка", "png jpg jpeg gif bmp webp tif tiff heic"},
    {"drawing", "чертеж (CAD)", "dwg dxf dgn rvt ifc skp"},
    {"mail", "поща", "msg eml pst"},
    {"archive", "архив", "zip rar 7z tar gz"},
    {"text", "текст", "txt md json xml log ini htm html"},
    {"project", "Zamrik / MS Project", "zm7 zmq zmgantt mpp mpt ksc act detail"},
    {"other", "друг", ""},
};

// Kept apart from the kinds because the two do not coincide: "odt" is of kind word but not
// readable, while "mpp" is a project file and is.
const char kReadable[] = "pdf docx docm doc dot rtf xlsx xlsm xls xlt csv tsv txt md json xml "
                         "log ini mpp mpt";

struct Tables
{
    QStringList ids;
    QHash<QString, QString> kindByExt;
    QHash<QString, QString> nameById;
    QSet<QString> readable;
};

const Tables &tables()
{
    // A static local is initialised once even when several pool threads arrive together, and being
    // const it needs no lock later.
    static const Tables t = [] {
        Tables r;
        for (const KindRow &row : kKindRows) {
            const QString id = QString::fromLatin1(row.id);
            r.ids.append(id);
            r.nameById.insert(id, QString::fromUtf8(row.name));
            // Skipping empty parts keeps the blank list of "other" from registering an empty
            // extension. An extension listed in two rows would go to the later one.
            const QStringList exts = QString::fromLatin1(row.extensions).split(
                QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &ext : exts)
                r.kindByExt.insert(ext, id);
        }
        const QStringList readableExts =
            QString::fromLatin1(kReadable).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        r.readable = QSet<QString>(readableExts.begin(), readableExts.end());
        return r;
    }();
    return t;
}

QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString nfc(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

// Code units from 0x80 up are left to Qt, which also counts the no-break space; the ASCII ones are
// settled by plain comparisons.
bool isFoldSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x80 && QChar::isSpace(c));
}

// Latin letters that look like Cyrillic ones. The small b, h, k, m and t
// fold like their capitals, so that a word typed in small letters finds the
// same word written in capitals ("kss" finds "KSS.xlsx").
char16_t foldLetter(char16_t c)
{
    // Each unit gives exactly one unit, which fold relies on for its buffer and map. Both sides of
    // a comparison have to be folded, since Latin "KSS" comes out as Cyrillic "ксс".
    switch (c) {
    case u'A': case u'a': return u'а';
    case u'B': case u'b': return u'в';
    case u'C': case u'c': return u'с';
    case u'E': case u'e': return u'е';
    case u'H': case u'h': return u'н';
    case u'K': case u'k': case 0x0138: return u'к';
    case u'M': case u'm': return u'м';
    case u'O': case u'o': return u'о';
    case u'P': case u'p': return u'р';
    case u'T': case u't': return u'т';
    case u'X': case u'x': return u'х';
    case u'Y': case u'y': return u'у';
    default:
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        // The small letters lie 32 places higher: А is U+0410 and а is U+0430. Capitals outside
        // this range, such as Ѝ, go to Qt below.
        if (c >= 0x0410 && c <= 0x042F) // Cyrillic capitals А … Я
            return char16_t(c + 32);
        return QChar::toLower(c);
    }
}

} // namespace

QStringList kinds()
{
    return tables().ids;
}

QString kindOf(const QString &suffix)
{
    return tables().kindByExt.value(suffix.toLower(), QStringLiteral("other"));
}

QString kindName(const QString &kind)
{
    return tables().nameById.value(kind, kind);
}

bool readable(const QString &suffix)
{
    return tables().readable.contains(suffix.toLower());
}

QString Filter::text() const
{
    QStringList parts;
    if (!kinds.isEmpty()) {
        QStringList names;
        for (const QString &k : kinds)
            names.append(kindName(k));
        parts.append(QStringLiteral("вид: %1").arg(names.join(QStringLiteral(", "))));
    }
    if (!words.isEmpty())
        parts.append(QStringLiteral("в името: %1").arg(quotedWords(words)));
    if (from.isValid() || to.isValid()) {
        // The space after the first date separates it from the second; with no end date it is left
        // hanging and trimmed() removes it.
        const QString f = from.isValid() ? QStringLiteral("от %1 ").arg(dmy(from)) : QString();
        const QString t = to.isValid() ? QStringLiteral("до %1").arg(dmy(to)) : QString();
        parts.append(QStringLiteral("променени %1%2").arg(f, t).trimmed());
    }
    return parts.join(QStringLiteral("; "));
}

Entry makeEntry(const QString &path, const QString &subfolder, const QFileInfo &info)
{
    // Only the display texts are normalised. absPath keeps the spelling found on disk, because a
    // file system may treat a composed and a decomposed й as different names.
    Entry e;
    e.path = nfc(path);
    e.absPath = info.absoluteFilePath();
    e.kind = kindOf(info.suffix());
    e.size = info.size();
    e.modified = info.fileTime(QFileDevice::FileModificationTime);
    e.subfolder = nfc(subfolder);
    return e;
}

QString fold(const QString &text, QList<int> *map)
{
    // Written straight into buffers of the input's length: the content
    // search folds every document it reads, so this loop is its hot path.
    QString out(text.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    // Indices are appended after whatever the map already holds, so the caller's earlier entries
    // stay untouched.
    const qsizetype base = map ? map->size() : 0;
    int *mapDst = nullptr;
    if (map) {
        map->resize(base + text.size());
        mapDst = map->data() + base;
    }
    qsizetype n = 0;
    // Starting as if after a space drops leading blanks. "  АБ  C" becomes "аб с" with map 2, 3,
    // 4, 6: a run keeps the index of its first blank, and a trailing run still leaves one space.
    bool afterSpace = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        if (isFoldSpace(c)) {
            if (afterSpace)
                continue;
            dst[n] = u' ';
            afterSpace = true;
        } else {
            dst[n] = foldLetter(c);
            afterSpace = false;
        }
        if (mapDst)
            mapDst[n] = int(i);
        ++n;
    }
    // Cuts off the uninitialised tail; n cannot exceed the input length, since each input unit
    // writes at most one.
    out.truncate(n);
    if (map)
        map->resize(base + n);
    return out;
}

QString quotedWords(const QStringList &words)
{
    QStringList quoted;
    for (const QString &w : words)
        quoted.append(QStringLiteral("„%1“").arg(w));
    return quoted.join(QLatin1Char(' '));
}

QString groupDigits(qint64 n)
{
    return bgnum::fixed(double(n), 0).replace(QLatin1Char(' '), QChar(0x00A0));
}

QString filesText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 файл") : QStringLiteral("%1 файла").arg(groupDigits(n));
}

QString bytesText(qint64 bytes)
{
    // The divisor is 1024³, so 1610612736 bytes read "1.50 GB".
    if (bytes >= 1073741824)
        return QStringLiteral("%1 GB").arg(QString::number(double(bytes) / 1073741824.0, 'f', 2));
    return folders::sizeText(bytes);
}

QString entryLine(const Entry &entry)
{
    // One arg call with all the values fills the places in a single pass, so a "%2" in a file name
    // is not taken for a placeholder.
    return QStringLiteral("%1 (%2, %3, %4)")
        .arg(entry.path, kindName(entry.kind), folders::sizeText(entry.size),
             dmy(entry.modified.date()));
}

} // namespace delo
