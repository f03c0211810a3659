/*
 * Writes a starting estimate for a book: sections of rows whose queries will later be evaluated
 * over the tables of the same book. Each draftFor looks at which kinds, methods and sizes occur,
 * and from that picks the rows, units and query texts; it computes no quantities itself. The
 * Drafter numbers the rows and drops sections that stay empty. The query texts must agree with the
 * subjects, fields and kinds written in the tables, or the rows will catch nothing.
 */
#include "domains/kol/ks/drafts.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/num.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/woodbook.h"

#include <QStringList>

namespace kol::ks {

namespace {

const QString kSquare = QStringLiteral("кв.м");
const QString kCubic = QStringLiteral("куб.м");
const QString kMetre = QStringLiteral("м");
const QString kPiece = QStringLiteral("бр");
const QString kKilo = QStringLiteral("кг");

QString lowerFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

// Sections numbered in the order they are added, rows "section.row".
class Drafter
{
public:
    explicit Drafter(const QString &name) { m_estimate.name = name; }

    // Starts a fresh section. Rows of an earlier section that was not closed with end are lost.
    void begin(const QString &title)
    {
        m_current = Section();
        m_current.title = title;
        m_open = true;
    }
    void row(const QString &name, const QString &unit, const QString &query,
             const QString &note = QString())
    {
        TemplateRow r;
        // A section joins the estimate only in end, so the one being filled is numbered one past
        // those already added. If the first section is dropped as empty, the rows of the next one
        // start at 1.1, without a gap.
        r.code = QStringLiteral("%1.%2").arg(m_estimate.sections.size() + 1).arg(m_current.rows.size() + 1);
        r.name = name;
        r.unit = unit;
        r.query = query;
        r.note = note;
        m_current.rows << r;
    }
    // Adds the section begun last when it has rows, or when `always`.
    bool end(bool always = false)
    {
        // Clearing m_open afterwards makes a second call add nothing. The returned flag lets a
        // caller make later rows depend on this section.
        const bool added = m_open && (always || !m_current.rows.isEmpty());
        if (added)
            m_estimate.sections << m_current;
        m_open = false;
        return added;
    }
    Estimate result() const { return m_estimate; }

private:
    Estimate m_estimate;
    Section m_current;
    bool m_open = false;
};

// Keeps the order of first appearance and compares exactly, case included, so callers trim the
// text first.
void addDistinct(QStringList *list, const QString &text)
{
    if (!list->contains(text))
        list->append(text);
}

// How the formwork of one structural kind is measured. Where the bottom is formed too, ПЛОЩ is
// added to the edge area; otherwise only the edges count.
struct FormworkRow
{
    Kind kind;
    QString expression;
    QString note;
    bool byContour; // "Кофраж по контура на " + the singular name
};

const QList<FormworkRow> &formworkRows()
{
    static const QList<FormworkRow> rows = {
        {Kind::Column, QStringLiteral("ОБРАМЧВАНЕ"), QString(), false},
        {Kind::ShearWall, QStringLiteral("ОБРАМЧВАНЕ"), QString(), false},
        {Kind::Wall, QStringLiteral("ОБРАМЧВАНЕ"), QString(), false},
        {Kind::Slab, QStringLiteral("ПЛОЩ + ОБРАМЧВАНЕ"), QStringLiteral("дъното и челата на плочата"), false},
        {Kind::Beam, QStringLiteral("ПЛОЩ + ОБРАМЧВАНЕ"),
         QStringLiteral("дъното и страните; челата към опорите не са приспаднати"), false},
        {Kind::FoundationSlab, QStringLiteral("ОБРАМЧВАНЕ"), QString(), true},
        {Kind::LeanConcrete, QStringLiteral("ОБРАМЧВАНЕ"), QString(), true},
        {Kind::StripFooting, QStringLiteral("ОБРАМЧВАНЕ"), QStringLiteral("всички стъпала"), false},
        {Kind::PadFooting, QStringLiteral("ОБРАМЧВАНЕ"), QStringLiteral("всички стъпала"), false},
    };
    return rows;
}

// The pointer leads into a static list and stays valid. Null means the kind has no row of its own,
// and the caller then falls back to ОБРАМЧВАНЕ without a note.
const FormworkRow *formworkRow(Kind kind)
{
    for (const FormworkRow &r : formworkRows())
        if (r.kind == kind)
            return &r;
    return nullptr;
}

} // namespace

Estimate draftFor(const Book &book)
{
    Drafter d(QStringLiteral("Конструкции"));
    struct Present
    {
        const KindInfo *info;
        int levels;
    };
    QList<Present> present;
    for (const KindInfo &info : kinds()) {
        QStringList levels;
        // An element with an empty level still adds one entry, the empty text, so the list is
        // empty only when the book has no element of this kind.
        for (const Element &e : book.elements)
            if (e.kind == info.kind)
                addDistinct(&levels, e.level.trimmed());
        if (!levels.isEmpty())
            present << Present{&info, int(levels.size())};
    }
    if (!present.isEmpty()) {
        // With two or more levels the row is split by level: the name gets a {} slot and the query
        // ends in ПО [Ниво]. With elements on a single level both stay as they are.
        const auto split = [](const Present &p, QString *name, QString *query) {
            if (p.levels >= 2) {
                *name += QStringLiteral(" — ниво {}");
                *query += QStringLiteral(" ПО [Ниво]");
            }
        };
        d.begin(QStringLiteral("КОФРАЖНИ РАБОТИ"));
        for (const Present &p : present) {
            const FormworkRow *f = formworkRow(p.info->kind);
            // The star lets the row catch every subject that begins with the plural name, not just
            // the bare name.
            const QString subject = quote(p.info->plural + QLatin1Char('*'));
            QString name = f && f->byContour
                               ? QStringLiteral("Кофраж по контура на ") + lowerFirst(p.info->name)
                               : QStringLiteral("Кофраж за ") + lowerFirst(p.info->plural);
            // The tail is built apart from the query, because the same split serves the formwork
            // and the concrete rows.
            QString tail;
            split(p, &name, &tail);
            d.row(name, kSquare,
                  QStringLiteral("%1 ОТ %2%3")
                      .arg(f ? f->expression : QStringLiteral("ОБРАМЧВАНЕ"), subject, tail),
                  f ? f->note : QString());
        }
        d.end();
        d.begin(QStringLiteral("БЕТОНОВИ РАБОТИ"));
        for (const Present &p : present) {
            const QString subject = quote(p.info->plural + QLatin1Char('*'));
            QString name = p.info->kind == Kind::LeanConcrete
                               ? QStringLiteral("Подложен бетон")
                               : QStringLiteral("Бетон за ") + lowerFirst(p.info->plural);
            QString tail;
            split(p, &name, &tail);
            d.row(name, kCubic, QStringLiteral("ОБЕМ ОТ %1%2").arg(subject, tail),
                  QStringLiteral("класът на бетона — по проекта"));
        }
        d.end();
    }
    if (!book.rebars.isEmpty()) {
        bool b500 = false;
        bool b235 = false;
        for (const Rebar &note : book.rebars) {
            for (const RebarItem &item : note.items()) {
                const QString mark = item.mark.trimmed().toUpper();
                // The mark may be typed with the Latin N or the Cyrillic Н, in either case. Any
                // other mark, an empty one included, counts as B235.
                if (mark == QStringLiteral("N") || mark == QStringLiteral(u"Н"))
                    b500 = true;
                else
                    b235 = true;
            }
        }
        d.begin(QStringLiteral("АРМИРОВЪЧНИ РАБОТИ"));
        if (b500)
            d.row(QStringLiteral("Армировка B500B"), kKilo,
                  QStringLiteral("СУМА ТЕГЛО ОТ АРМИРОВКА КЪДЕТО КЛАС = „N“"));
        if (b235)
            d.row(QStringLiteral("Армировка B235"), kKilo,
                  QStringLiteral("СУМА ТЕГЛО ОТ АРМИРОВКА КЪДЕТО КЛАС = „ф“"));
        // The section stands even when the notes give no item.
        d.end(true);
    }
    return d.result();
}

Estimate draftFor(const ArhBook &book)
{
    Drafter d(QStringLiteral("Архитектура"));
    for (const ArhGroup &group : arhGroups()) {
        QList<const ArhItem *> items;
        QStringList kindsOf;
        for (const ArhItem &item : book.items) {
            // Groups are compared by address, so arhGroup must return elements of the same list
            // that arhGroups gives.
            if (arhGroup(item.group) != &group)
                continue;
            items << &item;
            // Openings stay in items but do not bring in a kind: a kind that has openings alone
            // gets no row, since there is no area to take them from.
            if (item.method != ArhMethod::Opening)
                addDistinct(&kindsOf, item.kind.trimmed());
        }
        if (kindsOf.isEmpty())
            continue;
        d.begin(group.name.toUpper());
        for (const QString &kind : kindsOf) {
            // These flags gather what all items of one kind have in common. A kind measured in
            // several ways gets several rows, for instance one in кв.м and one in м.
            bool area = false, framed = false, wall = false, openings = false, line = false;
            bool count = false, sized = true;
            QStringList thicknesses;
            for (const ArhItem *item : items) {
                if (item->kind.trimmed() != kind)
                    continue;
                switch (item->method) {
                case ArhMethod::Area:
                    area = true;
                    framed = framed || item->height > 0;
                    break;
                case ArhMethod::Wall:
                    wall = true;
                    addDistinct(&thicknesses, num(item->thickness, 3));
                    break;
                case ArhMethod::Opening:
                    openings = true;
                    break;
                case ArhMethod::Line:
                    line = true;
                    break;
                case ArhMethod::Count:
                    count = true;
                    // A single item without a width or a height turns the whole kind to pieces,
                    // since its area could not be found.
                    sized = sized && item->width > 0 && item->height > 0;
                    break;
                }
            }
            const QString subject = quote(kind);
            if (area || wall) {
                double thickness = 0;
                // Walls are given by volume only when all share one thickness of at least 0.19,
                // since the query has room for one factor. Walls of 0.25 alone go to куб.м; walls
                // of 0.12, or of 0.25 and 0.12 together, stay in кв.м. The value tested is parsed
                // from the same text that goes into the query.
                const bool volume = wall && !area && thicknesses.size() == 1
                                    && parseNum(thicknesses.first(), &thickness) && thickness >= 0.19;
                QString base = QStringLiteral("ПЛОЩ ОТ %1").arg(subject);
                // Items with edge framing subtract the openings as a separate subject, the kind
                // followed by " — отвори"; the others use НЕТО.
                if (openings)
                    base = framed ? QStringLiteral(u"ПЛОЩ ОТ %1 \u2212 ПЛОЩ ОТ %2")
                                        .arg(subject, quote(kind + QStringLiteral(" — отвори")))
                                  : QStringLiteral("НЕТО %1").arg(subject);
                // The factor can simply be appended: volume excludes Area items and framing comes
                // only from them, so base is never a difference here. After a difference the
                // factor would apply to the second term alone.
                if (volume)
                    d.row(kind, kCubic, base + QStringLiteral(" * ") + thicknesses.first(),
                          QStringLiteral("площта (без отворите) × дебелината %1 m").arg(thicknesses.first()));
                else
                    d.row(kind, kSquare, base,
                          openings ? QStringLiteral("без отворите") : QString());
                if (framed)
                    d.row(kind + QStringLiteral(" — обрамчване"), kSquare,
                          QStringLiteral("ОБРАМЧВАНЕ ОТ %1").arg(subject),
                          QStringLiteral("периметърът × дебелината"));
            }
            if (line)
                d.row(kind, kMetre, QStringLiteral("ДЪЛЖИНА ОТ %1").arg(subject));
            if (count) {
                // Count times size gives the area: 3 pieces of 1.2 by 1.5 make 5.4 кв.м.
                if (sized)
                    d.row(kind, kSquare,
                          QStringLiteral("СУМА БРОЙ * [Ширина] * [Височина] ОТ МАРКИРОВКИ КЪДЕТО "
                                         "ПРЕДМЕТ = %1")
                              .arg(subject),
                          QStringLiteral("брой × размера на един брой"));
                else
                    d.row(kind, kPiece, QStringLiteral("СУМА БРОЙ ОТ %1").arg(subject));
            }
        }
        d.end();
    }
    return d.result();
}

Estimate draftFor(const WoodBook &book)
{
    Drafter d(QStringLiteral("Дървени конструкции"));
    for (const WoodGroup &group : woodGroups()) {
        QList<const WoodItem *> items;
        QStringList kindsOf;
        for (const WoodItem &item : book.items) {
            if (woodGroup(item.group) != &group)
                continue;
            items << &item;
            addDistinct(&kindsOf, item.kind.trimmed());
        }
        if (kindsOf.isEmpty())
            continue;
        d.begin(group.name.toUpper());
        for (const QString &kind : kindsOf) {
            QStringList descriptions;
            bool allBoards = true;
            bool allThin = true;
            for (const WoodItem *item : items) {
                if (item->kind.trimmed() != kind)
                    continue;
                const bool board = item->method == WoodMethod::Board;
                // Collects the distinct thicknesses and sections for the note, so a size used by
                // many items is named once.
                addDistinct(&descriptions, board ? describeThickness(item->h)
                                                 : describeSection(item->b, item->h));
                allBoards = allBoards && board;
                // The limit is a section of 0.05 by 0.05. In binary that product comes out
                // slightly above 0.0025, and the small tolerance keeps it within the limit. A
                // section of 0.05 by 0.08 gives 0.004 and is measured by volume.
                allThin = allThin && item->method == WoodMethod::Series
                          && item->b * item->h <= 0.002500000001;
            }
            const QString subject = quote(kind);
            const QString text = descriptions.join(QStringLiteral(", "));
            // One unit has to fit the whole kind. Boards alone, or thin series alone, are measured
            // by area; a mixture of them, or any thicker section, goes to volume.
            if (allBoards)
                d.row(kind, kSquare, QStringLiteral("ПЛОЩ ОТ %1").arg(subject),
                      QStringLiteral("дебелина %1; обемът е в спецификацията").arg(text));
            else if (!allThin)
                d.row(kind, kCubic, QStringLiteral("ОБЕМ ОТ %1").arg(subject),
                      QStringLiteral("сечение %1").arg(text));
            else
                d.row(kind, kSquare, QStringLiteral("ПЛОЩ ОТ %1").arg(subject),
                      QStringLiteral("площта на полето по наклона; %1")
                          .arg(QStringLiteral("сечение %1").arg(text)));
        }
        d.end();
    }
    return d.result();
}

Estimate draftFor(const SteelBook &book)
{
    Drafter d(QStringLiteral("Метални конструкции"));
    const steel::Family *din976 = steel::Catalog::builtIn().family(QStringLiteral("DIN976"));
    // The title must be the text that stands in the СЕМЕЙСТВО column, because two queries below
    // compare against it. The fixed text serves when the catalogue has no such family.
    const QString anchorSubject =
        quote(din976 ? din976->title : QStringLiteral("Шпилки и анкери (DIN 976-1)"));

    // Declared outside the group loop because anchors from all groups share one row in the second
    // section.
    bool anchors = false;
    d.begin(QStringLiteral("МЕТАЛНИ КОНСТРУКЦИИ"));
    for (const SteelGroup &group : steelGroups()) {
        bool steelOf = false;
        bool fasteners = false;
        for (const SteelItem &item : book.items) {
            if (steelGroup(item.group) != &group)
                continue;
            const steel::Resolved r = computeSteel(book, item).resolution;
            switch (r.kind) {
            case steel::ResolvedKind::Profile:
            case steel::ResolvedKind::Plate:
                steelOf = true;
                break;
            case steel::ResolvedKind::Piece:
            case steel::ResolvedKind::Rod:
                // DIN976 items are counted in pieces in the anchor row, so they must not also
                // bring in a row of bolts by weight.
                if (r.family == QLatin1String("DIN976"))
                    anchors = true;
                else
                    fasteners = true;
                break;
            // An item that cannot be resolved brings in no row of its own.
            case steel::ResolvedKind::Unknown:
                break;
            }
        }
        const QString subject = quote(group.name);
        if (steelOf)
            d.row(QStringLiteral("Доставка, изработка и монтаж на стоманена конструкция — ")
                      + lowerFirst(group.name),
                  kKilo,
                  QStringLiteral("СУМА ТЕГЛО ОТ МАРКИРОВКИ КЪДЕТО [Раздел] = %1 И ВИД <> „брой“")
                      .arg(subject),
                  QStringLiteral("профилите и листовете по спецификацията „Стомана“ (по броя на "
                                 "марките); класът — по проекта; без добавка за заварки"));
        // Leaving out the anchor family keeps the anchors from being counted twice, here by weight
        // and below by number.
        if (fasteners)
            d.row(QStringLiteral("Болтове, гайки и шайби — ") + lowerFirst(group.name), kKilo,
                  QStringLiteral("СУМА ТЕГЛО ОТ МАРКИРОВКИ КЪДЕТО [Раздел] = %1 И ВИД = „брой“ И "
                                 "СЕМЕЙСТВО <> %2")
                      .arg(subject, anchorSubject),
                  QStringLiteral("крепежът от детайлите, по каталога"));
    }
    // Remembers whether the first section had any row, since the protection row is offered only
    // then. With anchors alone the first section is dropped and the anchor row gets code 1.1.
    const bool structure = d.end();

    d.begin(QStringLiteral("АНКЕРИ И ЗАЩИТА"));
    // БРОЙ is multiplied by the number of marks: 4 anchors in a mark made 6 times are 24.
    if (anchors)
        d.row(QStringLiteral("Доставка и монтаж на анкерни болтове"), kPiece,
              QStringLiteral("СУМА БРОЙ * БРОЙ_МАРКИ ОТ МАРКИРОВКИ КЪДЕТО СЕМЕЙСТВО = %1").arg(anchorSubject),
              QStringLiteral("с гайките и шайбите; подливката — отделен ред по проекта"));
    if (structure)
        d.row(QStringLiteral("Антикорозионна защита — грунд и два слоя боя"), kSquare,
              QStringLiteral("СУМА ПОВЪРХНОСТ ОТ МАРКИРОВКИ"),
              QStringLiteral("повърхността за боядисване по каталога (кухите профили — "
                             "външната), по броя на марките"));
    // Without anchors and without structure this section is empty too, and the draft has no
    // sections at all.
    d.end();
    return d.result();
}

} // namespace kol::ks
