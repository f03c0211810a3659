#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Word packages for tests: WordprocessingML written as strings and zipped
// with Qt's own ZIP writer, an outside writer for the readers under test.
namespace docxpaket {

// A paragraph of one run, with a style id when given.
[[nodiscard]] QString p(const QString &text, const QString &style = {});
// A paragraph of the given runs (or other inline XML).
[[nodiscard]] QString pRuns(const QString &runs, const QString &style = {});
// A run of text, coloured (w:color w:val) when given.
[[nodiscard]] QString r(const QString &text, const QString &color = {});
// A table of one row whose cells hold the given block XML.
[[nodiscard]] QString tablica(const QStringList &cells);
// A block content control around the given block XML.
[[nodiscard]] QString pole(const QString &blocks);
// A paragraph anchoring a text box: the boxes' paragraphs under mc:Choice,
// and `fallback` (when given) under mc:Fallback as older readers see it.
[[nodiscard]] QString kutia(const QString &blocks, const QString &fallback = {});
// A run holding a DrawingML picture of relationship `rId`, with the alt
// text's descr and title when given.
[[nodiscard]] QString risunka(const QString &rId, const QString &descr = {}, const QString &title = {});
// A run holding a VML picture of relationship `rId`.
[[nodiscard]] QString vmlRisunka(const QString &rId);
// Runs of a complex field whose instruction is `instr` (w:instrText).
[[nodiscard]] QString slozhnoPole(const QString &instr);
// A simple field (w:fldSimple) with the instruction in its attribute.
[[nodiscard]] QString prostoPole(const QString &instr);

// A whole package: word/document.xml with the body, and whatever else is
// added. Parts are written in the order they were added.
class Docx
{
public:
    explicit Docx(const QString &body = {});

    Docx &telo(const QString &body);
    // A part of its own: "header1", "footer2" (w:hdr / w:ftr), "footnotes",
    // "endnotes" or "comments", holding the given block XML.
    Docx &chast(const QString &name, const QString &blocks);
    // A relationship of "document" or of another part by its short name.
    Docx &vrazka(const QString &chast, const QString &id, const QString &target, bool external = false);
    // An image file word/media/<name>.
    Docx &media(const QString &name, const QByteArray &bytes);
    // The style definitions (inner XML of w:styles).
    Docx &stilove(const QString &inner);
    // A property of docProps/core.xml ("dc:title") or docProps/app.xml
    // ("Company"), by the element's qualified name.
    Docx &svoistvo(const QString &file, const QString &element, const QString &value);
    // Any other entry, as raw bytes.
    Docx &surovo(const QString &entry, const QByteArray &bytes);

    [[nodiscard]] QByteArray paket() const;

private:
    QString m_body;
    QList<QPair<QString, QString>> m_parts;
    QMap<QString, QStringList> m_rels;
    QList<QPair<QString, QByteArray>> m_media;
    QString m_styles;
    QMap<QString, QStringList> m_props;
    QList<QPair<QString, QByteArray>> m_raw;
};

// The namespace declarations of a WordprocessingML root element.
[[nodiscard]] QString ns();

// Writes `bytes` to `path`; false when that fails.
[[nodiscard]] bool zapishi(const QString &path, const QByteArray &bytes);

} // namespace docxpaket
