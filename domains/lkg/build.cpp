/*
 * Turns a bill of quantities into a schedule: positions are sorted by phase into design,
 * supervision and works, and their rows are set among ready-made frame rows. buildPlan drives this
 * through one PlanBuilder, which numbers rows by their place, so the blocks have to be appended in
 * their final order. Links inside a frame block are made once that block is complete, while links
 * to the closing rows wait in the builder until those rows exist. applyAnalysis fills a row from
 * the unit-price analyses and must run before days are computed from labour. autoPlan gets the
 * finished rows last.
 */
#include "domains/lkg/build.h"

#include "core/clock.h"
#include "domains/an/book.h"
#include "domains/lkg/ramka.h"
#include "domains/kss/bill.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lkg {

namespace {

// With Unicode properties on, \s also matches a no-break space, so names pasted from documents are
// still recognised.
QRegularExpression unicodePattern(const char16_t *text)
{
    return QRegularExpression(QString::fromUtf16(text),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression &supervisionWords()
{
    static const QRegularExpression re = unicodePattern(u"авторски\\s+надзор");
    return re;
}

// A group whose name has at most 25 other characters before a design word.
const QRegularExpression &designGroupInPath()
{
    static const QRegularExpression re = unicodePattern(
        u"(^|›\\s*)[^›]{0,25}(проектиране|проектни\\s+работи|проектантски\\s+работи)");
    return re;
}

const QRegularExpression &designName()
{
    // Anchored at the start, so the name has to be about making a design: "Изготвяне на работен
    // проект" matches, "Монтаж по работен проект" does not. The gap of up to 60 characters may not
    // cross a full stop or semicolon.
    static const QRegularExpression re = unicodePattern(
        u"^\\s*(проектиране|(изготвяне|изработване|разработване)\\s+на\\s+[^.;]{0,60}?"
        u"(инвестиционен|работен|технически|идеен)\\s+проект)");
    return re;
}

const QRegularExpression &designWords()
{
    static const QRegularExpression re
        = unicodePattern(u"проектиране|проектни\\s+работи|проектантски\\s+работи");
    return re;
}

void addOnce(QStringList &list, const QString &name)
{
    if (!list.contains(name))
        list << name;
}

} // namespace

int phaseOf(const QString &name, const QString &groupPath, const QString &kind)
{
    if (kind == QStringLiteral("проектиране"))
        return DesignPhase;
    if (kind == QStringLiteral("надзор"))
        return SupervisionPhase;
    // A kind word outweighs the texts: with any other word here the position is construction even
    // if its name speaks of design.
    if (!kind.isEmpty())
        return ConstructionPhase;
    // Supervision is tested before design, so the path "Проектиране › Авторски надзор" gives
    // supervision although its first group would pass as design.
    if (supervisionWords().match(name).hasMatch() || supervisionWords().match(groupPath).hasMatch())
        return SupervisionPhase;
    if (designGroupInPath().match(groupPath).hasMatch() || designName().match(name).hasMatch())
        return DesignPhase;
    return ConstructionPhase;
}

bool applyAnalysis(Row &row, const an::Book &book)
{
    return applyAnalysis(row, an::BookIndex(book));
}

bool applyAnalysis(Row &row, const an::BookIndex &book)
{
    // A row without a bill position has no analysis, whatever codes the book holds.
    const an::Analysis *a = row.kssPosition.isEmpty() ? nullptr : book.analysis(row.kssPosition);
    // Leaving before the first assignment is what keeps the row unchanged on failure.
    if (!a)
        return false;
    QStringList trades, machinery, materials, codes;
    double labour = 0;
    for (const an::Line &line : a->lines) {
        switch (line.kind) {
        case an::Kind::Labour: {
            addOnce(trades, line.resource);
            const QString code = nkpdFor(line.resource);
            if (!code.isEmpty())
                addOnce(codes, code);
            // Each labour line adds to the norm, even when its trade is already listed: 0.25 × 1
            // and 0.5 × 1.2 for the same trade give 0.85 and one name.
            labour += line.norm * line.coefficient;
            break;
        }
        case an::Kind::Machinery:
            addOnce(machinery, line.resource);
            break;
        case an::Kind::Materials:
            addOnce(materials, line.resource);
            break;
        }
    }
    const QString sep = QStringLiteral("; ");
    // Kept to four decimals: 0.123456 becomes 0.1235.
    row.norm = std::round(labour * 10000) / 10000;
    // Set even when the analysis has no labour lines, so a norm of 0 counts as known. The texts
    // below replace what the row held, with an empty string if need be.
    row.hasNorm = true;
    row.specialists = trades.join(sep);
    row.resources = machinery.join(sep);
    row.materials = materials.join(sep);
    row.nkpd = codes.join(sep);
    row.fromAnalysis = true;
    return true;
}

namespace {

// The plan being built; rows are only appended, so a row's number is the
// count of rows right after its append.
struct PlanBuilder
{
    Plan plan;
    // Not owned; null means no analyses. The index has to live as long as the builder uses it.
    const an::BookIndex *book = nullptr;
    int crew = 2;
    int constructionDays = 1;
    bool letter = false;
    QList<int> endsWithClosing; // row numbers
    // Row numbers start at 1, so 0 in this and the next two fields means that no such row was
    // noted.
    int endsWithMilestone = 0;
    int lastClosing = 0;
    int finalMilestone = 0;
    QStringList openGroups; // the outline of the current block

    int append(const Row &row)
    {
        plan.rows.append(row);
        plan.rows.last().number = int(plan.rows.size());
        return int(plan.rows.size());
    }
    // Takes a row number, not an index. The reference must not be kept over an append, which may
    // move the rows.
    Row &at(int number) { return plan.rows[number - 1]; }
};

Row fromFrame(const FrameRow &f, int constructionDays)
{
    Row r;
    r.kind = f.kind;
    r.level = f.level;
    r.framework = f.framework;
    r.itr = f.itr;
    r.wholeTerm = f.wholeTerm;
    r.description = f.description;
    r.resources = f.resources;
    r.specialists = f.specialists;
    r.basis = f.basis;
    r.workers = f.workers;
    r.days = frameDays(f.days, constructionDays);
    return r;
}

// Rows that end with the closing are collected; for the other roles one number is held and a later
// row replaces it.
void noteRole(PlanBuilder &b, FrameRole role, int number)
{
    switch (role) {
    case FrameRole::None:
        break;
    case FrameRole::EndsWithClosing:
        b.endsWithClosing << number;
        break;
    case FrameRole::EndsWithMilestone:
        b.endsWithMilestone = number;
        break;
    case FrameRole::LastClosing:
        b.lastClosing = number;
        break;
    case FrameRole::FinalMilestone:
        b.finalMilestone = number;
        break;
    }
}

// Appends the frame rows of one block in the builder's framing, then links
// them: a link names its predecessor by its place among the block's rows
// that are not branches, and may point forward.
void appendFrame(PlanBuilder &b, FrameBlock block)
{
    QList<int> numbers;
    QList<std::pair<int, const FrameRow *>> linked;
    for (const FrameRow &f : frameRows()) {
        // Rows of the other framing are left out before places are counted, so a link's place
        // refers to the kept rows.
        if (f.block != block || f.framing == (b.letter ? Framing::Act2 : Framing::Letter))
            continue;
        const int number = b.append(fromFrame(f, b.constructionDays));
        if (f.kind != RowKind::Branch)
            numbers << number;
        // The pointers are used after this loop, so the rows given by frameRows() have to outlive
        // it.
        if (f.link > 0)
            linked.append({ number, &f });
        noteRole(b, f.role, number);
    }
    // A second pass, because a link may point to a later row. If a block gives branch 10 and rows
    // 11 and 12, `numbers` is {11, 12} and link 2 leads to row 12.
    for (const auto &[number, f] : std::as_const(linked)) {
        Q_ASSERT(f->link <= numbers.size());
        if (f->link <= numbers.size())
            b.at(number).links.append({ numbers.at(f->link - 1), f->linkType, 0 });
    }
}

// Opens the position's groups as branch rows below `base`, sharing the groups
// still open; gives the number of groups, so the position sits at base + that.
int openGroups(PlanBuilder &b, const QString &groupPath, int base, bool design)
{
    QStringList parts;
    for (const QString &raw : groupPath.split(QStringLiteral(" › "), Qt::SkipEmptyParts)) {
        // A part of blanks alone names no group.
        if (!raw.trimmed().isEmpty())
            parts << raw.trimmed();
    }
    // In the design block leading design groups add nothing under "Етап Проектиране".
    while (design && !parts.isEmpty() && parts.constFirst().size() <= 40
        && designWords().match(parts.constFirst()).hasMatch())
        parts.removeFirst();
    // With A and B open and base 3, the path "A › C" shares one group: B is closed, C is added at
    // level 4, and the result 2 puts the position at level 5. A group that was closed gets a new
    // branch row when its name returns.
    qsizetype shared = 0;
    while (shared < parts.size() && shared < b.openGroups.size()
        && parts.at(shared) == b.openGroups.at(shared))
        ++shared;
    b.openGroups.resize(shared);
    for (qsizetype k = shared; k < parts.size(); ++k) {
        Row g;
        g.kind = RowKind::Branch;
        g.level = base + int(k);
        g.description = parts.at(k);
        b.append(g);
        b.openGroups << parts.at(k);
    }
    return int(parts.size());
}

Row positionRow(const tp::KssPosition &p, int level)
{
    Row r;
    r.kind = RowKind::Activity;
    r.level = level;
    r.description = p.name;
    r.unit = p.unit;
    r.quantity = p.qty;
    r.hasQuantity = p.hasQty;
    // The key by which applyAnalysis finds the row's analysis, so it has to be set before that
    // call.
    r.kssPosition = p.id;
    r.basis = kssBasis(p.id);
    return r;
}

void appendDesign(PlanBuilder &b, const QList<const tp::KssPosition *> &design)
{
    b.openGroups.clear();
    for (const tp::KssPosition *p : design) {
        // openGroups appends the missing branch rows while the level is being computed, which
        // places them above the position's own row.
        Row r = positionRow(*p, 2 + openGroups(b, p->group, 2, true));
        // A default that stays only when no analysis is found; otherwise the trades of the
        // analysis replace it.
        r.specialists = QStringLiteral("Проектанти по частите на проекта");
        r.days = 1;
        if (b.book)
            applyAnalysis(r, *b.book);
        r.itr = true;
        r.workers = 0;
        b.append(r);
    }
}

void appendSupervision(PlanBuilder &b, const QList<const tp::KssPosition *> &supervision)
{
    for (const tp::KssPosition *p : supervision) {
        Row r = positionRow(*p, 3);
        r.specialists = QStringLiteral("Проектанти по частите на проекта (авторски надзор)");
        r.itr = true;
        r.wholeTerm = true;
        r.days = 1;
        // The closing row does not exist yet, so only the row number is kept and buildPlan links
        // it later.
        b.endsWithClosing << b.append(r);
    }
}

void appendWorks(PlanBuilder &b, const QList<const tp::KssPosition *> &works)
{
    // Other blocks were appended since the design groups were opened, so none of those can be
    // shared here.
    b.openGroups.clear();
    for (const tp::KssPosition *p : works) {
        Row r = positionRow(*p, 3 + openGroups(b, p->group, 3, false));
        r.workers = b.crew;
        if (b.book)
            applyAnalysis(r, *b.book);
        // Crew and norm must already be in the row, since the days are worked out from it.
        r.days = daysFromLabor(r);
        workersOnly(r);
        b.append(r);
    }
}

// The design days D: 0 without design positions; the given design term, or
// the larger of one day per position and 20 % of the term, each at most half
// the term; never more than the term less two days.
int designPeriod(const Params &params, int designPositions)
{
    if (designPositions == 0)
        return 0;
    const int term = params.term;
    const int whole = std::max(term, 1);
    int d = params.designDays;
    if (d <= 0) {
        const int byCount = std::min(whole / 2, designPositions);
        // For a term of 90 and four positions this is 18, which beats the 4 by count and gives 18
        // days. For a term of 10 and eight positions it is 2, and the count, cut to half the term,
        // gives 5.
        const int fifth = int(std::round(double(whole) * 2 / 10.0));
        d = std::max(byCount, std::min(term <= 3 ? 1 : whole / 2, fifth));
    }
    // Two days are kept for the rest of the work: 100 design days in a term of 60 become 58. A
    // term of one or two days has no design period.
    return term > 2 ? std::min(d, whole - 2) : 0;
}

} // namespace

Plan buildPlan(const Params &params, const tp::Kss &bill, const an::Book *book, int crew,
    const QHash<QString, QString> *kinds)
{
    PlanBuilder b;
    b.plan = Plan(params);
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    // Points into the local `index`, which therefore has to stay in place until the plan is
    // returned.
    b.book = index ? &*index : nullptr;
    b.crew = crew;
    if (!b.plan.startDate.isValid())
        b.plan.startDate = nextMonday(zclock::now().date());
    b.letter = params.framing == QLatin1String("pismo");
    QList<const tp::KssPosition *> design, supervision, works;
    for (const tp::KssPosition &p : bill.positions) {
        // A position missing from the map gets an empty kind, which makes phaseOf judge by name
        // and group.
        const QString kind = kinds ? kinds->value(p.id) : QString();
        const int phase = phaseOf(p.name, p.group, kind);
        (phase == DesignPhase ? design : phase == SupervisionPhase ? supervision : works) << &p;
    }
    b.plan.designDays = designPeriod(params, int(design.size()));
    // The frame rows' durations are scaled to what design leaves: a term of 90 with 18 design days
    // gives 72. The lower bound of 1 holds for very short terms.
    b.constructionDays = std::max(std::max(params.term, 1) - b.plan.designDays, 1);
    if (!design.isEmpty()) {
        appendFrame(b, FrameBlock::Design);
        appendDesign(b, design);
    }
    appendFrame(b, FrameBlock::Preparation);
    appendFrame(b, FrameBlock::Accompanying);
    // Follows the accompanying frame rows directly, so that supervision positions stand in that
    // block.
    appendSupervision(b, supervision);
    appendFrame(b, FrameBlock::Works);
    appendWorks(b, works);
    appendFrame(b, FrameBlock::Closing);
    // Possible only now, since the closing block has just given `lastClosing` and `finalMilestone`
    // their row numbers.
    for (int number : std::as_const(b.endsWithClosing))
        b.at(number).links.append({ b.lastClosing, LinkType::FF, 0 });
    if (b.endsWithMilestone > 0)
        b.at(b.endsWithMilestone).links.append({ b.finalMilestone, LinkType::FF, 0 });
    for (int i = 0; i < b.plan.rows.size(); ++i)
        b.plan.rows[i].number = i + 1;
    autoPlan(b.plan);
    return b.plan;
}

} // namespace lkg
