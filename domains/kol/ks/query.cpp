/*
 * Turns the text of a query into a tree of nodes, or into one message with its position.
 * parseQuery() tokenizes the text and runs a QueryParser, whose parse() chooses between a manual
 * value, the by-bill mode and an expression followed by rounding and grouping clauses. Expressions
 * go down through levels(), unary() and primary(), which share one cursor over the tokens and one
 * nesting count. Nodes pass through finish() after their operands are finished, since the depth
 * limit and the attachment of a later ОТ rely on what it records. Faults travel as ParseError;
 * aggregate() may catch one to try a second reading, otherwise it ends the parse.
 */
#include "domains/kol/ks/query.h"

#include "domains/kol/ks/tokens.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace kol::ks {

// Takes the tree apart with a work list instead of recursion. A long sum such as 1+1+1+… is a
// chain as deep as it has terms, and letting each node destroy its operands in turn could exhaust
// the stack.
Node::~Node()
{
    std::vector<NodePtr> pending;
    auto takeChildren = [&pending](Node &n) {
        for (NodePtr &c : n.children) {
            if (c)
                pending.push_back(std::move(c));
        }
        n.children.clear();
        for (NodePtr &c : n.subjects) {
            if (c)
                pending.push_back(std::move(c));
        }
        n.subjects.clear();
        if (n.expr)
            pending.push_back(std::move(n.expr));
        if (n.where)
            pending.push_back(std::move(n.where));
    };
    takeChildren(*this);
    while (!pending.empty()) {
        // The node dies at the end of this turn. By then its operands are on the list, so its own
        // destructor finds nothing to do and destructors do not pile up.
        NodePtr n = std::move(pending.back());
        pending.pop_back();
        // A node held elsewhere as well keeps its subtree; the last holder
        // hands its children to the list before the node goes.
        if (n.use_count() == 1)
            takeChildren(*n);
    }
}

