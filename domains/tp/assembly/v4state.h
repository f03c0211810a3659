#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/assembly/v5state.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The template-V4 assembly (tp::assembleDocx): the state shared by the frame
// and the block and table renderers, and the WordprocessingML builders.
namespace tp {

// The working state of one template-V4 assembly. Boxes and table cells
// render into a nested state (nestedV4 / mergeV4) of their own width.
struct V4State
{
    const AssembleInput *input = nullptr;
    AssembleResult *result = nullptr;
    QHash<QString, QString> styleIds; // lower-cased style name → style id
    int textWidth = 11906 - 2 * 1134;  // twips
    int textHeight = 16838 - 2 * 1134; // twips
    QStringList body;                  // whole w:p and w:tbl elements in order
    QList<MediaFile> media;
    QStringList relationships;
    QSet<QString> mediaExtensions;
    QStringList listNums; // one w:num per ordered list
    int bulletNumId = 9001; // the shared bullet instance and its definition
    int nextNumId = 9002;
    int figureNo = 0;
    int tableNo = 0;
    int nextDrawingId = 1000;
    int includeDepth = 0;
    int *measureCounter = nullptr;
    // Canonical paths of the included files being rendered, outermost first.
    QStringList openIncludes;
};

// A nested state of the given width, one level deeper.
V4State nestedV4(const V4State &state, int width);
// Copies the running counters back and appends the nested media,
// relationships and list instances.
void mergeV4(V4State &state, const V4State &nested);

// "<w:spacing w:before="20" … /><w:jc w:val="left"/>"
QString cellSpacingV4();
// The empty paragraph written after every box and table.
QString spacerParagraphV4();

QString textRunV4(const QString &text, const QString &rPrContent = QString());
// Runs of the text with ** bold ** and * italic * emphasis.
QString inlineRunsV4(const QString &text, const QString &baseRPr = QString());
QString paragraphXmlV4(const QString &styleId, const QString &runs, const QString &extraPPr = QString());
QString centredParagraphV4(const QString &runs, int before, int after);
QString fieldRunsV4(const QString &instruction, const QString &resultText, const QString &rPrContent = QString());
// "Фигура" or "Таблица", a SEQ field with the number and " – " with the text.
QString captionParagraphV4(const QString &label, int number, const QString &text);

// The bullet and the number definitions, ids first and first + 1.
QString abstractNumsV4(int firstId = 9001);
// One paragraph per item, numbered as its list is written.
void renderListV4(V4State &state, const QList<ListItem> &items, bool forceBullets);

void renderBlocksV4(V4State &state, const QList<Block> &blocks, bool inBox);
void renderBoxV4(V4State &state, const Block &block);
// The XML of one table cell's contents, rendered at the given width.
QString renderCellBlocksV4(V4State &state, const QList<Block> &blocks, int width);

// A {{tablica: …}} include.
void renderTablicaV4(V4State &state, const Block &block);
void renderGridTableV4(V4State &state, const QList<QStringList> &rows, bool hasHeader,
                       const QList<double> &widths, const QList<bool> &boldRows);
void renderColumnTableV4(V4State &state, const QJsonObject &object);
QString columnTableCell(const QString &fontRPr, int width, const QString &text, const QString &fill, bool bold,
                        const QString &align, int sizePt);
// A cell value of a table file: up to 12 significant digits, decimal comma.
QString jsonCellText(const QJsonValue &value);

} // namespace tp
