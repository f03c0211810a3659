/*
 * Answers three questions about steel without changing the order's books: how labels read against
 * the built-in catalogue, which labels on a sheet have no nearby markup of their profile, and what
 * the whole book adds up to. A tool keeps no state between calls; run() takes the JSON input,
 * refuses what it can't answer with ToolResult::error, and builds the text line by line. The
 * catalogue tool needs no order, while the other two load their books afresh through the context.
 * The helpers ahead of the tools put catalogue data into words.
 */
#include "domains/kol/steelreadtools.h"

#include "agent/tools/jsonschema.h"
#include "core/bgcount.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/num.h"
#include "domains/kol/overlay.h"
#include "domains/kol/picture.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"
#include "domains/kol/steellabels.h"
#include "domains/kol/steelreport.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/steeltools.h"

#include <QColor>
#include <QJsonArray>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace {

// Matches beyond this are dropped without a remark in the answer. The description of
// steel_profiles quotes the same 40 to the model, so the two have to change together.
constexpr int kSearchLimit = 40;
// Uncovered labels past this number are left out of the list but still counted: with 95 of them
// the answer shows 80 and ends with "още 15".
constexpr int kListedLabels = 80;
// Pixels for the longer side of the picture; it sets the scale and is also handed to the renderer.
constexpr int kPicturePx = 1400;
constexpr int kCardLines = 8;

// "RHS 120x60x4.4 · family · 11,435 kg/m · 0,3449 m²/m · по формула: …"
QString resolvedBody(const kol::steel::Resolved &r)
{
    using kol::num;
    using kol::steel::ResolvedKind;
    // An unknown label gets nothing but the note with the reason, so the switch below is reached
    // with a recognised kind.
    if (r.kind == ResolvedKind::Unknown)
        return QStringLiteral("— не се разпознава: %1").arg(r.note);
    QStringList parts{r.designation, r.familyTitle};
    switch (r.kind) {
    case ResolvedKind::Profile:
        parts << QStringLiteral("%1 kg/m").arg(num(r.G, 3));
        // A negative AL means there is no surface to give, so the part is skipped; zero is still
        // printed.
        if (r.AL >= 0)
            parts << QStringLiteral("%1 m²/m").arg(num(r.AL, 4));
        break;
    case ResolvedKind::Plate:
        parts << QStringLiteral("%1 kg/m² (t = %2 mm)").arg(num(r.G, 3), num(r.t, 1));
        break;
    case ResolvedKind::Piece:
        parts << QStringLiteral("%1 kg/бр").arg(num(r.pieceMass, 4));
        break;
    case ResolvedKind::Rod:
        parts << QStringLiteral("%1 kg/m × %2 mm = %3 kg/бр")
                     .arg(num(r.G, 3), num(r.length, 0), num(r.pieceMass, 3));
        break;
    case ResolvedKind::Unknown:
        break;
    }
    if (!r.grade.isEmpty())
        parts << QStringLiteral("клас от надписа %1").arg(r.grade);
    // The last part tells where the numbers come from, so that a tabulated mass can be told from
    // one worked out by the formula printed beside it.
    parts << (r.fromCatalogue ? QStringLiteral("от каталога")
                              : QStringLiteral("по формула: ") + r.formula);
    return parts.join(QStringLiteral(" · "));
}

// Finds profiles by prefix, in catalogue order. The search text, the names and the aliases all go
// through the same compact(), so both sides of the comparison are in one form; the answer still
// quotes the search text as it was given.
QString searchLine(const QString &search, const kol::steel::Catalog &catalog)
{
    const QString key = kol::steel::compact(search);
    QStringList matches;
    for (const kol::steel::Profile &p : catalog.profiles) {
        // Checked before the next profile is examined, so the scan ends once 40 matches are held.
        if (matches.size() >= kSearchLimit)
            break;
        // Aliases are tried just until one fits, and a hit through an alias is listed under the
        // profile's own name, so a profile appears once however many of its spellings match.
        bool match = kol::steel::compact(p.name).startsWith(key);
        for (qsizetype i = 0; !match && i < p.aliases.size(); ++i)
            match = kol::steel::compact(p.aliases.at(i)).startsWith(key);
        if (!match)
            continue;
        matches << QStringLiteral("%1 (%2 kg/m%3)")
                       .arg(p.name, kol::num(p.G, 3),
                            p.AL >= 0 ? QStringLiteral(", %1 m²/m").arg(kol::num(p.AL, 3))
                                      : QString());
    }
    return QStringLiteral("Каталог „%1“: %2")
        .arg(search, matches.isEmpty() ? QStringLiteral("няма") : matches.join(QStringLiteral("; ")));
}

} // namespace

