// write_vik_sections: the sections of the networks that have no
// longitudinal profile and are taken from the plan (house connections,
// gully outlets, drains, short links), added, replaced or removed by number,
// optionally drawn on a calibrated sheet.
#include "agent/tools/jsonschema.h"
#include "domains/kol/plainbook.h"
#include "domains/vik/itemtext.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/planline.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace {

// Edits the list of sections without a profile and reports what they amount to. run() applies the
// deletions first, then passes each section through readSection(), which validates it, ties it to
// the plan when a line is given and settles its length. The changed book is computed before it is
// saved, so an error in one section or in the computation leaves the stored book untouched.
// CallSheets carries the opened drawings from one section to the next within the call.
class WriteVikSectionsTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("write_vik_sections"); }
    QString description() const override
    {
        return QStringLiteral(
            "Участъците БЕЗ надлъжен профил, от ситуацията: сградни отклонения, отводнители от "
            "дъждоприемни шахти и линейни отводнители, дренажи, къси връзки. Дължината е "
            "НАПИСАНАТА на чертежа („L=41m“) — how „label“; където няма надпис, се мери с "
            "measure_route по мащаба на листа — how „measured“; от таблица или спецификация на "
            "листа — how „table“. count — еднакви участъци под един надпис („6 бр. по 3 m“). "
            "depth_m — средната дълбочина на изкопа от терена (по котите на двата края на "
            "ситуацията или по записката); без нея участъкът е без земни работи и това излиза "
            "като предупреждение. Участък, който вече е част от трасе с профил, не се пише тук — "
            "проверката би броила тръбата два пъти. ВЪРХУ СИТУАЦИЯТА: sheet (В1…) и points — "
            "линията на участъка в pt (началото, чупките, краят); тя става маркировка на "
            "чертежа и програмата сравнява дължината ѝ с L; при how „measured“ без length_m "
            "дължината е мерената по points. При count над 1 се чертае един от еднаквите "
            "участъци. Без no — добавя; с no — заменя реда; delete — маха.");
    }
    // The keys here are those that readSection() and run() look up, so both sides have to change
    // together.
    QJsonObject schema() const override
    {
        using namespace vik;
        const QJsonObject net = netField();
        QJsonObject pair = JsonSchema::arrayOf(JsonSchema::typed("number"), 2);
        pair.insert(QStringLiteral("maxItems"), 2);
        QJsonObject points = JsonSchema::arrayOf(pair);
        points.insert(QStringLiteral("description"),
                      QStringLiteral("Линията на участъка върху ситуацията [[x, y], …] в pt"));
        QJsonObject how = JsonSchema::typed("string");
        // The three sources of a length. readSection() stores them as Bulgarian words, and
        // "measured" is the one that allows length_m to be left out.
        how.insert(QStringLiteral("enum"),
                   QJsonArray{QStringLiteral("label"), QStringLiteral("measured"), QStringLiteral("table")});
        const QJsonObject section = JsonSchema::objectSchema(
            {{QStringLiteral("no"), integerField(1, "№ на реда — за замяна; без него се добавя")},
             {QStringLiteral("net"), net},
             {QStringLiteral("name"),
              textField("Откъде докъде: „ДШ 5 → РШд 8“, „Отклонение към административната сграда“")},
             {QStringLiteral("file"), textField("Листът (името на прикачения PDF)")},
             {QStringLiteral("page"), integerField(1, "Страница (по подразбиране 1)")},
             {QStringLiteral("pipe"), textField("Тръбата с означението от чертежа")},
             {QStringLiteral("length_m"),
              numberField("Дължината на един участък, m; при how „measured“ може без нея — мери се по points")},
             {QStringLiteral("sheet"), textField("Листът на ситуацията (В1…)")},
             {QStringLiteral("points"), points},
             {QStringLiteral("count"), integerField(1, "Брой еднакви участъци (по подразбиране 1)")},
             {QStringLiteral("how"), how},
             {QStringLiteral("depth_m"), numberField("Средната дълбочина на изкопа от терена, m")},
             {QStringLiteral("trench"), textField("Траншеята (Т1…)")},
             {QStringLiteral("stage"), textField("Етапът, когато проектът е по етапи („Етап 2“)")},
             {QStringLiteral("shared"), booleanField("В изкопа на друго трасе — без земни работи")},
             {QStringLiteral("note"), textField("Бележка — откъде е дълбочината, какво е мерено")}},
            {QStringLiteral("net"), QStringLiteral("name"), QStringLiteral("file"),
             QStringLiteral("pipe"), QStringLiteral("how")});
        // Neither list is marked as required, because a call may only add or only delete; run()
        // refuses a call with neither.
        return JsonSchema::objectSchema(
            {{QStringLiteral("sections"), JsonSchema::arrayOf(section)},
             {QStringLiteral("delete"), JsonSchema::arrayOf(JsonSchema::typed("integer"))}});
    }
    QString icon() const override { return QStringLiteral("polyline"); }
    QString title(const QJsonObject &input) const override
    {
        return QStringLiteral("Участъци без профил — %1").arg(vik::arraySize(input, "sections"));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// The state of one call: the drawings opened and the segments of each
// sheet's page, read once however many sections lie on it.
struct CallSheets
{
    // Handed to every openSheet() call, so the sections of one call share what has been opened.
    vik::CallDrawings drawings;
    // Keyed by the id of the sheet.
    QHash<QString, QList<kol::Segment>> segments;
};

// Reads one section into *stub; false with the refusal in *error.
bool readSection(const QJsonObject &o, const vik::Book &book, const ToolContext &context,
                 CallSheets &call, vik::Stub *stub, QString *error)
{
    // Starts each refusal, so that in a call with many sections the faulty one can be found; cut
    // to 40 characters to keep the message short.
    const QString label = QStringLiteral("„%1“").arg(o.value(QStringLiteral("name")).toString().left(40));
    if (!vik::findNet(o.value(QStringLiteral("net")).toString(), &stub->net)) {
        *error = QStringLiteral("%1: непозната мрежа.").arg(label);
        return false;
    }
    stub->name = o.value(QStringLiteral("name")).toString().simplified();
    QString message;
    if (!vik::readSource(o, context, &stub->file, &stub->page, &message)) {
        *error = QStringLiteral("%1: %2").arg(label, message);
        return false;
    }
    stub->pipe = vik::normalizePipe(o.value(QStringLiteral("pipe")).toString());
    // Becomes 0 when missing, which here means "not given yet": it may still be measured from the
    // line, and the test at the end refuses what remains 0.
    stub->length = o.value(QStringLiteral("length_m")).toDouble();
    // A missing count means one section, and 0 or a negative number is raised to 1, so the count
    // is never below 1.
    stub->count = std::max(1, o.value(QStringLiteral("count")).toInt(1));
    const QString how = o.value(QStringLiteral("how")).toString();
    // Any value other than "measured" and "table" is stored as a written label.
    stub->how = how == QLatin1String("measured") ? QStringLiteral("мерено")
        : how == QLatin1String("table")          ? QStringLiteral("таблица")
                                                 : QStringLiteral("надпис");
    // The flag separates a depth of 0 from no depth at all; a null counts as not given.
    if (o.contains(QStringLiteral("depth_m")) && !o.value(QStringLiteral("depth_m")).isNull()) {
        stub->hasDepth = true;
        stub->depth = o.value(QStringLiteral("depth_m")).toDouble();
    }
    stub->trench = o.value(QStringLiteral("trench")).toString().simplified();
    stub->stage = vik::normalizeStage(o.value(QStringLiteral("stage")).toString());
    stub->shared = o.value(QStringLiteral("shared")).toBool(false);
    stub->note = o.value(QStringLiteral("note")).toString().simplified();

    // Either key alone is enough to enter, so a sheet named without a line is refused below
    // instead of being silently ignored.
    if (o.contains(QStringLiteral("points")) || o.contains(QStringLiteral("sheet"))) {
        vik::OpenedSheet sheet;
        if (!vik::openSheet(context, book, o.value(QStringLiteral("sheet")).toString(), &sheet,
                            &message, &call.drawings)) {
            *error = QStringLiteral("%1: %2").arg(label, message);
            return false;
        }
        QPolygonF line;
        if (!vik::parsePlanPoints(o.value(QStringLiteral("points")), &line) || line.size() < 2) {
            *error = QStringLiteral("%1: points — линията на участъка, поне 2 точки [[x, y], [x, y]] в pt.")
                         .arg(label);
            return false;
        }
        // Checked before the points are snapped or measured, so a line in the wrong coordinates is
        // refused with the size of the sheet for comparison.
        for (const QPointF &p : std::as_const(line)) {
            if (!sheet.contains(p)) {
                *error = QStringLiteral("%1: точка (%2) е извън листа (%3 × %4 pt).")
                             .arg(label, vik::pointText(p), vik::num(sheet.width(), 0),
                                  vik::num(sheet.height(), 0));
                return false;
            }
        }
        const QString id = sheet.sheet.id;
        // The segments of a page are read at the first section on that sheet and reused by the
        // following ones. The sheet counts its pages from 1 and segments() from 0, hence the
        // subtraction.
        auto cached = call.segments.find(id);
        if (cached == call.segments.end())
            cached = call.segments.insert(id, sheet.pdf->segments(sheet.sheet.page - 1, 3));
        // Looks for the given line among the lines of the drawing. When none is found the points
        // stay exactly as they were sent, and the section is still accepted.
        const kol::RouteNodes nodes = vik::findPlanLine(*cached, line);
        if (nodes.found) {
            // The radius is derived from the scale of the sheet, so the distance within which a
            // point is pulled to a node suits that drawing.
            const double radius = vik::snapRadius(sheet.sheet.mpp);
            for (QPointF &p : line)
                kol::snapToNode(nodes.nodes, p, radius, &p);
        }
        stub->sheet = id;
        stub->line = line;
        // Comes after the snapping, so the length is that of the line as stored. A written length
        // above 0 is kept. The length in pt is multiplied by mpp and rounded to centimetres: 123.4
        // pt at 0.0353 gives 4.35602, which is stored as 4.36.
        if (how == QLatin1String("measured") && !(stub->length > 0))
            stub->length = std::round(kol::plainPolylineLength(line) * sheet.sheet.mpp * 100) / 100;
    }
    // The last gate for all cases: a label or table without length_m, and a measured section
    // without a line, still have 0 here. Written as a negated comparison, it also catches a value
    // that is not a number.
    if (!(stub->length > 0)) {
        *error = QStringLiteral("%1: length_m — дължината (само при how „measured“ с points се мери по тях).")
                     .arg(label);
        return false;
    }
    return true;
}

ToolResult WriteVikSectionsTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;
    const QJsonArray sections = input.value(QStringLiteral("sections")).toArray();
    const QJsonArray deletions = input.value(QStringLiteral("delete")).toArray();
    if (sections.isEmpty() && deletions.isEmpty())
        return ToolResult::error(QStringLiteral("Подай sections или delete."));

    // Deletions precede the additions, so a number deleted in this call can no longer be replaced
    // by it. An unknown number ends the call, and the deletions already made go away with the
    // local book.
    for (const QJsonValue &v : deletions) {
        const int no = v.toInt();
        const auto removed = book.stubs.removeIf([no](const vik::Stub &s) { return s.no == no; });
        if (removed == 0)
            return ToolResult::error(QStringLiteral("Няма участък без профил № %1.").arg(no));
    }

    CallSheets call;
    QList<int> written;
    for (const QJsonValue &v : sections) {
        const QJsonObject o = v.toObject();
        const bool replaces = o.contains(QStringLiteral("no"));
        vik::Stub stub;
        // A new stub is appended before the next section is read, so nextStubNo() takes it into
        // account when several are added in one call.
        stub.no = replaces ? o.value(QStringLiteral("no")).toInt() : book.nextStubNo();
        QString error;
        if (!readSection(o, book, context, call, &stub, &error))
            return ToolResult::error(error);
        if (replaces) {
            bool found = false;
            for (vik::Stub &s : book.stubs) {
                if (s.no == stub.no) {
                    // The whole row is overwritten: an optional field omitted from the input, such
                    // as the note or the plan line, is not kept from the old row.
                    s = stub;
                    found = true;
                }
            }
            if (!found)
                return ToolResult::error(
                    QStringLiteral("Няма участък без профил № %1 (без no се добавя нов).").arg(stub.no));
        } else {
            book.stubs << stub;
        }
        // Remembers the numbers touched by this call, to choose which spans and messages the reply
        // shows.
        written << stub.no;
    }

    // Computed before the save, so an error prevents the storing; the same result then supplies
    // the reply.
    const vik::Result result = vik::compute(book);
    if (!result.errors.isEmpty())
        return ToolResult::error(QStringLiteral("Не е записано:\n- ") + result.errors.join(QStringLiteral("\n- ")));
    const ToolResult saved = saveVikBook(context, book, version,
        QStringLiteral("участъци без профил: %1").arg(book.stubs.size()));
    if (saved.isError)
        return saved;

    QStringList lines;
    double total = 0;
    // Spans that name a route come from the profiles and are passed over; the rest belong to the
    // stubs.
    for (const vik::Span &span : result.spans) {
        if (!span.route.isEmpty())
            continue;
        // Added before the filter on written, so the total covers all the stubs in the book. With
        // stored spans of 10 m and 5 m and only the second one written now, one line is listed but
        // the total is 15 m.
        total += span.length;
        if (!written.contains(span.stubNo))
            continue;
        // The tails show whether earthworks were computed, or the reason why not, and whether the
        // section has a line on the plan, whose measured length can be compared with the stated
        // one.
        lines << QStringLiteral("№ %1 · %2 · %3 · %4 m%5%6%7")
                     .arg(QString::number(span.stubNo), span.label, span.pipe, vik::num(span.length, 2),
                          span.computed
                              ? QStringLiteral(" · изкоп %1 m³").arg(vik::num(span.excavation, 2))
                              : QStringLiteral(" · без земни работи (%1)").arg(span.note),
                          span.planLine.size() >= 2
                              ? QStringLiteral(" · по ситуацията %1 m (лист %2)")
                                    .arg(vik::num(span.planLength, 2), span.sheet)
                              : QStringLiteral(" · НЕ Е върху ситуацията"),
                          span.stage.isEmpty() ? QString() : QStringLiteral(" · ") + span.stage);
    }
    QString text = QStringLiteral("Участъците без профил са %1, общо %2 m.")
                       .arg(QString::number(book.stubs.size()), vik::num(total, 2));
    if (!lines.isEmpty())
        text += QStringLiteral("\nЗаписани сега:\n- ") + lines.join(QStringLiteral("\n- "));
    QStringList check;
    // Gathers the warnings and the unfinished items that concern the sections just written,
    // leaving out repeated texts.
    for (const QStringList *list : {&result.warnings, &result.unfinished}) {
        for (const QString &entry : *list) {
            if (check.contains(entry))
                continue;
            for (int no : std::as_const(written)) {
                const QString head = QStringLiteral("Участък без профил № %1").arg(no);
                // The number must be followed by a space or a colon, otherwise № 1 would also pick
                // up the messages about № 12. The match relies on how these messages begin, so
                // their wording and this head have to stay the same.
                if (entry.startsWith(head + u' ') || entry.startsWith(head + u':')) {
                    check << entry;
                    break;
                }
            }
        }
    }
    if (!check.isEmpty())
        text += QStringLiteral("\nЗа проверка:\n- ") + check.join(QStringLiteral("\n- "));

    ToolResult out;
    out.text = text;
    out.detail = QStringLiteral("%1 участъка · %2 m").arg(QString::number(book.stubs.size()), vik::num(total, 2));
    out.lines = lines;
    return out;
}

} // namespace

namespace vik {

// The way for other code to create the tool, whose class is local to this source file.
Tool *newWriteVikSectionsTool()
{
    return new WriteVikSectionsTool;
}

} // namespace vik
