#pragma once
#include "domains/akt/acttext.h"

#include <QList>
#include <QString>
#include <QStringList>

// An act laid out for printing: the form's lines with the act's values in
// their placeholders, tables, sketch places, signatures, page breaks and the
// list of attachments with their annex pages. Format-neutral: the Word
// writer, the acts view and the plain text all read these blocks.
namespace akt {

struct Form;

struct Run
{
    QString text;
    bool value = false; // the value of a filled field
    bool blank = false; // dots for an unfilled field

    bool operator==(const Run &) const = default;
};

struct Signer
{
    QString mark; // "А", "1" …
    QString name; // the short name of the person who signs

    bool operator==(const Signer &) const = default;
};

struct Block
{
    // 0 … 10 are the form line kinds and keep their numbers.
    enum Kind : int {
        Right = 0,
        Title = 1,
        Centered = 2,
        Hint = 3,
        Heading = 4,
        Text = 5,
        Table = 6,
        Sketch = 7,
        Signatures = 8,
        Signature = 9,
        PageBreak = 10,
        AttachmentsHeading = 11,
        Image = 12,
        AttachmentItem = 13,
    };
    Kind kind = Text;
    QList<Run> runs;
    QStringList columns;
    QList<QStringList> rows;
    QString caption;
    QString label;
    QList<Signer> signers;
    bool hasImage = false;
    Attachment image;
};

// The short name of a kind for the front end ("para", "table", "sigs" …).
QString blockKindName(Block::Kind kind);

// The act printed on its form, in print order.
QList<Block> renderBlocks(const Act &act, const Form &form);

// One line per block (a table one line per row), joined by line feeds.
QString plainText(const QList<Block> &blocks);

} // namespace akt
