#pragma once
// The tokens of one row query of an estimate template.
#include <QList>
#include <QString>

namespace kol::ks {

enum class TokenKind : qint32 {
    End = 0,         // end of the text or "#"
    NumberLit = 1,   // digits with at most one decimal separator
    BadNumber = 2,   // digits with two or more separators (1,2,3)
    TextLit = 3,     // a quoted literal; text is its content
    Word = 4,
    ColumnRef = 5,   // [name]; text is the trimmed name
    OpenParen = 6,
    CloseParen = 7,
    OpenBracket = 8, // [ that starts no column reference
    CloseBracket = 9,
    Semicolon = 10,
    Comma = 11,      // only before white space or at the end
    PlusSign = 12,
    MinusSign = 13,  // -, – or −
    StarSign = 14,   // * or ×
    SlashSign = 15,  // / or ÷
    PercentSign = 16,
    CaretSign = 17,
    AmpSign = 18,
    EqualSign = 19,
    NotEqualSign = 20,     // <> or ≠
    LessSign = 21,
    LessEqualSign = 22,    // <= or ≤
    GreaterSign = 23,
    GreaterEqualSign = 24, // >= or ≥
    ColonSign = 25,
    LexError = 26,   // text is the message; ends the list
};

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    double number = 0; // of a NumberLit
    int pos = 0;       // index of the first character in the query
    int len = 0;
};

// Queries longer than this are refused ("заявката е твърде дълга").
constexpr int MaxQueryLength = 16384;

// The tokens of a query; the list always ends in an End or a LexError. A
// query longer than MaxQueryLength ends, at the token that reaches past it,
// in a LexError, so that an earlier fault is still reported first.
QList<Token> tokenize(const QString &text);

} // namespace kol::ks
