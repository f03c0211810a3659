#pragma once
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the proposal markup line by line: headings, box fences and their
// labelled lines, inclusion and picture lines, table bars, rules, the
// positions phrase, list markers, comments that may span lines, bold runs
// and ⟦…⟧ markers. Only colours, weights, italics and two backgrounds
// change; the editor keeps its own font and its colour where no rule applies.
class TpSyntaxHighlighter : public QSyntaxHighlighter
{
public:
    explicit TpSyntaxHighlighter(QObject *parent);

    // The line states carried from one line to the next.
    enum State { InComment = 1, InBox = 2 };

protected:
    void highlightBlock(const QString &text) override;

private:
    // Bold runs and markers from `from` on, over what the line rule set.
    void inlineFormats(const QString &text, int from);

    QTextCharFormat m_headMarks;
    QTextCharFormat m_headText12;
    QTextCharFormat m_headText3;
    QTextCharFormat m_fence;
    QTextCharFormat m_fenceTitle;
    QTextCharFormat m_include;
    QTextCharFormat m_picBrackets;
    QTextCharFormat m_picPath;
    QTextCharFormat m_picCaption;
    QTextCharFormat m_positions;
    QTextCharFormat m_listMarker;
    QTextCharFormat m_marker;
    QTextCharFormat m_comment;
    QTextCharFormat m_tableBar;
    QTextCharFormat m_boxLabel;
    QTextCharFormat m_rule;
};

// The QML element TpHighlighter: attaches one TpSyntaxHighlighter, which it
// owns, to the text document of a Qt Quick TextEdit.
class TpHighlighter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    explicit TpHighlighter(QObject *parent = nullptr);

    // Null once the document has been destroyed.
    QQuickTextDocument *document() const;
    // Moves the colouring to `doc` (none for null); the same document again
    // changes nothing.
    void setDocument(QQuickTextDocument *doc);

    // Makes the element creatable as TpHighlighter in the module ZMOffice 1.0.
    // Every engine that loads the document view needs it registered first.
    static void registerQmlType();

signals:
    void documentChanged();

private:
    QPointer<QQuickTextDocument> m_document;
    TpSyntaxHighlighter *m_highlighter;
};
