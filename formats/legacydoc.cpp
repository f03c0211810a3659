/*
 * Extracts the main text of a binary Word document from its compound file. readDoc() checks the
 * header of the WordDocument stream, picks the table stream and has the raw characters gathered,
 * through the piece table or else from one plain range. The raw text is cut to the length the
 * header gives, then stripped of field codes and control marks, then tidied line by line. Files
 * that do not open as a compound file are read as RTF or answered with advice on how to convert
 * them.
 */
#include "formats/lebytes.h"
#include "formats/legacyformats.h"
#include "formats/legacytext.h"

#include <QFile>

namespace {

DocContent docFailure(const QString &error)
{
    DocContent c;
    c.error = error;
    return c;
}

// The pieces of the piece table at `at` of the table stream.
QString pieceText(const QByteArray &word, const QByteArray &table, qint64 at, quint32 ccpText)
{
    QString raw;
    // A length of lcb bytes follows the kind byte, then n + 1 character positions of 4 bytes and n
    // descriptors of 8. So lcb is 12 * n + 4: 28 bytes hold 2 pieces. A table without room for one
    // piece, or running past the stream, gives no text.
    const qint64 lcb = lebytes::u32(table, at + 1);
    const qint64 plc = at + 5;
    if (plc + lcb > table.size() || lcb - 4 < 12)
        return raw;
    const qint64 n = (lcb - 4) / 12;
    // Stops once ccpText characters are gathered. The last piece may overshoot, which readDoc()
    // cuts off.
    for (qint64 i = 0; i < n && quint32(raw.size()) < ccpText; ++i) {
        if (plc + 4 * (i + 2) > table.size())
            continue;
        const quint32 start = lebytes::u32(table, plc + 4 * i);
        const quint32 end = lebytes::u32(table, plc + 4 * (i + 1));
        if (end <= start)
            continue;
        // Counted in characters, not bytes; the bytes per character depend on the flag in fc.
        const qint64 length = qint64(end) - start;
        // The descriptors start after the n + 1 positions, with fc 2 bytes into each: for n = 2
        // and i = 1 that is plc + 12 + 8 + 2.
        const quint32 fc = lebytes::u32(table, plc + 4 * (n + 1) + 8 * i + 2);
        // This bit marks text of one byte per character, whose offset is stored doubled:
        // 0x40000800 means byte 0x400.
        if (fc & 0x40000000) {
            const qint64 offset = (fc >> 1) & 0x1FFFFFFF;
            raw += LegacyFormats::decodeCp1252(word.mid(offset, length));
        } else if (qint64(fc) + 2 <= word.size()) {
            // A piece that runs past the stream is cut to the whole 16-bit units that are there.
            const qint64 units = qMin(length, (word.size() - qint64(fc)) / 2);
            QByteArray bytes = word.mid(fc, units * 2);
            raw += QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), units);
        }
    }
    return raw;
}

// The raw text through the Clx, or from fcMin to fcMac when no piece table is reached.
QString rawText(const QByteArray &word, const QByteArray &table)
{
    const quint32 ccpText = lebytes::u32(word, 76);
    const qint64 fcClx = lebytes::u32(word, 418);
    const qint64 lcbClx = lebytes::u32(word, 422);
    // The sums are 64-bit, so large header values cannot wrap round and pass the check.
    if (!table.isEmpty() && lcbClx != 0 && fcClx + lcbClx <= table.size()) {
        for (qint64 at = fcClx; at < fcClx + lcbClx;) {
            const quint8 kind = lebytes::u8(table, at);
            if (kind == 2)
                return pieceText(word, table, at, ccpText);
            if (kind != 1)
                break;
            // Kind 1 is skipped by its kind byte, 2 length bytes and content: a length of 10 moves
            // on by 13. Each step is at least 3 bytes, so the loop ends.
            at += at + 3 <= table.size() ? 3 + lebytes::u16(table, at + 1) : 3;
        }
    }
    // Reached only without a piece table; an empty result of pieceText() is returned as it is. The
    // range is taken as one byte per character.
    const quint32 fcMin = lebytes::u32(word, 24);
    const quint32 fcMac = lebytes::u32(word, 28);
    if (word.size() >= 32 && fcMac > fcMin)
        return LegacyFormats::decodeCp1252(word.mid(fcMin, qint64(fcMac) - fcMin));
    return {};
}