namespace {

// Thrown by value within the parser and also stored in the memo of aggregate(), which throws a
// copy again when the same word is read later. pos is that of the offending token.
struct ParseError
{
    QString message;
    int pos = 0;
};

// What a word names in the parser. A word in several lists takes the first
// that applies, in this order: ЗАКРЪГЛИ is reserved before it is a function
// (ЗАКРЪГЛИ( is refused; ЗАКРЪГЛИ n is the rounding clause), СУМА and
// СРЕДНО are aggregates before they are calls.
enum class WordClass {
    Plain, // a field or a variable
    True,
    False,
    Nothing,
    Sum,
    Average,
    Min,
    Max,
    Count,
    Net,
    RowRef,
    Table,
    Reserved,
    Function,
};

struct WordRow
{
    const char16_t *word;
    WordClass cls;
};

// The fixed words of the language, built once.
const QHash<QString, WordClass> &wordClasses()
{
    static const QHash<QString, WordClass> classes = [] {
        static const WordRow rows[] = {
            {u"ИСТИНА", WordClass::True}, {u"ЛЪЖА", WordClass::False}, {u"НИЩО", WordClass::Nothing},
            {u"СУМА", WordClass::Sum}, {u"СРЕДНО", WordClass::Average}, {u"НАЙ-МАЛКО", WordClass::Min},
            {u"НАЙ-МНОГО", WordClass::Max}, {u"БРОЙ", WordClass::Count}, {u"НЕТО", WordClass::Net},
            {u"РЕД", WordClass::RowRef},
            // table names
            {u"МАРКИРОВКИ", WordClass::Table}, {u"АРМИРОВКА", WordClass::Table}, {u"РЕДОВЕ", WordClass::Table},
            {u"РЕСУРСИ", WordClass::Table}, {u"ЗАДАЧИ", WordClass::Table}, {u"БАЗА", WordClass::Table},
            {u"ИЗБРАНО", WordClass::Table}, {u"ПРОЕКТ", WordClass::Table},
            // reserved words
            {u"ОТ", WordClass::Reserved}, {u"КЪДЕТО", WordClass::Reserved}, {u"ПО", WordClass::Reserved},
            {u"ЗАКРЪГЛИ", WordClass::Reserved}, {u"НАГОРЕ", WordClass::Reserved}, {u"И", WordClass::Reserved},
            {u"ИЛИ", WordClass::Reserved}, {u"В", WordClass::Reserved}, {u"СЪДЪРЖА", WordClass::Reserved},
            {u"ЗАПОЧВА", WordClass::Reserved}, {u"С", WordClass::Reserved}, {u"МЕЖДУ", WordClass::Reserved},
            {u"БЕЛЕЖКА", WordClass::Reserved}, {u"ГРУПИРАЙ", WordClass::Reserved},
            {u"ПОДРЕДИ", WordClass::Reserved}, {u"ПЪРВИТЕ", WordClass::Reserved}, {u"КАТО", WordClass::Reserved},
            {u"НАДОЛУ", WordClass::Reserved}, {u"ДО", WordClass::Reserved}, {u"СТЪПКА", WordClass::Reserved},
            {u"ПЪРВОНАЧАЛНО", WordClass::Reserved}, {u"КЛЮЧ", WordClass::Reserved}, {u"КРАЙ", WordClass::Reserved},
            {u"ИНАЧЕ", WordClass::Reserved}, {u"СЛУЧАЙ", WordClass::Reserved}, {u"ТАБ", WordClass::Reserved},
            {u"ПРИ", WordClass::Reserved}, {u"ОТВОРЕН", WordClass::Reserved}, {u"ВСЕКИ", WordClass::Reserved},
            // function names (СУМА and СРЕДНО above)
            {u"ЗАКРЪГЛИ", WordClass::Function}, {u"ЗАКРЪГЛИ_НАГОРЕ", WordClass::Function},
            {u"ЗАКРЪГЛИ_НАДОЛУ", WordClass::Function}, {u"АБС", WordClass::Function},
            {u"КОРЕН", WordClass::Function}, {u"МИН", WordClass::Function}, {u"МАКС", WordClass::Function},
            {u"ЧИСЛО", WordClass::Function}, {u"ТЕКСТ", WordClass::Function}, {u"ДЪЛЖИНА", WordClass::Function},
            {u"ГОРНИ", WordClass::Function}, {u"ДОЛНИ", WordClass::Function},
        };
        QHash<QString, WordClass> h;
        // The first row of a word wins. QHash::insert would replace the earlier class, so without
        // the test ЗАКРЪГЛИ would end as a function and no longer as a reserved word. Rows
        // therefore cannot be reordered freely.
        for (const WordRow &r : rows) {
            const QString w = QString::fromUtf16(r.word);
            if (!h.contains(w))
                h.insert(w, r.cls);
        }
        return h;
    }();
    return classes;
}

// The lookup is exact in letter case and the table holds capitals only, so a word with a
// lower-case letter is Plain and ends as a variable.
WordClass classOf(const QString &word)
{
    return wordClasses().value(word, WordClass::Plain);
}

// The messages of the parser; those marked take the text of a token.
enum class Msg {
    Empty,
    ManualNumber,
    RoundTwice,
    RoundDigits,
    GroupTwice,
    GroupField,
    Extra,         // the token described
    CloseParen,
    CloseBracket,
    ValueExpected, // the token described
    NetSubject,
    RowCode,
    TableValue,    // the word
    Unexpected,    // the word
    NoFrom,        // the aggregate's word
    Chained,
    BetweenAnd,
    SourceExpected,
    TooDeep,
};

QString describeToken(const Token &t)
{
    if (t.kind == TokenKind::End)
        return QStringLiteral("краят на заявката");
    // The text of a LexError is already a message, so it gets no quotes.
    if (t.kind == TokenKind::LexError)
        return t.text;
    return QChar(0x201E) + t.text + QChar(0x201C);
}

QString messageText(Msg m, const Token &named)
{
    switch (m) {
    case Msg::Empty: return QStringLiteral("заявката е празна");
    case Msg::ManualNumber: return QStringLiteral("очаква се число (РЪЧНО 12,5)");
    case Msg::RoundTwice: return QStringLiteral("ЗАКРЪГЛИ е два пъти");
    case Msg::RoundDigits: return QStringLiteral("след ЗАКРЪГЛИ се очаква броят знаци (ЗАКРЪГЛИ 2)");
    case Msg::GroupTwice: return QStringLiteral("ПО е два пъти");
    case Msg::GroupField: return QStringLiteral("след ПО се очаква поле или [колона] (ПО [Ниво], ПО ЧЕРТЕЖ)");
    case Msg::Extra: return QStringLiteral("неочаквано %1 — заявката свърши").arg(describeToken(named));
    case Msg::CloseParen: return QStringLiteral("очаква се „)“");
    case Msg::CloseBracket: return QStringLiteral("очаква се „]“");
    case Msg::ValueExpected: return QStringLiteral("очаква се стойност, а е %1").arg(describeToken(named));
    case Msg::NetSubject: return QStringLiteral("след НЕТО се очаква предмет в кавички (НЕТО „Зидария 25 см“)");
    case Msg::RowCode: return QStringLiteral("след РЕД се очаква кодът на реда (РЕД 17, РЕД „2.8.1“)");
    case Msg::TableValue: return QStringLiteral("таблицата %1 се пише след ОТ").arg(named.text);
    case Msg::Unexpected: return QStringLiteral("неочаквано %1").arg(named.text);
    case Msg::NoFrom: return QStringLiteral("%1 … ОТ таблица — липсва ОТ").arg(named.text);
    case Msg::Chained: return QStringLiteral("сравненията не се верижат (1 < x < 5) — пише се x МЕЖДУ 1 И 5");
    case Msg::BetweenAnd: return QStringLiteral("МЕЖДУ a И b — липсва И");
    case Msg::SourceExpected:
        return QStringLiteral("след ОТ се очаква таблица (МАРКИРОВКИ, АРМИРОВКА) или предмет в кавички");
    case Msg::TooDeep: return QStringLiteral("заявката е твърде дълбока");
    }
    return QString();
}

// A fault at `at`; a LexError there reports the lexer's own message. Out of
// line, so that the recursive rules keep small frames.
[[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void failNamed(const Token &at, Msg m, const Token &named)
{
    if (at.kind == TokenKind::LexError)
        throw ParseError{at.text, at.pos};
    // Position and wording may come from different tokens: for an aggregate without ОТ the
    // position is that of the token after the word, while the message names the word itself.
    throw ParseError{messageText(m, named), at.pos};
}

[[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void fail(const Token &at, Msg m)
{
    failNamed(at, m, at);
}

// What operatorAt() tells levels() about the operator under the cursor. A higher level binds
// tighter: 1 ИЛИ, 2 И, 3 comparisons, 4 + − &, 5 * / %. The power sign is not among them, as
// unary() handles it.
struct OperatorInfo
{
    InfixOp op = InfixOp::Add;
    int level = 0;
    int width = 1;        // tokens: ЗАПОЧВА С takes two
    bool between = false; // МЕЖДУ a И b
};

bool isComparisonOp(InfixOp op)
{
    // Depends on the order in which InfixOp declares its values: a comparison added outside this
    // range would escape the check against chained comparisons.
    return op >= InfixOp::Equal && op <= InfixOp::StartsWith;
}

// Operators through whose right operand a later ОТ reaches (ПЛОЩ ОТ „А“ +
// ОБЕМ ОТ „Б“ sums two aggregates).
bool fromStepsThrough(InfixOp op)
{
    // Multiplication and division are absent on purpose of the grammar: in ПЛОЩ ОТ „А“ * ОБЕМ ОТ
    // „Б“ the second ОТ takes the whole product, not ОБЕМ alone. The middle test again relies on
    // the declared order of InfixOp.
    return op == InfixOp::Add || op == InfixOp::Subtract || op == InfixOp::Concat
           || (op >= InfixOp::Equal && op <= InfixOp::GreaterEqual) || op == InfixOp::And
           || op == InfixOp::Or;
}

bool isWord(const Token &t, QStringView word)
{
    return t.kind == TokenKind::Word && t.text == word;
}

// Recursive descent with precedence climbing. Its recursion is bounded by
// the nesting limit (brackets, calls, aggregates, conditions, prefixes and
// powers each count one), and the rules on the recursive path keep small
// frames: messages and node building are out of line.
class QueryParser
{
public:
    // Only a reference to the tokens is kept, so the list must outlive the parser, and at() needs
    // it to hold at least one token.
    explicit QueryParser(const QList<Token> &tokens) : m_t(tokens) {}

    ParsedQuery parse()
    {
        ParsedQuery q;
        const Token &first = tok();
        // One or two leading words fix the mode. ПО opens the by-bill mode only together with ВП;
        // ПО alone in front goes to expression(), which refuses it as a reserved word.
        if (isWord(first, u"РЪЧНО")) {
            manual(&q);
        } else if (isWord(first, u"ПО") && isWord(ahead(), u"ВП")) {
            advance();
            advance();
            q.mode = QueryMode::ByBill;
        } else if (first.kind == TokenKind::End) {
            fail(first, Msg::Empty);
        } else {
            q.expr = expression();
            tail(&q);
        }
        // Holds for the three modes alike: whatever the chosen branch left unread is an error, so
        // a query is never accepted in part.
        if (tok().kind != TokenKind::End)
            fail(tok(), Msg::Extra);
        return q;
    }

private:
    // Facts about a finished subtree, kept beside the tree in m_info because only the parser needs
    // them.
    struct NodeInfo
    {
        int depth = 1;
        bool holdsFrom = false; // a From or Net somewhere in the subtree
    };
    // The outcome of aggregate() at one word: either the node and the cursor position behind it,
    // or the error to throw again.
    struct Memo
    {
        NodePtr node;
        int end = 0;
        std::optional<ParseError> error;
    };

    // Reading never moves past the last token (an End or a LexError).
    const Token &at(int i) const { return m_t.at(qMin(i, int(m_t.size()) - 1)); }
    const Token &tok() const { return at(m_cur); }
    // At the last token this returns that same token, so looking ahead needs no bounds check by
    // the caller.
    const Token &ahead() const { return at(m_cur + 1); }
    void advance()
    {
        if (m_cur < int(m_t.size()) - 1)
            ++m_cur;
    }

    void enter(const Token &t)
    {
        // Each enter() is matched by a leave() on the normal path. A throw skips the leave(), so
        // code that catches a ParseError and goes on must put the count back, as aggregate() does.
        if (++m_nesting > MaxQueryNesting)
            fail(t, Msg::TooDeep);
    }
    void leave() { --m_nesting; }

    Q_NEVER_INLINE static NodePtr makeNode(NodeKind kind, const Token &t)
    {
        // The node is unfinished: nothing about it is in m_info yet. The caller fills in the
        // operands and then calls finish().
        NodePtr n = std::make_shared<Node>();
        n->kind = kind;
        n->pos = t.pos;
        n->len = t.len;
        return n;
    }

    // A node not yet finished reads as depth 1 without a From, which would hide its real depth
    // from the limit.
    NodeInfo info(const Node *n) const { return m_info.value(n); }

    // Records the depth of a finished node and refuses a tree too deep, at
    // the token that made it so.
    Q_NEVER_INLINE void finish(Node *n, const Token &at)
    {
        // Looks only one step down, so the operands must be finished first; a leaf gets depth 0 +
        // 1 = 1. It may run again on the same node after an operand was exchanged, and the new
        // entry replaces the old one. The same replacement covers an address reused by a later
        // node after a discarded attempt.
        int deepest = 0;
        // A Net counts like a From, so in НЕТО „А“ + ОБЕМ ОТ „Б“ the ОТ reaches only ОБЕМ.
        bool holds = n->kind == NodeKind::From || n->kind == NodeKind::Net;
        auto visit = [&](const NodePtr &c) {
            if (!c)
                return;
            const NodeInfo ci = info(c.get());
            deepest = qMax(deepest, ci.depth);
            holds = holds || ci.holdsFrom;
        };
        for (const NodePtr &c : n->children)
            visit(c);
        for (const NodePtr &c : n->subjects)
            visit(c);
        visit(n->expr);
        visit(n->where);
        if (deepest + 1 > MaxQueryTreeDepth)
            fail(at, Msg::TooDeep);
        m_info.insert(n, NodeInfo{deepest + 1, holds});
    }

    // A node over the given operands, finished.
    Q_NEVER_INLINE NodePtr node(NodeKind kind, const Token &t, QList<NodePtr> &&children)
    {
        NodePtr n = makeNode(kind, t);
        n->children = std::move(children);
        finish(n.get(), t);
        return n;
    }

    Q_NEVER_INLINE NodePtr infix(InfixOp op, int opLen, NodePtr &&left, NodePtr &&right, const Token &opTok)
    {
        NodePtr n = makeNode(NodeKind::Infix, opTok);
        n->op = op;
        // Read before the next lines move left into the children; afterwards left is null.
        n->pos = left->pos;
        n->len = opLen;
        n->children = {std::move(left), std::move(right)};
        finish(n.get(), opTok);
        return n;
    }

    // Does not move the cursor; leaf(), wordLiteral() and sourceName() advance themselves.
    Q_NEVER_INLINE NodePtr literal(const Token &t, const Value &v)
    {
        NodePtr n = makeNode(NodeKind::Literal, t);
        n->value = v;
        finish(n.get(), t);
        return n;
    }

    // A literal, a column, a field or a variable at the current token.
    Q_NEVER_INLINE NodePtr leaf(NodeKind kind)
    {
        const Token &t = tok();
        NodePtr n;
        if (kind == NodeKind::Literal) {
            n = literal(t, t.kind == TokenKind::NumberLit ? Value::ofNumber(t.number) : Value::ofText(t.text));
        } else {
            n = makeNode(kind, t);
            n->text = t.text;
            finish(n.get(), t);
        }
        advance();
        return n;
    }

    // Only looks: the cursor stays, and levels() advances by width once it has accepted the level.
    // On false the contents of *o have no meaning.
    Q_NEVER_INLINE bool operatorAt(OperatorInfo *o) const
    {
        const Token &t = tok();
        switch (t.kind) {
        case TokenKind::EqualSign: *o = {InfixOp::Equal, 3}; return true;
        case TokenKind::NotEqualSign: *o = {InfixOp::NotEqual, 3}; return true;
        case TokenKind::LessSign: *o = {InfixOp::Less, 3}; return true;
        case TokenKind::LessEqualSign: *o = {InfixOp::LessEqual, 3}; return true;
        case TokenKind::GreaterSign: *o = {InfixOp::Greater, 3}; return true;
        case TokenKind::GreaterEqualSign: *o = {InfixOp::GreaterEqual, 3}; return true;
        case TokenKind::PlusSign: *o = {InfixOp::Add, 4}; return true;
        case TokenKind::MinusSign: *o = {InfixOp::Subtract, 4}; return true;
        case TokenKind::AmpSign: *o = {InfixOp::Concat, 4}; return true;
        case TokenKind::StarSign: *o = {InfixOp::Multiply, 5}; return true;
        case TokenKind::SlashSign: *o = {InfixOp::Divide, 5}; return true;
        case TokenKind::PercentSign: *o = {InfixOp::Modulo, 5}; return true;
        case TokenKind::Word:
            // ЗАПОЧВА counts only with С behind it; alone it is no operator and the expression
            // ends there. МЕЖДУ carries Equal merely as a filler, since levels() tests between
            // before it uses op.
            if (t.text == u"ИЛИ")
                *o = {InfixOp::Or, 1};
            else if (t.text == u"И")
                *o = {InfixOp::And, 2};
            else if (t.text == u"В")
                *o = {InfixOp::In, 3};
            else if (t.text == u"СЪДЪРЖА")
                *o = {InfixOp::Contains, 3};
            else if (t.text == u"ЗАПОЧВА" && isWord(ahead(), u"С"))
                *o = {InfixOp::StartsWith, 3, 2};
            else if (t.text == u"МЕЖДУ")
                *o = {InfixOp::Equal, 3, 1, true};
            else
                return false;
            return true;
        default:
            return false;
        }
    }

    static bool isComparisonNode(const Node *n)
    {
        // A comparison in parentheses is a Group node and does not count, so (1 < x) = y is
        // allowed while 1 < x = y is refused.
        return (n->kind == NodeKind::Infix && isComparisonOp(n->op)) || n->kind == NodeKind::Between;
    }

    // An expression with the short form "… ОТ source".
    NodePtr expression()
    {
        // For ПЛОЩ ОТ „А“ + ОБЕМ ОТ „Б“, levels() stops at the first ОТ with ПЛОЩ. fromClause()
        // wraps it and reads on through + ОБЕМ, and the second turn of the loop hands the sum to
        // fromClause() again.
        NodePtr e = levels(unary(), 1);
        while (isWord(tok(), u"ОТ"))
            e = fromClause(e);
        return e;
    }

    Q_NEVER_INLINE NodePtr fromClause(const NodePtr &e)
    {
        // An index is kept because the cursor moves on while the source is read.
        const int of = m_cur;
        advance();
        NodePtr from = makeNode(NodeKind::From, at(of));
        source(from.get());
        // Operators after the source continue with the new tree as their left operand, from the
        // loosest level.
        return levels(attachFrom(e, from, at(of)), 1);
    }

    Q_NEVER_INLINE NodePtr attachFrom(const NodePtr &e, const NodePtr &from, const Token &of)
    {
        // Finds the operand that this ОТ belongs to. Without an earlier From in e it is all of e:
        // ПЛОЩ + ОБЕМ ОТ „А“ aggregates the sum. Otherwise the walk goes down the right operands
        // while the left one already holds a From. In From + ОБЕМ the path is just the sum, and
        // the target is ОБЕМ.
        std::vector<Node *> path;
        if (info(e.get()).holdsFrom) {
            Node *n = e.get();
            while (n->kind == NodeKind::Infix && fromStepsThrough(n->op)
                   && info(n->children.at(0).get()).holdsFrom) {
                path.push_back(n);
                n = n->children.at(1).get();
            }
        }
        const NodePtr target = path.empty() ? e : path.back()->children.at(1);
        from->expr = target;
        from->pos = target->pos;
        from->len = target->len;
        finish(from.get(), of);
        if (path.empty())
            return from;
        // The tree is changed in place, so the root stays e and only the right operand of the last
        // node on the path is exchanged.
        path.back()->children[1] = from;
        // From the bottom up, because each node on the path computes its depth from the child
        // finished just before it.
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            finish(*it, of);
        return e;
    }

    // Precedence climbing over the operator levels from minLevel up.
    NodePtr levels(NodePtr &&left, int minLevel)
    {
        // left grows as operators are taken. An operator below minLevel is left in place for an
        // outer call, which is how 2 * 3 + 1 ends the product at the plus sign.
        OperatorInfo op;
        while (operatorAt(&op) && op.level >= minLevel) {
            const int opIndex = m_cur;
            for (int k = 0; k < op.width; ++k)
                advance();
            // The right side is read from level 4 up and cannot itself be a bare comparison, so
            // checking the left side is enough.
            if (op.level == 3 && isComparisonNode(left.get()))
                fail(at(opIndex), Msg::Chained);
            if (op.between) {
                left = between(std::move(left), opIndex);
            } else {
                // One level higher makes equal operators group to the left: in 8 − 3 − 2 the right
                // side of the first minus ends at the second, giving (8 − 3) − 2. In 1 + 2 * 3 the
                // right side takes the product.
                NodePtr right = levels(unary(), op.level + 1);
                const Token &opTok = at(opIndex);
                // For a two-word operator the length runs from the start of the first word to the
                // end of the second, gap included: with ЗАПОЧВА at 10 and С at 18 it is 18 + 1 −
                // 10 = 9.
                const int opLen = op.width == 2 ? at(opIndex + 1).pos + at(opIndex + 1).len - opTok.pos : opTok.len;
                left = infix(op.op, opLen, std::move(left), std::move(right), opTok);
            }
        }
        return std::move(left);
    }

    Q_NEVER_INLINE NodePtr between(NodePtr &&subject, int opIndex)
    {
        // Both bounds are read from level 4 up, so neither takes an И. The first И separates the
        // bounds and a further one is the logical operator: x МЕЖДУ 1 И 5 И y = 2 reads as (x
        // МЕЖДУ 1 И 5) И (y = 2).
        NodePtr low = levels(unary(), 4);
        if (!isWord(tok(), u"И"))
            fail(tok(), Msg::BetweenAnd);
        advance();
        NodePtr high = levels(unary(), 4);
        return node(NodeKind::Between, at(opIndex), {std::move(subject), std::move(low), std::move(high)});
    }

    // Prefixes are read in a loop (their tokens kept on a stack of the
    // parser), so that only a power's right side recurses.
    NodePtr unary()
    {
        // The prefix stack is shared with nested calls, for example those inside parentheses; base
        // marks where the prefixes of this call begin, so each call takes off only its own.
        const size_t base = m_prefixes.size();
        while (isWord(tok(), u"НЕ") || tok().kind == TokenKind::MinusSign) {
            enter(tok());
            m_prefixes.push_back(m_cur);
            advance();
        }
        NodePtr p = primary();
        // The power is applied before the prefixes, so −2^2 is −(2^2). Prefixes in turn bind
        // tighter than the operators of levels(): НЕ a = b reads as (НЕ a) = b.
        if (tok().kind == TokenKind::CaretSign)
            p = power(std::move(p));
        if (m_prefixes.size() > base)
            p = prefixed(std::move(p), base);
        return p;
    }

    Q_NEVER_INLINE NodePtr power(NodePtr &&base)
    {
        const int caret = m_cur;
        advance();
        enter(at(caret));
        // Reading the right side with unary() groups powers to the right, 2^3^2 as 2^(3^2), and
        // admits a sign, as in 2^−1.
        NodePtr right = unary();
        leave();
        return infix(InfixOp::Power, at(caret).len, std::move(base), std::move(right), at(caret));
    }

    Q_NEVER_INLINE NodePtr prefixed(NodePtr &&p, size_t base)
    {
        while (m_prefixes.size() > base) {
            // The last prefix read is the innermost, so − НЕ x becomes Negate over Not over x. The
            // leave() in each turn answers the enter() made when that prefix was read.
            const Token &sign = at(m_prefixes.back());
            m_prefixes.pop_back();
            p = node(sign.kind == TokenKind::MinusSign ? NodeKind::Negate : NodeKind::Not, sign, {std::move(p)});
            leave();
        }
        return std::move(p);
    }

    NodePtr primary()
    {
        // Each branch leaves the cursor just behind what it has read; the callers look for an
        // operator or a closing sign there.
        switch (tok().kind) {
        case TokenKind::NumberLit:
        case TokenKind::TextLit:
            return leaf(NodeKind::Literal);
        case TokenKind::ColumnRef:
            return leaf(NodeKind::Column);
        case TokenKind::OpenParen:
            return group();
        case TokenKind::OpenBracket:
            return list();
        case TokenKind::Word:
            return word();
        default:
            fail(tok(), Msg::ValueExpected);
        }
    }

    Q_NEVER_INLINE NodePtr group()
    {
        const int open = m_cur;
        enter(tok());
        advance();
        NodePtr inner = expression();
        if (tok().kind != TokenKind::CloseParen)
            fail(tok(), Msg::CloseParen);
        advance();
        leave();
        // The parentheses stay in the tree as a node. attachFrom() does not descend into it, so an
        // ОТ after the closing parenthesis takes the whole group.
        return node(NodeKind::Group, at(open), {std::move(inner)});
    }

    Q_NEVER_INLINE NodePtr list()
    {
        const int open = m_cur;
        enter(tok());
        advance();
        QList<NodePtr> items;
        if (tok().kind == TokenKind::CloseBracket) {
            advance();
        } else {
            for (;;) {
                items.append(expression());
                const TokenKind k = tok().kind;
                if (k == TokenKind::Semicolon || k == TokenKind::Comma) {
                    advance();
                    // One separator may stand before the closing bracket: [1; 2;] has two items.
                    // An empty list is accepted too.
                    if (tok().kind == TokenKind::CloseBracket) {
                        advance();
                        break;
                    }
                    continue;
                }
                if (k == TokenKind::CloseBracket) {
                    advance();
                    break;
                }
                fail(tok(), Msg::CloseBracket);
            }
        }
        leave();
        return node(NodeKind::ListLiteral, at(open), std::move(items));
    }

    // NAME(args), the cursor at the parenthesis.
    Q_NEVER_INLINE NodePtr call(int name)
    {
        enter(tok());
        advance();
        QList<NodePtr> args;
        if (tok().kind == TokenKind::CloseParen) {
            advance();
        } else {
            for (;;) {
                args.append(expression());
                const TokenKind k = tok().kind;
                if (k == TokenKind::Semicolon || k == TokenKind::Comma) {
                    // No trailing separator here, unlike in a list: after it expression() must
                    // find a value, so a closing parenthesis is refused.
                    advance();
                    continue;
                }
                if (k == TokenKind::CloseParen) {
                    advance();
                    break;
                }
                fail(tok(), Msg::CloseParen);
            }
        }
        leave();
        NodePtr n = node(NodeKind::Call, at(name), std::move(args));
        // The name is stored without checking the number of arguments. Setting it after node() is
        // harmless, as finish() looks only at the kind and the operands.
        n->text = at(name).text;
        return n;
    }

    Q_NEVER_INLINE NodePtr word()
    {
        const Token &t = tok();
        // Cases that end in fail() need no break, since it does not return. The ones that do break
        // go on to become a field or a variable.
        switch (classOf(t.text)) {
        case WordClass::True:
            return wordLiteral(Value::ofLogical(true));
        case WordClass::False:
            return wordLiteral(Value::ofLogical(false));
        case WordClass::Nothing:
            return wordLiteral(Value());
        case WordClass::Sum:
            return aggregate(Aggregate::Sum);
        case WordClass::Average:
            return aggregate(Aggregate::Average);
        case WordClass::Min:
            return aggregate(Aggregate::Min);
        case WordClass::Max:
            return aggregate(Aggregate::Max);
        case WordClass::Count:
            // БРОЙ ОТ …, except inside an aggregated expression, where БРОЙ
            // is the field.
            if (!m_countIsField && isWord(ahead(), u"ОТ"))
                return countFrom();
            break;
        case WordClass::Net:
            return net();
        case WordClass::RowRef:
            return rowRef();
        case WordClass::Table:
            fail(t, Msg::TableValue);
        case WordClass::Reserved:
            fail(t, Msg::Unexpected);
        case WordClass::Function:
            // Without a parenthesis a function name is an ordinary name and can denote a field.
            if (ahead().kind == TokenKind::OpenParen) {
                const int name = m_cur;
                advance();
                return call(name);
            }
            break;
        case WordClass::Plain:
            break;
        }
        // One lower-case letter anywhere makes the word a variable; otherwise it is a field.
        bool lower = false;
        for (QChar c : t.text)
            lower = lower || c.isLower();
        return leaf(lower ? NodeKind::Variable : NodeKind::Field);
    }

    Q_NEVER_INLINE NodePtr wordLiteral(const Value &v)
    {
        NodePtr n = literal(tok(), v);
        advance();
        return n;
    }

    Q_NEVER_INLINE NodePtr net()
    {
        const int word = m_cur;
        advance();
        if (tok().kind != TokenKind::TextLit)
            fail(tok(), Msg::NetSubject);
        NodePtr n = makeNode(NodeKind::Net, at(word));
        n->text = tok().text;
        finish(n.get(), at(word));
        advance();
        return n;
    }

    Q_NEVER_INLINE NodePtr rowRef()
    {
        const int word = m_cur;
        advance();
        const Token &code = tok();
        // A BadNumber will do as well, because only the text of the token is used and never its
        // numeric value. A code in quotes keeps its commas.
        if (code.kind != TokenKind::NumberLit && code.kind != TokenKind::BadNumber && code.kind != TokenKind::TextLit
            && code.kind != TokenKind::Word)
            fail(code, Msg::RowCode);
        NodePtr n = makeNode(NodeKind::RowRef, at(word));
        // РЕД 2,8 refers to the code 2.8.
        n->text = code.kind == TokenKind::TextLit ? code.text : QString(code.text).replace(QLatin1Char(','), QLatin1Char('.'));
        finish(n.get(), at(word));
        advance();
        return n;
    }

    Q_NEVER_INLINE NodePtr countFrom()
    {
        const int word = m_cur;
        // word() has already seen both БРОЙ and ОТ, so the two advances below need no test. The
        // node has no expr, as there is nothing to evaluate per row for a count.
        NodePtr from = makeNode(NodeKind::From, tok());
        from->aggregate = Aggregate::Count;
        advance();
        advance();
        source(from.get());
        finish(from.get(), at(word));
        return from;
    }

    // СУМА, СРЕДНО, НАЙ-МАЛКО, НАЙ-МНОГО: an aggregate when its expression is
    // followed by ОТ, else (СУМА and СРЕДНО before "(") a call. The outcome at
    // one word is kept, so that nested calls are not tried again and again.
    // One frame for the whole rule: it lies on the recursive path.
    Q_NEVER_INLINE NodePtr aggregate(Aggregate kind)
    {
        const int word = m_cur;
        // The same word can be read with БРОЙ as a field and with БРОЙ as a count, with different
        // results, so each word has two keys: word 7 uses 14 and 15.
        const qint64 memoKey = qint64(word) * 2 + (m_countIsField ? 1 : 0);
        if (const Memo *m = memo(memoKey)) {
            // A stored outcome is replayed in full: the same error, or the same node with the
            // cursor set behind it.
            if (m->error)
                throw *m->error;
            m_cur = m->end;
            return m->node;
        }
        advance();
        // These four values are what the attempt below may leave changed; they are put back before
        // the second reading. m_info and m_memo keep their entries, and the memo is what saves
        // repeated work.
        const int after = m_cur;
        const int nesting = m_nesting;
        const bool countIsField = m_countIsField;
        const size_t prefixes = m_prefixes.size();
        NodePtr result;
        try {
            try {
                enter(at(word));
                m_countIsField = true; // inside the aggregated expression БРОЙ is the field
                // levels() and not expression(), which would take the following ОТ for itself and
                // leave none for this aggregate.
                result = levels(unary(), 1);
            } catch (const ParseError &) {
                m_nesting = nesting;
                m_countIsField = countIsField;
                m_prefixes.resize(prefixes);
                // Only a parenthesis allows a second reading. СУМА(1; 2) fails as an expression,
                // because a closing parenthesis is expected at the semicolon, and then succeeds as
                // a call. Otherwise the first error stands.
                if (at(after).kind != TokenKind::OpenParen)
                    throw;
                result.reset();
                m_cur = after;
            }
            // Also undoes the enter() of a successful attempt. The flag returns to its outer value
            // before the source is read, so the condition after КЪДЕТО does not inherit the field
            // meaning given to the aggregated expression.
            m_nesting = nesting;
            m_countIsField = countIsField;
            if (result && isWord(tok(), u"ОТ")) {
                advance();
                result = aggregateFrom(kind, word, std::move(result));
            } else {
                // The expression was readable but no ОТ followed, or the attempt failed: the
                // cursor goes back behind the word. СУМА(1) is thus read a second time as a call,
                // while НАЙ-МАЛКО(1) is refused for lack of ОТ.
                m_cur = after;
                if ((kind != Aggregate::Sum && kind != Aggregate::Average) || tok().kind != TokenKind::OpenParen)
                    failNamed(tok(), Msg::NoFrom, at(word));
                result = call(word);
            }
        } catch (const ParseError &e) {
            // Failures are kept too; otherwise a nested aggregate that fails would be parsed again
            // by each enclosing second attempt.
            remember(memoKey, nullptr, e);
            throw;
        }
        remember(memoKey, result, std::nullopt);
        return result;
    }

    const Memo *memo(qint64 key) const
    {
        // The pointer leads into the hash and holds only until the next insertion; aggregate()
        // uses it at once.
        const auto found = m_memo.constFind(key);
        return found == m_memo.constEnd() ? nullptr : &*found;
    }

    Q_NEVER_INLINE void remember(qint64 key, const NodePtr &node, const std::optional<ParseError> &error)
    {
        // Takes the current cursor as the end, so on success the call must come after the whole
        // construct has been read.
        m_memo.insert(key, Memo{node, m_cur, error});
    }

    // Expects the cursor behind ОТ, at the source.
    Q_NEVER_INLINE NodePtr aggregateFrom(Aggregate kind, int word, NodePtr &&expr)
    {
        NodePtr from = makeNode(NodeKind::From, at(word));
        from->aggregate = kind;
        from->expr = std::move(expr);
        source(from.get());
        finish(from.get(), at(word));
        return from;
    }

    void source(Node *from)
    {
        sourceName(from);
        if (isWord(tok(), u"КЪДЕТО")) {
            const int where = m_cur;
            advance();
            enter(at(where));
            // Read with levels(), so an ОТ after the condition is not taken here but left to the
            // callers. И and ИЛИ do belong to the condition.
            from->where = levels(unary(), 1);
            leave();
        }
    }

    // The table, or the subjects „…“ И „…“, after ОТ.
    Q_NEVER_INLINE void sourceName(Node *from)
    {
        const Token &t = tok();
        if (t.kind == TokenKind::Word && classOf(t.text) == WordClass::Table) {
            from->text = t.text;
            advance();
            return;
        }
        if (t.kind != TokenKind::TextLit)
            fail(t, Msg::SourceExpected);
        // Subjects in quotes imply this table, and bySubject distinguishes the case from the table
        // being named outright.
        from->text = QStringLiteral("МАРКИРОВКИ");
        from->bySubject = true;
        from->subjects.append(literal(t, Value::ofText(t.text)));
        advance();
        // И joins a further subject only when a quoted text follows; before anything else it stays
        // unread and serves as the logical operator.
        while (isWord(tok(), u"И") && ahead().kind == TokenKind::TextLit) {
            advance();
            from->subjects.append(literal(tok(), Value::ofText(tok().text)));
            advance();
        }
    }

    void manual(ParsedQuery *q)
    {
        advance();
        // The minus is a token of its own, so РЪЧНО −12,5 „бележка“ gives −12.5 with the note. No
        // rounding or grouping is read after it; parse() reports such words as extra.
        bool negative = false;
        if (tok().kind == TokenKind::MinusSign) {
            negative = true;
            advance();
        }
        if (tok().kind != TokenKind::NumberLit)
            fail(tok(), Msg::ManualNumber);
        q->mode = QueryMode::Manual;
        q->manualValue = negative ? -tok().number : tok().number;
        advance();
        if (tok().kind == TokenKind::TextLit) {
            q->manualNote = tok().text;
            advance();
        }
    }

    // ЗАКРЪГЛИ n [НАГОРЕ] and ПО x, each once, in either order.
    void tail(ParsedQuery *q)
    {
        // A separate flag is needed since a query may ask for 0 decimals; for ПО the presence of
        // q->group is the mark.
        bool rounded = false;
        for (;;) {
            const Token &t = tok();
            if (isWord(t, u"ЗАКРЪГЛИ")) {
                if (rounded)
                    fail(t, Msg::RoundTwice);
                rounded = true;
                advance();
                bool negative = false;
                if (tok().kind == TokenKind::MinusSign) {
                    negative = true;
                    advance();
                }
                const Token &n = tok();
                // The spelling is tested and not the value, so 2,0 is refused although it is
                // whole.
                if (n.kind != TokenKind::NumberLit || n.text.contains(QLatin1Char('.'))
                    || n.text.contains(QLatin1Char(',')))
                    fail(n, Msg::RoundDigits);
                // A negative count becomes 0. Large counts stop at 1000000000, because converting
                // a double outside the range of int is undefined.
                q->decimals = negative ? 0 : (n.number < 1e9 ? int(n.number) : 1000000000);
                advance();
                if (isWord(tok(), u"НАГОРЕ")) {
                    q->up = true;
                    advance();
                }
            } else if (isWord(t, u"ПО")) {
                if (q->group)
                    fail(t, Msg::GroupTwice);
                advance();
                // primary() reads a single operand, so in ПО [Ниво] + 1 the plus is left over and
                // parse() reports it. A wrong kind of operand is reported at ПО itself.
                NodePtr g = primary();
                if (g->kind != NodeKind::Field && g->kind != NodeKind::Column)
                    fail(t, Msg::GroupField);
                q->group = std::move(g);
            } else {
                // Anything else ends the clauses without an error; parse() then checks that the
                // end was reached.
                return;
            }
        }
    }

    const QList<Token> &m_t;
    int m_cur = 0;
    int m_nesting = 0;
    bool m_countIsField = false;
    // Token indices of prefixes read but not yet applied, innermost last.
    std::vector<int> m_prefixes;
    // Keyed by address and without ownership: an entry does not keep its node alive.
    QHash<const Node *, NodeInfo> m_info;
    QHash<qint64, Memo> m_memo;
};

} // namespace

// *out is written only on success, *error and *errorPos only on failure, and each of the three may
// be null. The tokens are declared outside the try block and outlive the parser that refers to
// them.
bool parseQuery(const QString &text, ParsedQuery *out, QString *error, int *errorPos)
{
    const QList<Token> tokens = tokenize(text);
    try {
        QueryParser parser(tokens);
        ParsedQuery q = parser.parse();
        if (out)
            *out = std::move(q);
        return true;
    } catch (const ParseError &e) {
        if (error)
            *error = e.message;
        if (errorPos)
            *errorPos = e.pos;
        return false;
    }
}

// Lets a caller walk a tree with its own stack instead of recursion. The pointers do not own, so
// the tree must stay alive meanwhile. A caller that pops from the back meets where first, then
// expr, then the subjects and children from last to first.
void pushSubtrees(const Node *n, std::vector<const Node *> &work)
{
    for (const NodePtr &c : n->children)
        work.push_back(c.get());
    for (const NodePtr &c : n->subjects)
        work.push_back(c.get());
    if (n->expr)
        work.push_back(n->expr.get());
    if (n->where)
        work.push_back(n->where.get());
}

} // namespace kol::ks