// steel_profiles

QString ResolveSteelProfilesTool::name() const
{
    return QStringLiteral("steel_profiles");
}

// The model picks the tool and fills its input by this text, so the units and the limit stated
// here have to agree with resolvedBody() and kSearchLimit.
QString ResolveSteelProfilesTool::description() const
{
    return QStringLiteral(
        "Разпознаването на надписи по вградения каталог на стоманените профили (по стандартите): "
        "за всеки надпис — каноничният профил, семейството, масата (kg/m; лист — kg/m²; крепеж — "
        "kg/бр), повърхността за боядисване (m²/m) и дали е от каталога или по формулата на "
        "стандарта; непознатият — защо. search — профилите в каталога, които започват с текста "
        "(„HEA 2“, „SHS 100“, „C 200“), до 40. Ползвай го, когато надписът е необичаен, преди "
        "add_steel_items.");
}

QJsonObject ResolveSteelProfilesTool::schema() const
{
    // Neither property is marked as required, because one of them is enough; run() refuses a call
    // that brings neither.
    QJsonObject labels = JsonSchema::typed("array");
    labels.insert(QStringLiteral("items"), JsonSchema::typed("string"));
    return JsonSchema::objectSchema(QJsonObject{{QStringLiteral("labels"), labels},
                                                {QStringLiteral("search"), JsonSchema::typed("string")}});
}

QString ResolveSteelProfilesTool::icon() const
{
    return kol::familyIcon(name());
}

// A label as the answer repeats it: a long one is cut, saying so.
static QString echoedLabel(const QString &label)
{
    // Counted in QString characters. A label of 100 keeps its first 80 and gains "… (съкратено,
    // 100 знака)", so the reader knows how much was cut.
    constexpr qsizetype kMaxEchoed = 80;
    if (label.size() <= kMaxEchoed)
        return label;
    return label.left(kMaxEchoed) + QStringLiteral("… (съкратено, ")
           + bgnum::counted(label.size(), QStringLiteral("знак"), QStringLiteral("знака")) + QLatin1Char(')');
}

QString ResolveSteelProfilesTool::title(const QJsonObject &input) const
{
    const QJsonArray labels = input.value(QStringLiteral("labels")).toArray();
    if (labels.size() == 1)
        return QStringLiteral("Профил „%1“").arg(echoedLabel(labels.first().toString()));
    return QStringLiteral("Каталогът на профилите");
}

// Resolves the labels in the order given and then appends one line for the search, if there is
// one. The full label goes to resolve(); the shortened form serves the display alone.
ToolResult ResolveSteelProfilesTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(context);
    const kol::steel::Catalog &catalog = kol::steel::Catalog::builtIn();
    const QJsonArray labels = input.value(QStringLiteral("labels")).toArray();
    QStringList lines;
    for (const QJsonValue &v : labels) {
        // A value that isn't a string becomes an empty label and still gets its line, so the
        // answers stay in step with the labels.
        const QString label = v.toString();
        lines << QStringLiteral("„%1“ → %2")
                     .arg(echoedLabel(label), resolvedBody(kol::steel::resolve(label, catalog)));
    }
    const QString search = input.value(QStringLiteral("search")).toString().trimmed();
    if (!search.isEmpty())
        lines << searchLine(search, catalog);
    // Happens when labels is absent or empty and search is blank after trimming.
    if (lines.isEmpty())
        return ToolResult::error(QStringLiteral("Подай labels (надписите) или search."));
    ToolResult r;
    r.text = QStringLiteral("Каталог %1:\n- %2").arg(catalog.version, lines.join(QStringLiteral("\n- ")));
    r.detail = bgnum::counted(labels.size(), QStringLiteral("надпис"), QStringLiteral("надписа"));
    return r;
}

// find_steel_labels

QString FindSteelLabelsTool::name() const
{
    return QStringLiteral("find_steel_labels");
}

QString FindSteelLabelsTool::description() const
{
    return QStringLiteral(
        "Пълнотата на лист по надписите: намира надписите на профили, листове и крепеж на "
        "чертежа (разпознати по каталога — „HEA 200“, „□100.100.5“, „PL 10“, „M16x60“) и кои "
        "НЯМАТ маркировка със същия профил наблизо (radius_cm, по подразбиране 150 cm). Връща "
        "непокритите с текста, мястото и най-близката маркировка със същия профил. Пусни го след "
        "маркирането на всеки лист: всеки непокрит надпис е или елемент за маркиране, или "
        "повторение на вече мерена марка (тогава броят ѝ — set_steel_marks), или нещо, което не "
        "се мери (обясни го в set_steel_scope). show — картинка: непокритите в червено.");
}

