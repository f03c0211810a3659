// set_vik_trenches: the typical trenches of the book, added or replaced by
// id and deleted by id. The call is all or nothing and stops at the first
// failing deletion or trench.
#include "agent/tools/jsonschema.h"
#include "domains/vik/numbers.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolhelpers.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Holds no state between calls: run() loads the book, edits that local copy, and saves it once at
// the end, so an error return before the save leaves the stored document as it was. The JSON of
// each trench goes through trenchestool::readTrench, which converts and checks it, and the saved
// trenches come back as text through trenchestool::trenchLine.
class SetVikTrenchesTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("set_vik_trenches"); }
    QString description() const override
    {
        return QStringLiteral(
            "Типовите траншеи — от листа с типовите напречни профили (и от записката): по една за "
            "всеки различен напречен профил (водопровод в улица, водопровод в зелена площ, "
            "канализация в улица, обща траншея за две тръби…).\n"
            "- ширината B: width_m (една за всички диаметри), widths (по диаметър, като таблица "
            "„B=80 cm за Ø200“) или width_plus_m (B = D + толкова);\n"
            "- bedding_cm — подложката; sand_over_cm — пясък около тръбата и толкова cm над "
            "темето, не се дава, когато засипката започва направо над подложката; backfill — "
            "материалът на обратната засипка с думите на чертежа; backfill_from: „delivery“ "
            "(доставен материал, изкопаната земя се извозва) или „trench“ (с изкопаната земя); "
            "shoring: „none“, „open“ (неплътно) или „tight“ (плътно) и shoring_from_m (укрепва се "
            "само над тази дълбочина); top_cut_m — дебелината на пътната конструкция, когато "
            "изкопът се брои от нейната кота (по записката или детайла; 0 — от терена); "
            "manual_pct — делът на ръчния изкоп.\n"
            "Добавя или заменя по означението (Т1, Т2…); delete — маха.\n"
            "Траншеите са преди трасетата: без тях няма земни работи.\n"
            "Когато в проекта НЯМА лист с типов напречен профил: assumed: true вместо file; "
            "размерите са по записката, по надписите в профилите („Пясъчна подложка 10 cm“) или "
            "потвърдени от потребителя, и допускането се записва и в обхвата.");
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        // The enum words here and for shoring are the ones readTrench compares with; a word
        // renamed in one place only would silently fall to the default there.
        QJsonObject backfillFrom = textField();
        backfillFrom.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("delivery"), QStringLiteral("trench")});
        QJsonObject shoring = textField();
        shoring.insert(QStringLiteral("enum"),
                       QJsonArray{QStringLiteral("none"), QStringLiteral("open"), QStringLiteral("tight")});
        // The diameter and its width are both required, as one without the other says nothing.
        const QJsonObject width = JsonSchema::objectSchema(
            {{QStringLiteral("dn"),
              integerField(10, "Диаметърът от означението на тръбата, mm (200, 300, 90…)")},
             {QStringLiteral("width_m"), numberField("B, m")}},
            {QStringLiteral("dn"), QStringLiteral("width_m")});
        QJsonObject widths = JsonSchema::arrayOf(width);
        widths.insert(QStringLiteral("description"), QStringLiteral("B по диаметър"));
        // Only three fields are required here. The either-or rules, a file or assumed: true and
        // exactly one form of the width, are left to readTrench, which answers with a sentence
        // naming the trench.
        const QJsonObject trench = JsonSchema::objectSchema(
            {{QStringLiteral("id"), textField("Означение: Т1, Т2…")},
             {QStringLiteral("name"),
              textField("За какво е, в родителен смисъл след „Изкоп за …“: „площадков "
                        "водопровод“, „площадкова канализация в улица“")},
             {QStringLiteral("file"),
              textField("Листът с типовия напречен профил (името на прикачения PDF)")},
             {QStringLiteral("page"), integerField(1, "Страница (по подразбиране 1)")},
             {QStringLiteral("assumed"),
              booleanField("Няма такъв лист в проекта — траншеята е по допускане (вместо file)")},
             {QStringLiteral("width_m"), numberField("B, m — една за всички диаметри")},
             {QStringLiteral("widths"), widths},
             {QStringLiteral("width_plus_m"), numberField("B = D + толкова, m")},
             {QStringLiteral("bedding_cm"), numberField("Подложка под тръбата, cm")},
             {QStringLiteral("sand_over_cm"),
              numberField("Пясък около тръбата и толкова cm над темето; без него — няма "
                          "пясъчна зона")},
             {QStringLiteral("backfill"),
              textField("Материалът на обратната засипка, с думите на чертежа")},
             {QStringLiteral("backfill_from"), backfillFrom},
             {QStringLiteral("shoring"), shoring},
             {QStringLiteral("shoring_from_m"),
              numberField("Укрепва се при средна дълбочина над толкова, m (0 — винаги)")},
             {QStringLiteral("top_cut_m"),
              numberField("Приспадане отгоре — дебелината на пътната конструкция, m")},
             {QStringLiteral("manual_pct"), numberField("Ръчен изкоп, %")},
             {QStringLiteral("note"), textField("Бележка")}},
            {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("bedding_cm")});
        return JsonSchema::objectSchema(
            {{QStringLiteral("trenches"), JsonSchema::arrayOf(trench)},
             {QStringLiteral("delete"), textsField("Означенията на траншеите за махане")}});
    }
    QString icon() const override { return QStringLiteral("view_agenda"); }
    QString title(const QJsonObject &input) const override
    {
        // Only written trenches are named; a call that just deletes gets the plain title.
        QStringList ids;
        for (const QJsonValue &v : input.value(QStringLiteral("trenches")).toArray())
            ids << v.toObject().value(QStringLiteral("id")).toString();
        if (ids.isEmpty())
            return QStringLiteral("Типови траншеи");
        return QStringLiteral("Типови траншеи: ") + ids.join(QStringLiteral(", "));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

namespace trenchestool {

// Reads one trench; false with the error.
bool readTrench(const QJsonObject &o, const ToolContext &context, vik::Trench *t, QString *error)
{
    // The id is cleaned before it is tested, so one made of blanks counts as missing. It comes
    // first because the later errors quote it. After a false return *t is only partly filled and
    // must be dropped, as run() does.
    t->id = o.value(QStringLiteral("id")).toString().simplified();
    if (t->id.isEmpty()) {
        *error = QStringLiteral("Траншея без означение (id: Т1, Т2…).");
        return false;
    }
    t->name = o.value(QStringLiteral("name")).toString().simplified();
    // A file that is not blank wins: assumed is then not even read. With a blank or absent file
    // the trench must say assumed: true, otherwise it is refused.
    if (!o.value(QStringLiteral("file")).toString().trimmed().isEmpty()) {
        QString reason;
        if (!vik::readSource(o, context, &t->file, &t->page, &reason)) {
            *error = QStringLiteral("%1: %2").arg(t->id, reason);
            return false;
        }
    } else {
        t->assumed = o.value(QStringLiteral("assumed")).toBool(false);
        if (!t->assumed) {
            *error = QStringLiteral(
                         "%1: file — листът с типовия напречен профил. Ако в проекта няма такъв "
                         "лист — assumed: true (размерите са по записката, по надписите в "
                         "профилите или потвърдени от потребителя) и го запиши в обхвата.")
                         .arg(t->id);
            return false;
        }
    }
    // Counts the keys present, not their values. width_m together with widths makes 2 and is
    // refused, none makes 0 and is refused, and width_m: 0 counts as one form and is left for the
    // check of the values below.
    const int forms = int(o.contains(QStringLiteral("width_m")))
                      + int(o.contains(QStringLiteral("widths")))
                      + int(o.contains(QStringLiteral("width_plus_m")));
    if (forms != 1) {
        *error = QStringLiteral("%1: ширината се дава по ЕДИН начин — width_m, widths или "
                                "width_plus_m.")
                     .arg(t->id);
        return false;
    }
    if (o.contains(QStringLiteral("width_m")))
        t->width = o.value(QStringLiteral("width_m")).toDouble();
    if (o.contains(QStringLiteral("width_plus_m")))
        t->widthPlus = o.value(QStringLiteral("width_plus_m")).toDouble();
    for (const QJsonValue &v : o.value(QStringLiteral("widths")).toArray()) {
        const QJsonObject entry = v.toObject();
        const int dn = entry.value(QStringLiteral("dn")).toInt();
        const double w = entry.value(QStringLiteral("width_m")).toDouble();
        // Written as a negation of "above 0", and a missing or non-numeric width reads as 0, so
        // that is refused as well. One bad entry refuses the whole trench.
        if (!(w > 0)) {
            *error = QStringLiteral("%1: ширината за Ø%2 трябва да е над 0 (в метри).")
                         .arg(t->id)
                         .arg(dn);
            return false;
        }
        t->widths.insert(dn, w);
    }
    // Reached with exactly one form given, this stops an empty widths list, a width_m of 0 or less
    // and a negative width_plus_m. A width_plus_m of 0 passes, B then being equal to D. The test
    // counts on a fresh Trench having no positive width and a widthPlus below 0.
    if (!(t->width > 0) && t->widths.isEmpty() && t->widthPlus < 0) {
        *error = QStringLiteral("%1: ширината трябва да е над 0 (в метри: 80 cm → 0,8).").arg(t->id);
        return false;
    }
    // The input is in cm and the book in m: 10 becomes 0.1. An absent bedding reads as 0.
    t->bedding = o.value(QStringLiteral("bedding_cm")).toDouble(0) / 100;
    const bool sand = o.contains(QStringLiteral("sand_over_cm"));
    // -1 marks a trench without a sand zone. 0 is a different case: sand around the pipe up to its
    // top and nothing above. 30 becomes 0.3. trenchLine tells the cases apart by the sign, so the
    // mark must stay negative.
    t->sandOver = sand ? o.value(QStringLiteral("sand_over_cm")).toDouble() / 100 : -1;
    // The sand is tested only when it was given, or the -1 mark itself would be refused.
    if (t->bedding < 0 || (sand && t->sandOver < 0)) {
        *error = QStringLiteral("%1: подложката и пясъкът са в cm, без минус.").arg(t->id);
        return false;
    }
    t->backfill = o.value(QStringLiteral("backfill")).toString().simplified();
    // Only the exact word "trench" means excavated soil; an absent or other word counts as
    // delivered material.
    t->backfillFromExcavation = o.value(QStringLiteral("backfill_from")).toString() == u"trench";
    const QString shoring = o.value(QStringLiteral("shoring")).toString();
    // Anything but "tight" and "open", an absent value included, means no shoring.
    t->shoring = shoring == u"tight"  ? vik::Shoring::Tight
                 : shoring == u"open" ? vik::Shoring::Open
                                      : vik::Shoring::None;
    // A negative depth is raised to 0 instead of being refused. By the schema 0 means the shoring
    // applies at any depth, and trenchLine then leaves out the "над" part. The top cut on the next
    // line is raised the same way, 0 meaning no cut.
    t->shoringFrom = qMax(0.0, o.value(QStringLiteral("shoring_from_m")).toDouble(0));
    t->topCut = qMax(0.0, o.value(QStringLiteral("top_cut_m")).toDouble(0));
    // The document keeps tenths of a percent: rounded here, the value does
    // not drift at the next write.
    t->manualPct = std::round(o.value(QStringLiteral("manual_pct")).toDouble(0) * 10) / 10;
    t->note = o.value(QStringLiteral("note")).toString().simplified();
    return true;
}

// Describes one trench for the answer, in the units of the input: a bedding of 0.1 m is shown as
// 10 cm again. The parts that do not apply, such as the sand, the shoring depth or the top cut,
// are left out.
QString trenchLine(const vik::Trench &t)
{
    // The free text is joined with + and the later numbers are filled into separate literals, so a
    // "%1" inside a name is not taken for a placeholder.
    QString line = t.id + QStringLiteral(" · ") + t.name;
    if (t.assumed)
        line += QStringLiteral(" (по допускане)");
    line += QStringLiteral(" · B %1 m · подложка %2 cm").arg(t.widthText(), vik::num(t.bedding * 100, 2));
    if (t.sandOver >= 0)
        line += QStringLiteral(" · пясък до %1 cm над тръбата").arg(vik::num(t.sandOver * 100, 2));
    // Both values go into one arg() call, which replaces them in a single pass; with chained calls
    // a "%2" in the material's words would be replaced too.
    line += QStringLiteral(" · засипка: %1 (%2)")
                .arg(t.backfill.isEmpty() ? QStringLiteral("—") : t.backfill,
                     t.backfillFromExcavation ? QStringLiteral("от изкопа") : QStringLiteral("доставка"));
    line += QStringLiteral(" · укрепване: ") + vik::shoringName(t.shoring);
    if (t.shoringFrom > 0)
        line += QStringLiteral(" над %1 m").arg(vik::num(t.shoringFrom, 2));
    if (t.topCut > 0)
        line += QStringLiteral(" · изкопът се брои от кота пътна конструкция (−%1 m)")
                    .arg(vik::num(t.topCut, 2));
    line += QStringLiteral(" · ръчен изкоп %1 %").arg(vik::num(t.manualPct, 2));
    return line;
}

} // namespace trenchestool

ToolResult SetVikTrenchesTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    // Opened without force. The version received here must reach saveVikBook unchanged, as it ties
    // the save to the text that was read.
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;
    const QJsonArray trenches = input.value(QStringLiteral("trenches")).toArray();
    const QJsonArray deletions = input.value(QStringLiteral("delete")).toArray();
    // Without this an empty call would go on to save an unchanged book under a summary that speaks
    // of a removal.
    if (trenches.isEmpty() && deletions.isEmpty())
        return ToolResult::error(QStringLiteral("Подай trenches (за добавяне или замяна) или delete."));
    // Deletions run before the additions, so a call may delete Т1 and write a new Т1; the new one
    // then lands at the end of the list, not in the old place. The same id given twice in delete
    // fails at the second, since the first has already removed it, and the whole call is refused.
    for (const QJsonValue &v : deletions) {
        const QString given = v.toString();
        // sameName ignores case and extra blanks, so "т1 " removes Т1, but a Latin T does not
        // match the Cyrillic one.
        const qsizetype removed = book.trenches.removeIf(
            [&given](const vik::Trench &t) { return vik::sameName(t.id, given); });
        if (removed == 0)
            return ToolResult::error(QStringLiteral("Няма траншея „%1“.").arg(given));
    }
    QStringList written;
    for (const QJsonValue &v : trenches) {
        // Starts from a fresh trench each time, so a replacement is complete: a field left out of
        // the input, such as the note, is not carried over from the old trench.
        vik::Trench t;
        QString error;
        if (!trenchestool::readTrench(v.toObject(), context, &t, &error))
            return ToolResult::error(error);
        bool placed = false;
        // A trench with a known id is replaced in its place, which keeps the order of the book; a
        // new one is appended below. If the call gives an id twice, the later trench replaces the
        // earlier one, because that is in the book by then.
        for (vik::Trench &old : book.trenches) {
            if (vik::sameName(old.id, t.id)) {
                old = t;
                placed = true;
            }
        }
        if (!placed)
            book.trenches << t;
        written << t.id;
    }
    // The summary names the written ids; deletions show in it only when nothing was written.
    const QString summary =
        QStringLiteral("траншеи: %1")
            .arg(written.isEmpty() ? QStringLiteral("махнати") : written.join(QStringLiteral(", ")));
    // The only write of the call, made after each deletion and trench has passed.
    const ToolResult saved = saveVikBook(context, book, version, summary);
    if (saved.isError)
        return saved;
    ToolResult result;
    // Lists the whole book as saved, not just the trenches of this call, so the answer shows the
    // state that holds now. as_const keeps the loop from detaching the shared list.
    for (const vik::Trench &t : std::as_const(book.trenches))
        result.lines << trenchestool::trenchLine(t);
    result.text = QStringLiteral("Траншеите са записани:\n- ") + result.lines.join(QStringLiteral("\n- "));
    result.detail = QStringLiteral("%1 траншеи").arg(book.trenches.size());
    return result;
}

} // namespace

namespace vik {

// The class is local to its source file, so the tool table reaches it through this function. Each
// call makes a new object, and nothing here keeps or deletes it.
Tool *newSetVikTrenchesTool()
{
    return new SetVikTrenchesTool;
}

} // namespace vik