// Field codes are dropped and their shown results kept; cell and row marks
// become tabs and line feeds.
QString convert(const QString &raw)
{
    QString out;
    // 0x13 opens a field, 0x14 starts its result, 0x15 closes it. Text passes only when no open
    // field is still in its code, so a field nested in another's code vanishes whole. Separators
    // and ends without an open field are ignored.
    QList<bool> fields; // per open field: in its result
    char16_t previous = 0;
    for (const QChar ch : raw) {
        const char16_t u = ch.unicode();
        if (u == 0x13) {
            fields.append(false);
        } else if (u == 0x14 || u == 0x15) {
            if (!fields.isEmpty() && u == 0x14)
                fields.last() = true;
            else if (!fields.isEmpty())
                fields.removeLast();
        } else if (!fields.contains(false)) {
            // A mark right after another ends the row: "a", 07, "b", 07, 07 becomes a, tab, b,
            // tab, line feed.
            if (u == 0x07)
                out += previous == 0x07 ? u'\n' : u'\t';
            else if (u == 0x09)
                out += u'\t';
            else if (u == 0x0B || u == 0x0C || u == 0x0D)
                out += u'\n';
            else if (u == 0x1E)
                out += u'-';
            else if (u == 0xA0)
                out += u' ';
            else if (u >= 0x20)
                out += ch;
        }
        previous = u;
    }
    return out;
}

QString shapeLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    for (QString line : lines) {
        line = legacyTableLine(line);
        // Runs of blank lines shrink to one; the final trim removes those at either end.
        if (line.isEmpty() && !kept.isEmpty() && kept.last().isEmpty())
            continue;
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

} // namespace

bool LegacyFormats::openCompound(const QString &path, CompoundFile &file, QString *error)
{
    CfbFile::Options options;
    // 200 * 1024 * 1024 bytes; the message below repeats the figure, so change both together.
    options.maxBytes = 209715200;
    options.tooLarge = QStringLiteral("Файлът е твърде голям (над 200 MB).");
    options.notOle2 = QStringLiteral("Файлът не е във формат OLE2 (стар Office формат).");
    options.legacyNames = true;
    file = CfbFile(options);
    return file.open(path, error);
}

// Searches the whole directory and returns the first match, ignoring case. No match gives empty
// bytes, which readDoc() handles through its size checks and rawText() through its fallback.
QByteArray LegacyFormats::compoundStream(const CompoundFile &file, const QString &name)
{
    const QList<CfbFile::Entry> &dir = file.directory();
    for (int i = 0; i < dir.size(); ++i) {
        if (dir.at(i).type == 2 && dir.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return file.entryStream(i);
    }
    return {};
}

// An empty result means that nothing was recognised, and readDoc() then reports the error from
// opening.
QString LegacyFormats::otherFormatAdvice(const QByteArray &head)
{
    const QString oldWord = QStringLiteral(
        "Документът е от %1 — този стар формат не се поддържа. Отворете го в Word и го запишете отново като .docx.");
    const QString oldExcel = QStringLiteral(
        "Книгата е от %1 — този стар формат не се поддържа. Отворете я в Excel и я запишете отново като .xlsx.");
    if (head.size() >= 4) {
        // Word for Windows 1.x and 2.0 begin with their own identifier.
        const quint16 ident = lebytes::u16(head, 0);
        if (ident == 0xA59B)
            return oldWord.arg(QStringLiteral("Word 1.x за Windows"));
        if (ident == 0xA5DB)
            return oldWord.arg(QStringLiteral("Word 2.0 за Windows"));
        // Excel 2, 3 and 4 write their BIFF records bare, a BOF first.
        const quint16 length = lebytes::u16(head, 2);
        // The record length must be plausible too, as two bytes alone could match by chance: 09 02
        // 06 00 is ident 0x0209 with length 6, so Excel 3.
        if (length >= 4 && length <= 16) {
            if (ident == 0x0009)
                return oldExcel.arg(QStringLiteral("Excel 2"));
            if (ident == 0x0209)
                return oldExcel.arg(QStringLiteral("Excel 3"));
            if (ident == 0x0409)
                return oldExcel.arg(QStringLiteral("Excel 4"));
        }
    }
    // Word and Excel 2003 save their XML under the old suffixes too.
    QByteArray text = head;
    // The byte order mark would hide the XML declaration from the test below.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.trimmed().startsWith("<?xml")) {
        if (text.contains("Word.Document") || text.contains("w:wordDocument"))
            return QStringLiteral("Документът е във формат Word 2003 XML, записан като .doc — този формат не се "
                                  "поддържа. Отворете го в Word и го запишете отново като .docx.");
        if (text.contains("Excel.Sheet") || text.contains("urn:schemas-microsoft-com:office:spreadsheet"))
            return QStringLiteral("Книгата е във формат Excel 2003 XML, записан като .xls — този формат не се "
                                  "поддържа. Отворете я в Excel и я запишете отново като .xlsx.");
    }
    return {};
}

