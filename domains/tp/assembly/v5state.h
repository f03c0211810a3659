#pragma once
#include "domains/tp/assembly/assembly.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tp {

// One top-level paragraph or table of the body.
struct BodyElement
{
    QString xml;
    bool isHeading = false;
    bool isText = false;
};

// A heading of level 1 to 3 for the pre-filled contents.
struct TocEntry
{
    int level = 1;
    QString text;
};

// A file added under word/media/.
struct MediaFile
{
    QString name;
    QByteArray data;
};

// Run formatting; a default record sets nothing.
struct RunStyle
{
    bool bold = false;
    bool italic = false;
    double sizePt = 0;
    QString font;
    QString color;
};

// The colours the frame and the block renderers share.
QString darkBlue();  // "1F3864"
QString lightBlue(); // "D9E2F3"

// The working state of one template-V5 assembly: the body as WordprocessingML
// snippets in document order, and what the frame needs to finish the package.
struct V5State
{
    V5State(const AssembleInput &in, AssembleResult &res) : input(in), result(res) {}

    const AssembleInput &input;
    AssembleResult &result;
    QHash<QString, QString> styleIds;
    QString templateSectPr;
    QList<BodyElement> body;
    int pageWidth = 11906;
    int pageHeight = 16838;
    int marginLeft = 1417;
    int marginRight = 1134;
    bool landscape = false;
    bool wantLandscape = false;
    QString sectPr;
    double textWidthCm = (11906 - 1417 - 1134) / 567.0;
    int figureNo = 0;
    int tableNo = 0;
    int nextDrawingId = 1000;
    int mediaNo = 0;
    int lastPicture = -1;
    int bodyAfterPicture = -1;
    bool pictureCaptionAuto = false;
    int pictureWarning = -1;
    int lastTable = -1;
    int bodyAfterTable = -1;
    QHash<QString, int> imageUses;
    QSet<QString> forbiddenImages;
    QList<MediaFile> media;
    QStringList relationships;
    QSet<QString> mediaExtensions;
    int includeDepth = 0;
    // Canonical paths of the included files being converted, outermost first.
    QStringList openIncludes;
    QList<TocEntry> tocEntries;
    int tocIndex = -1;
};

// The text with & < > " as entities and the control characters other than
// tab, line feed and carriage return removed.
QString xmlEscape(const QString &text);
// "<w:rPr>…</w:rPr>" of the style, empty when it sets nothing.
QString runProperties(const RunStyle &style);
// Text runs, a tab run at every tab.
QString textRuns(const QString &text, const RunStyle &style);
// The runs of chapter text with its inline markup (links, code, emphasis).
QString inlineRuns(const QString &markup, const RunStyle &style);
// One paragraph of the named style ("Normal" and empty write no style).
QString paragraphXml(const V5State &state, const QString &styleName, const QString &runs,
                     const QString &extraPPr = QString());
// Appends a paragraph of the markup in the named style.
void addParagraph(V5State &state, const QString &markup, const QString &styleName);
void appendBody(V5State &state, const QString &xml, bool isHeading, bool isText);
// A complex field showing resultText until it is updated.
QString fieldRuns(const QString &instruction, const QString &resultText, const RunStyle &style);
// The table properties and grid that follow "<w:tbl>".
QString tableStart(const QList<int> &widths, int borderSize, const QString &borderColor,
                   int cellMargin);

} // namespace tp
