// write_vik_items: the rows of "Съоръжения и арматура" that are not marked
// on a sheet node by node — counted from the designer's list of items,
// taken from the length of the pipes, derived from other counted things, or
// given with their places at once. Rows are added, replaced and deleted by number,
// never merged by name.
#include "agent/tools/jsonschema.h"
#include "domains/vik/compute.h"
#include "domains/vik/itemtext.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolinput.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

namespace {

// Changes a book held in memory, computes it whole and saves it only when the computation reports
// no errors, so a call is stored entirely or not at all. The description and schema tell the model
// the rules, but the schema leaves qty, qty_from, qty_of and points all optional; readRow is where
// their allowed combinations are enforced. A change to the rules therefore has to be made in the
// texts and in readRow together.
class WriteVikItemsTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("write_vik_items"); }
    QString description() const override
    {
        // The group list is built from vik::groups() and fills %1 at the end, so a group added
        // there appears in the text without an edit here.
        QStringList groups;
        for (const vik::GroupInfo &g : vik::groups())
            groups << QStringLiteral("%1 — %2").arg(g.id, g.title);
        return QStringLiteral(
                   "Броеното — съоръженията, арматурата и фасонните части, които не са точки на "
                   "профил. Каквото се ВИЖДА на лист (монтажен план, ситуация), се отбелязва "
                   "върху него с mark_vik_items — то прави реда тук заедно с местата му; този "
                   "инструмент е за останалото. (1) Броено от спецификация, таблица или детайл, "
                   "което няма място на чертежа (помпи, сепаратори, капаци): qty с основание. "
                   "(2) Количество по дължината на тръбите (сигнална и детекторна лента, "
                   "изпитване, дезинфекция, когато проектът ги иска): qty_from: water_length, "
                   "sewer_length или net_length (мрежата на реда). (3) ПРОИЗВОДНО количество — "
                   "qty_of: по толкова на всяко съоръжение по профил или броено нещо с това "
                   "наименование — частите на типовите възли от легендата (на пожарен хидрант: 1 "
                   "тройник, 1 СК, 2 фланеца …), опорните блокове (3 на хидрант), тръбата на "
                   "отклоненията (по 1,5 m на хидрант, мярка m). Името в qty_of е точно видът на "
                   "съоръжението от профилите или наименованието на ред тук; програмата слага "
                   "маркировка на всяко такова място. Редът може да има и свои места (опорни "
                   "блокове при чупките, отбелязани с mark_vik_items): събират се. (4) Поправка "
                   "на ред: с no, подай name, group, unit, basis; местата му се пазят, ако не "
                   "подадеш points. Всеки ред е с основание (откъде е броят) и с листа; "
                   "наименованието носи думите и размерите от чертежа. Шахта с дълбочина от "
                   "ситуацията (H=1,04) — depth_m: излиза „… с дълбочина до 1,50 m“. "
                   "Съоръжение, което е точка на записан профил, НЕ се записва тук — идва от "
                   "трасето. sheet и points (ЕДНА точка за всеки брой, в pt): местата на един "
                   "лист наведнъж, когато не се отбелязват парче по парче. Групи: %1. Без no — "
                   "добавя; с no — заменя; delete — маха.")
            .arg(groups.join(QStringLiteral("; ")));
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        QJsonObject qtyFrom = JsonSchema::typed(
            "string", "Количеството е дължината на тръбите — вместо qty");
        // A value added here also needs a branch in readRow, which takes whatever is not one of
        // the first two for the row's own net.
        qtyFrom.insert(QStringLiteral("enum"),
                       QJsonArray{QStringLiteral("water_length"), QStringLiteral("sewer_length"),
                                  QStringLiteral("net_length")});
        // factor may be left out, in which case readRow uses 1.
        const QJsonObject term = JsonSchema::objectSchema(
            {{QStringLiteral("name"),
              textField("Видът на съоръжението от профилите („Пожарен хидрант“) или "
                        "наименованието на ред тук")},
             {QStringLiteral("factor"),
              numberField("Колко на всяко (по подразбиране 1); при мярка m — дължината на едно")}},
            {QStringLiteral("name")});
        QJsonObject qtyOf = JsonSchema::arrayOf(term);
        qtyOf.insert(QStringLiteral("description"),
                     QStringLiteral("Производно количество — вместо qty: по factor на всяко "
                                    "съоръжение по профил или броено нещо с това name"));
        // The required fields are needed for corrections as well, because readRow takes them from
        // the input and not from the former row. The quantity fields stay optional, since which of
        // them is needed depends on the others and on whether the row exists.
        const QJsonObject row = JsonSchema::objectSchema(
            {{QStringLiteral("no"), integerField(1, "№ на реда — за замяна; без него се добавя")},
             {QStringLiteral("net"), netField()},
             {QStringLiteral("group"), groupField()},
             {QStringLiteral("name"),
              textField("Наименованието с размерите от чертежа: „Тройник Ø90-90-90 PE100 PN10“")},
             {QStringLiteral("unit"), textField("Мярка: бр., m, m², компл.")},
             {QStringLiteral("qty"), numberField("Количество")},
             {QStringLiteral("qty_from"), qtyFrom},
             {QStringLiteral("qty_of"), qtyOf},
             {QStringLiteral("depth_m"),
              numberField("Дълбочината на шахтата, m — от надписа на ситуацията (H=…) или КТ − КДК")},
             {QStringLiteral("sheet"), textField("Листът (В1…) — когато местата са посочени")},
             {QStringLiteral("points"),
              pointsField("Местата върху листа: по една точка за всеки брой [[x, y], …] в pt")},
             {QStringLiteral("stage"),
              textField("Етапът на местата в points, когато проектът е по етапи")},
             {QStringLiteral("file"), textField("Листът (името на прикачения PDF)")},
             {QStringLiteral("page"), integerField(1, "Страница (по подразбиране 1)")},
             {QStringLiteral("basis"),
              textField("Откъде е броят: възел, легенда, спецификация на листа, броено по "
                        "ситуацията (кои)")},
             {QStringLiteral("note"), textField("Бележка")}},
            {QStringLiteral("net"), QStringLiteral("group"), QStringLiteral("name"),
             QStringLiteral("unit"), QStringLiteral("file"), QStringLiteral("basis")});
        return JsonSchema::objectSchema(
            {{QStringLiteral("items"), JsonSchema::arrayOf(row)},
             {QStringLiteral("delete"), JsonSchema::arrayOf(JsonSchema::typed("integer"))}});
    }
    QString icon() const override { return QStringLiteral("format_list_numbered"); }
    QString title(const QJsonObject &input) const override
    {
        // Counts the items of the input before anything is read, so deletions are not in the
        // figure.
        return QStringLiteral("Съоръжения и арматура — %1 реда").arg(vik::arraySize(input, "items"));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

const QString &tableName()
{
    static const QString name = QStringLiteral("„Съоръжения и арматура“");
    return name;
}

// Reads one row object into *item over the book as it stands; false with
// the refusal in *error.
bool readRow(const QJsonObject &o, const vik::Book &book, const ToolContext &context,
             vik::CallDrawings &drawings, vik::Item *item, bool *correction, QString *error)
{
    // run puts each row into the book before it reads the next, so nextItemNo() sees the new rows
    // of the same call and the second one is not numbered as if the first were absent.
    const bool numbered = o.contains(QStringLiteral("no"));
    const int no = numbered ? o.value(QStringLiteral("no")).toInt() : book.nextItemNo();
    const QString label = vik::itemLabel(o.value(QStringLiteral("name")).toString());
    const vik::Item *former = nullptr;
    if (numbered) {
        for (const vik::Item &i : book.items)
            if (i.no == no)
                former = &i;
        // An unknown number is refused, not created. Deletions are done before rows are read, so a
        // number deleted in the same call cannot be replaced by it.
        if (!former) {
            *error = QStringLiteral("Няма ред № %1 (без no се добавя нов).").arg(no);
            return false;
        }
    }
    *correction = former != nullptr;
    // The row is built afresh: only places, qtyFrom, qtyOf and qty can be carried over from the
    // former row, each under its own condition below. *item is assigned only on success, so a
    // refusal leaves the caller's row as it was.
    vik::Item row;
    row.no = no;
    if (!vik::findNet(o.value(QStringLiteral("net")).toString(), &row.net)) {
        *error = QStringLiteral("%1: непозната мрежа.").arg(label);
        return false;
    }
    const QString groupText = o.value(QStringLiteral("group")).toString();
    // The group's own id is stored below, not the text given, so the row does not depend on how
    // the model wrote the group.
    const vik::GroupInfo *group = vik::findGroup(groupText);
    if (!group) {
        *error = QStringLiteral("%1: непозната група „%2“.").arg(label, groupText);
        return false;
    }
    row.group = group->id;
    row.name = o.value(QStringLiteral("name")).toString().simplified();
    row.unit = o.value(QStringLiteral("unit")).toString().simplified();

    // qty, qty_from, points and sheet are tested by presence: a qty of 0 counts as given. qty_of
    // is tested by content, so an empty array is the same as none.
    const bool byLength = o.contains(QStringLiteral("qty_from"));
    const QJsonArray terms = o.value(QStringLiteral("qty_of")).toArray();
    const bool derived = !terms.isEmpty();
    const bool placed = o.contains(QStringLiteral("points")) || o.contains(QStringLiteral("sheet"));
    const bool counted = o.contains(QStringLiteral("qty"));
    // Pipe length admits no other source beside it, while points and qty_of may stand together,
    // because a row's own places add to what is derived.
    if (byLength && (placed || derived || counted)) {
        *error = QStringLiteral("%1: qty_from (количество по дължината на тръбите) е без qty, "
                                "points и qty_of.")
                     .arg(label);
        return false;
    }
    if (counted && derived) {
        *error = QStringLiteral("%1: при qty_of количеството го смята програмата — без qty "
                                "(собствените места на реда, ако има, са с points).")
                     .arg(label);
        return false;
    }
    // Only a new row must bring a quantity; a correction that brings none, say of the name or
    // basis, keeps the former source.
    if (!former && !byLength && !derived && !placed && !counted) {
        *error = QStringLiteral("%1: дай qty (или местата с points), qty_from (количество по "
                                "дължината на тръбите) или qty_of (производно от друго "
                                "наименование).")
                     .arg(label);
        return false;
    }

    QString message;
    if (placed) {
        vik::OpenedSheet sheet;
        if (!vik::openSheet(context, book, o.value(QStringLiteral("sheet")).toString(), &sheet,
                            &message, &drawings)) {
            *error = QStringLiteral("%1: %2").arg(label, message);
            return false;
        }
        QPolygonF points;
        if (!vik::parsePlanPoints(o.value(QStringLiteral("points")), &points)) {
            *error = QStringLiteral("%1: points — по една точка за всеки брой [[x, y], …] в pt.")
                         .arg(label);
            return false;
        }
        // One point off the sheet refuses the row, and through it the whole call, before anything
        // is saved.
        for (const QPointF &p : std::as_const(points)) {
            if (!sheet.contains(p)) {
                *error = QStringLiteral("%1: точка (%2) е извън листа (%3 × %4 pt).")
                             .arg(label, vik::pointText(p), vik::num(sheet.width(), 0),
                                  vik::num(sheet.height(), 0));
                return false;
            }
        }
        // row.places is still empty here, so the points given replace all former places: a row
        // with places on two sheets that is corrected with points for one keeps only that one.
        row.places << vik::ItemPlace{sheet.sheet.id,
                                     vik::normalizeStage(o.value(QStringLiteral("stage")).toString()),
                                     points, {}};
    } else if (former && !byLength) {
        // A correction without points keeps the places even when it brings qty or qty_of.
        // Switching the row to pipe length drops them.
        row.places = former->places;
    }

    if (byLength) {
        const QString from = o.value(QStringLiteral("qty_from")).toString();
        // The book keeps these Bulgarian words instead of the tool's values, so water_length is
        // stored as „водопровод“.
        row.qtyFrom = from == QLatin1String("water_length")   ? QStringLiteral("водопровод")
                      : from == QLatin1String("sewer_length") ? QStringLiteral("канализация")
                                                              : QStringLiteral("мрежата");
    } else if (former && !derived && !counted && !placed) {
        // The pipe length stays the source only when the correction names no other: a qty, a
        // qty_of or points turn the row away from it.
        row.qtyFrom = former->qtyFrom;
    }

    if (derived) {
        for (const QJsonValue &v : terms) {
            const QJsonObject t = v.toObject();
            vik::ItemTerm term;
            term.name = t.value(QStringLiteral("name")).toString().simplified();
            term.factor = t.contains(QStringLiteral("factor"))
                              ? t.value(QStringLiteral("factor")).toDouble()
                              : 1;
            if (term.name.isEmpty() || term.name.contains(QStringLiteral(" + "))
                || !(term.factor > 0)) {
                *error = QStringLiteral("%1: qty_of — name (наименованието, от което е; без „ + “ "
                                        "в него) и factor над 0.")
                             .arg(label);
                return false;
            }
            row.qtyOf << term;
        }
    } else if (former && !byLength && !counted) {
        // New points alone leave the former terms in place, as the two add up. A given qty or
        // qty_from replaces them.
        row.qtyOf = former->qtyOf;
    }

    const QJsonValue depth = o.value(QStringLiteral("depth_m"));
    // null is treated as not given. Any other value that is not a number becomes 0 and fails the
    // range test.
    if (!depth.isUndefined() && !depth.isNull()) {
        row.hasDepth = true;
        row.depth = depth.toDouble();
        // 12 passes and 12.1 does not. The upper bound also catches depths sent in millimetres,
        // such as 1040 for 1,04 m.
        if (!(row.depth > 0) || row.depth > 12) {
            *error = QStringLiteral("%1: дълбочина %2 m — в метри, над 0.")
                         .arg(label, vik::num(row.depth, 2));
            return false;
        }
    }

    // The first source that applies wins: the qty given, then the number of spots, then 0, then
    // the former qty. A derived row with 2 spots of its own is stored with 2, and one without
    // spots with 0; the derived part is not in this field but in qtyOf. The 0 also clears an old
    // count when a row changes to pipe length, and the former qty survives only in a correction
    // with no spots and no terms.
    if (counted)
        row.qty = o.value(QStringLiteral("qty")).toDouble();
    else if (row.spotCount() >= 1)
        row.qty = row.spotCount();
    else if (!former || byLength || !row.qtyOf.isEmpty())
        row.qty = 0;
    else
        row.qty = former->qty;

    if (!vik::readSource(o, context, &row.file, &row.page, &message)) {
        *error = QStringLiteral("%1: %2").arg(label, message);
        return false;
    }
    // A page of 0 or below becomes the first page too.
    if (row.page < 2)
        row.page = 1;
    row.basis = o.value(QStringLiteral("basis")).toString().simplified();
    // Checked although the schema requires the field, because a string of spaces meets the schema
    // and simplified() makes it empty.
    if (row.basis.isEmpty()) {
        *error = QStringLiteral("%1: basis — откъде е броят (възел, спецификация на листа, броено "
                                "по ситуацията).")
                     .arg(label);
        return false;
    }
    row.note = o.value(QStringLiteral("note")).toString().simplified();
    *item = row;
    return true;
}

// The computation's warnings and unfinished items about the rows written.
QStringList checksOf(const vik::Result &result, const QList<int> &written)
{
    QStringList out;
    // Errors are not searched, because run has already refused the call when there are some.
    for (const QStringList *list : {&result.warnings, &result.unfinished}) {
        for (const QString &text : *list) {
            for (int no : written) {
                const QString head = QStringLiteral("Съоръжения и арматура, № %1").arg(no);
                // The character after the number is part of the test, so that № 1 does not pick up
                // the messages of № 12. This relies on the wording of the computation's messages;
                // a changed heading there would leave the list empty.
                if (text.startsWith(head + QLatin1Char(' ')) || text.startsWith(head + QLatin1Char(':'))) {
                    out << text;
                    break;
                }
            }
        }
    }
    return out;
}

ToolResult WriteVikItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    // The version read here goes back to saveVikBook together with the book, so the two must come
    // from the same opening.
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    const QJsonArray deletions = input.value(QStringLiteral("delete")).toArray();
    if (items.isEmpty() && deletions.isEmpty())
        return ToolResult::error(QStringLiteral("Подай items или delete."));

    // Only the local book changes until saveVikBook, so an error return on the way leaves the
    // stored document alone. A number listed twice fails the second time, as its row is already
    // gone.
    for (const QJsonValue &v : deletions) {
        const int no = v.toInt();
        if (book.items.removeIf([no](const vik::Item &i) { return i.no == no; }) == 0)
            return ToolResult::error(
                QStringLiteral("Няма ред № %1 в %2.").arg(QString::number(no), tableName()));
    }

    vik::CallDrawings drawings;
    QList<int> written;
    for (const QJsonValue &v : items) {
        vik::Item row;
        bool correction = false;
        QString error;
        if (!readRow(v.toObject(), book, context, drawings, &row, &correction, &error))
            return ToolResult::error(error);
        // A corrected row takes the place of the former one and keeps its position in the bill; a
        // new row goes to the end.
        if (correction) {
            for (vik::Item &i : book.items)
                if (i.no == row.no)
                    i = row;
        } else {
            book.items << row;
        }
        // The same number may come twice in one call; the later row wins and is reported once.
        if (!written.contains(row.no))
            written << row.no;
    }

    // The whole book is computed, so an error in any part of it stops the call, not just one in
    // the rows given.
    const vik::Result result = vik::compute(book);
    if (!result.errors.isEmpty())
        return ToolResult::error(QStringLiteral("Не е записано:\n- ")
                                 + result.errors.join(QStringLiteral("\n- ")));
    // The total after the call, with the rows that were there before, not the number written now.
    const int rows = int(book.items.size());
    const ToolResult saved = saveVikBook(
        context, book, version, QStringLiteral("съоръжения и арматура: %1 реда").arg(rows));
    if (saved.isError)
        return saved;

    ToolResult out;
    // Goes through the book and not the input, so the lines come in book order and show the rows
    // as they ended up.
    for (const vik::Item &item : std::as_const(book.items))
        if (written.contains(item.no))
            out.lines << vik::itemLine(result, item);
    out.text = QStringLiteral("%1 има %2 реда.\nЗаписани сега:\n- ")
                   .arg(tableName(), QString::number(rows))
               + out.lines.join(QStringLiteral("\n- "));
    // Equal names are only reported; the rows stay separate. Each row written is compared with
    // those before it in the book by net and nameKey, without regard to group or unit. If rows 4,
    // 7 and 9 share a name and only 9 was written, the pairs 4 and 9, and 7 and 9 are named.
    QStringList twins;
    for (qsizetype j = 0; j < book.items.size(); ++j) {
        const vik::Item &later = book.items.at(j);
        if (!written.contains(later.no))
            continue;
        const QString key = vik::nameKey(later.name);
        for (qsizetype i = 0; i < j; ++i) {
            const vik::Item &earlier = book.items.at(i);
            if (earlier.net == later.net && vik::nameKey(earlier.name) == key)
                twins << QStringLiteral("№ %1 и № %2 „%3“")
                             .arg(QString::number(earlier.no), QString::number(later.no),
                                  earlier.name.left(50));
        }
    }
    if (!twins.isEmpty())
        out.text += QStringLiteral("\n\nЕднакви наименования на два реда — ако е едно и също от два "
                                   "листа, остави един ред: ")
                    + twins.join(QStringLiteral("; "));
    // result was computed from the same book that was saved, so these messages match the stored
    // rows without another computation.
    const QStringList checks = checksOf(result, written);
    if (!checks.isEmpty())
        out.text += QStringLiteral("\nЗа проверка:\n- ") + checks.join(QStringLiteral("\n- "));
    out.detail = QStringLiteral("%1 реда").arg(rows);
    return out;
}

} // namespace

namespace vik {

Tool *newWriteVikItemsTool()
{
    // No pointer is kept here, so the lifetime of the tool is up to the receiver.
    return new WriteVikItemsTool;
}

} // namespace vik