DocContent LegacyFormats::readDoc(const QString &path)
{
    CompoundFile cfb;
    QString error;
    if (!openCompound(path, cfb, &error)) {
        // A file that cannot be read leaves head empty, so no advice is found and the error from
        // opening stands.
        QFile f(path);
        const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
        if (head.startsWith("{\\rtf"))
            return readRtf(path);
        const QString advice = otherFormatAdvice(head);
        return docFailure(advice.isEmpty() ? error : advice);
    }
    const QByteArray word = compoundStream(cfb, QStringLiteral("WordDocument"));
    const QString word95 = QStringLiteral(
        "Документът е от Word 6/95 — този стар формат не се поддържа. Запишете го като .docx.");
    // Word 6 and Word 95 mark their files with a version of 101 to 104 and an
    // identifier of their own (0xA5DC, or 0xA697 to 0xA699 in some languages'
    // editions): any identifier but Word 97's.
    const quint16 nFib = word.size() >= 4 ? lebytes::u16(word, 2) : 0;
    // Comes before the size check, so that a short stream of an old version still gets the message
    // about its version.
    if (word.size() >= 4 && lebytes::u16(word, 0) != 0xA5EC && nFib >= 101 && nFib <= 104)
        return docFailure(word95);
    // 426 is the end of the last header field used, the 4 bytes at 422 in rawText().
    if (word.size() < 426)
        return docFailure(QStringLiteral("Файлът не съдържа Word документ."));
    const quint16 flags = lebytes::u16(word, 10);
    if (lebytes::u16(word, 0) != 0xA5EC)
        return docFailure(QStringLiteral("Непознат формат на Word документ."));
    if (nFib <= 100)
        return docFailure(word95);
    if (flags & 0x0100)
        return docFailure(QStringLiteral("Документът е защитен с парола."));
    // The flag tells which of the two table streams belongs to this text. If it is absent,
    // rawText() falls back to the plain range.
    const QByteArray table =
        compoundStream(cfb, (flags & 0x0200) ? QStringLiteral("1Table") : QStringLiteral("0Table"));
    QString raw = rawText(word, table);
    const quint32 ccpText = lebytes::u32(word, 76);
    // Cut before convert(), because ccpText counts raw characters, field codes and marks included.
    if (ccpText != 0 && quint32(raw.size()) > ccpText)
        raw.truncate(qsizetype(ccpText));
    DocContent c;
    // A document without text still counts as read; the note says why nothing is shown.
    c.ok = true;
    c.kind = QStringLiteral("text");
    c.format = QStringLiteral("doc");
    c.text = shapeLines(convert(raw));
    // Text boxes are a story of their own after the main text (ccpTxbx), not
    // read here; a document that has only them is told apart from an empty
    // one (an empty story is two paragraph marks).
    if (c.text.isEmpty() && lebytes::u32(word, 100) > 2)
        c.note = QStringLiteral("Основният текст на документа е празен — текстът му е в текстови полета, "
                                "които не се четат от .doc. Запишете го като .docx, за да се прочетат.");
    else if (c.text.isEmpty())
        c.note = QStringLiteral("Документът не съдържа текст.");
    return c;
}