QJsonObject FindSteelLabelsTool::schema() const
{
    QJsonObject properties = kol::addRegionProperties(QJsonObject{
        {QStringLiteral("sheet"),
         JsonSchema::typed("string", "Листът на металните конструкции (М1…)")}});
    properties.insert(QStringLiteral("radius_cm"),
                      JsonSchema::typed("number", "До колко далеч от надписа (в реален размер) "
                                                  "трябва да е маркировката, cm (по подразбиране "
                                                  "150)"));
    properties.insert(QStringLiteral("show"), JsonSchema::typed("boolean"));
    return JsonSchema::objectSchema(properties, {QStringLiteral("sheet")});
}

QString FindSteelLabelsTool::icon() const
{
    return kol::familyIcon(name());
}

QString FindSteelLabelsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Надписите на %1").arg(input.value(QStringLiteral("sheet")).toString());
}

// Works in page units throughout: the words of the page are read as labels, matched against the
// book's markups, and the ones left unmarked are reported. The order, the sheet and its scale are
// checked before the drawing is opened.
ToolResult FindSteelLabelsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::OrderBooks books = kol::loadOrderBooks(context);
    const kol::SteelBook &book = books.steel;
    const QString asked = input.value(QStringLiteral("sheet")).toString();
    const kol::Sheet *sheet = book.sheet(asked);
    if (!sheet)
        return ToolResult::error(
            QStringLiteral("Няма лист „%1“ на металните конструкции.").arg(asked));
    // mpp turns page units into metres and is a divisor below, so without a positive value the
    // radius and the distances would have no meaning.
    if (sheet->mpp <= 0)
        return ToolResult::error(QStringLiteral("Листът %1 не е калибриран.").arg(sheet->id));
    const double mpp = sheet->mpp;

    kol::DrawingPage page;
    QString error;
    // The id held by the book is passed on, not the text that was asked for.
    if (!kol::resolveDrawingPage(QJsonObject{{QStringLiteral("sheet"), sheet->id}}, context,
                                 books.sheets, &page, &error))
        return ToolResult::error(error);
    QRectF region(QPointF(0, 0), page.box.size);
    if (input.contains(QStringLiteral("x")) || input.contains(QStringLiteral("width"))) {
        // readRegion() reports failure through a non-empty text, so anything left in it from the
        // call above would be taken for a new failure.
        error.clear();
        region = kol::readRegion(input, page, false, &error);
        if (!error.isEmpty())
            return ToolResult::error(error);
    }
    const double radiusCm = input.value(QStringLiteral("radius_cm")).toDouble(150);

    QList<kol::SteelLabel> labels =
        kol::findSteelLabels(kol::cachedWords(page.path, page.page), region);
    // Several sheets of the book may be set on the same page of the same file. Markups on any of
    // them can cover a label there, so all their ids are collected.
    QList<QString> sheets;
    for (const kol::Sheet &s : book.sheets)
        if (s.file == sheet->file && s.page == sheet->page)
            sheets << s.id;
    // The radius goes from centimetres to metres to page units: 150 cm at mpp 0.02 is 1.5 / 0.02 =
    // 75 units. The marked flag read below depends on this call, so it has to come before the
    // filter.
    kol::markSteelLabels(&labels, book, sheets, radiusCm / 100 / mpp);

    QList<kol::SteelLabel> uncovered;
    for (const kol::SteelLabel &l : labels)
        if (!l.marked)
            uncovered << l;

    ToolResult r;
    r.text = QStringLiteral("%1, участък x %2…%3, y %4…%5: надписи на профили %6, с маркировка "
                            "наблизо %7, НЕПОКРИТИ %8")
                 .arg(kol::drawingPageLabel(page), kol::num(region.left(), 1),
                      kol::num(region.right(), 1), kol::num(region.top(), 1),
                      kol::num(region.bottom(), 1), QString::number(labels.size()),
                      QString::number(labels.size() - uncovered.size()),
                      QString::number(uncovered.size()));
    if (!uncovered.isEmpty()) {
        QStringList lines;
        for (qsizetype k = 0; k < uncovered.size() && k < kListedLabels; ++k) {
            const kol::SteelLabel &l = uncovered.at(k);
            const QPointF c = l.box.center();
            // A nearest number below 1 stands for no markup of that profile. Otherwise the
            // distance is in page units and is scaled for display: 110 units at mpp 0.02 read as
            // 2.2 m.
            lines << QStringLiteral("„%1“ → %2 при [%3, %4]%5")
                         .arg(l.text, l.profile, kol::num(c.x(), 1), kol::num(c.y(), 1),
                              l.nearest < 1
                                  ? QStringLiteral(" — няма маркировка с този профил на листа")
                                  : QStringLiteral(" — най-близо № %1 на %2 m")
                                        .arg(QString::number(l.nearest),
                                             kol::num(l.distance * mpp, 2)));
        }
        r.text += QStringLiteral("\nНепокритите:\n") + lines.join(QLatin1Char('\n'));
        if (uncovered.size() > lines.size())
            r.text += QStringLiteral("\n… още %1").arg(uncovered.size() - lines.size());
        r.text += QStringLiteral("\nВсеки е елемент за маркиране, повторение на мерена марка "
                                 "(броят — set_steel_marks) или нещо, което не се мери "
                                 "(обхватът) — погледни с view_drawing.");
    }
    if (input.value(QStringLiteral("show")).toBool(false)) {
        // The sheet's existing markups come first and the red boxes are appended, so the picture
        // shows the gaps beside what is already covered.
        QList<kol::OverlayShape> shapes = kol::sheetOverlay(books, page);
        for (const kol::SteelLabel &l : uncovered) {
            const QRectF box = l.box.adjusted(-2, -2, 2, 2);
            shapes << kol::OverlayShape{QString(), QPolygonF(box), {}, QColor(220, 0, 0), true};
        }
        // The longer side of the region is fitted to 1400 pixels, but with no more than 8 pixels
        // per unit: a side of 700 gives scale 2, while a side of 100 would give 14 and is held at
        // 8.
        const double scale = std::min(kPicturePx / std::max(region.width(), region.height()), 8.0);
        // Page numbers count from 1 here, and the renderer counts from 0.
        const QImage image = page.doc->render(page.page - 1, region, scale, kPicturePx);
        // A failed rendering costs the picture alone; the text answer is still returned.
        if (!image.isNull())
            r.images << kol::imagePng(kol::annotate(image, region, shapes, true));
    }
    r.detail = QStringLiteral("%1 надписа · непокрити %2").arg(labels.size()).arg(uncovered.size());
    return r;
}

// check_steel

QString CheckSteelTool::name() const
{
    return QStringLiteral("check_steel");
}

QString CheckSteelTool::description() const
{
    return QStringLiteral(
        "Отчетът на металните конструкции: маркировките по раздели с теглото им, марките и броят "
        "им, спецификацията „Стомана“ (по профил, листова стомана, болтове и анкери, общо по "
        "клас), обхватът, грешките и предупрежденията. Когато няма грешки — бутонът „Запази в "
        "Zamrik…“ (.zmq със стоманата; файла го пише програмата).");
}

QJsonObject CheckSteelTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject());
}

QString CheckSteelTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckSteelTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Runs the check once and shares its result between the report, the save buttons and the summary,
// so the three can't disagree about the errors.
ToolResult CheckSteelTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::SteelBook book = kol::loadSteel(context.store, context.orderId);
    if (book.items.isEmpty())
        return ToolResult::error(
            QStringLiteral("Още няма маркировки на металните конструкции."));
    const kol::Issues issues = kol::check(book);
    ToolResult r;
    r.text = kol::steelReport(book, issues);
    r.text += kol::unusedSheetsLine(book.sheets, book.items);
    // The buttons and the sentence that announces them appear together, and just for a book
    // without errors; warnings don't hold them back.
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral(
            "\nКажи на потребителя, че може да изтегли количествата с бутона под този инструмент "
            "— „Запази в Zamrik…“ (.zmq: чертежите с маркировките с материал „Стомана“, профила, "
            "класа и марката; там е и спецификацията „Стомана“). Ти не записваш файлове.");
        r.ui = QVariantMap{{QStringLiteral("actions"),
                            QVariantList{QStringLiteral("open-kolm"),
                                         QStringLiteral("save-zmq-metal")}}};
    }
    // Placement remarks are gathered after the buttons are decided, so they inform the reader
    // without blocking the save.
    const QStringList placement = kol::steelPlacementWarnings(context, book, {});
    if (!placement.isEmpty())
        r.text += QStringLiteral("\nМястото на маркировките (спецификацията на проектанта е за "
                                 "сверка — елементите се маркират на чертежа):\n  ")
                  + placement.join(QStringLiteral("\n  "));
    r.detail = QStringLiteral("%1 маркировки · %2 kg%3")
                   .arg(QString::number(book.items.size()),
                        kol::num(kol::steelSchedule(book).weight, 2),
                        issues.errors.isEmpty()
                            ? QString()
                            : QStringLiteral(" · грешки %1").arg(issues.errors.size()));
    // Errors go ahead of placement remarks, so when the eight lines run out it is the remarks that
    // are cut first.
    r.lines = (issues.errors + placement).mid(0, kCardLines);
    return r;
}
