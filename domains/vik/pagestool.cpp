// set_vik_pages: what each page of the order's PDF drawings is (profile,
// plan, assembly plan, detail, other), with its title, routes and note. The
// inventory is synchronised with the inputs at every call; a call writes
// all of its pages or none.
#include "agent/tools/jsonschema.h"
#include "domains/vik/compute.h"
#include "domains/vik/names.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonArray>

namespace {

// Each element of the call passes through pagestool::describe, which changes a copy of the book in
// memory. run() saves that copy once, when no element failed, and builds its reply from the totals
// that vik::compute finds in it.
class SetVikPagesTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("set_vik_pages"); }
    QString description() const override
    {
        return QStringLiteral(
            "Описът на страниците на прикачените чертежи — веднага след list_drawings, преди "
            "преписването: за ВСЯКА страница на всеки PDF какво е тя.\n"
            "- kind: profile — надлъжен профил; plan — ситуация; assembly — монтажен план; "
            "detail — типов напречен профил, детайл, схема на възел, спецификация; other — "
            "всичко друго (записка, списък, лист на друга част, дубликат на друга страница — с "
            "бележка защо);\n"
            "- title: от антетката или от надписа на чертежа;\n"
            "- routes (за надлъжен профил): трасетата на страницата, наименувани ТОЧНО като в "
            "заглавията на профилите (напр. „Кл.8(з.III)“); профил, който продължава на втора "
            "страница, е едно трасе и се казва и на двете страници;\n"
            "- поредни страници с едно и също описание: page и to.\n"
            "Описаното се допълва и поправя: подаваш само страниците, които описваш сега.\n"
            "Програмата следи работата по описа: всяко трасе в него трябва да е записано "
            "(write_vik_route), всяка ситуация и всеки монтажен план — калибрирани (set_vik_sheet) "
            "и огледани; докато има неописана страница или нещо от описа не е направено, сметката "
            "е незавършена.");
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        QJsonObject kind = textField(
            "profile — надлъжен профил; plan — ситуация; assembly — монтажен план; detail — "
            "типов напречен профил, детайл, схема на възел, спецификация; other — всичко друго "
            "(с бележка)");
        QJsonArray ids;
        // The allowed values come from the pageKinds table, so a kind added there reaches the
        // schema by itself. The descriptions here and the message in describe() name the kinds by
        // hand and must be extended with it.
        for (const PageKindInfo &row : pageKinds())
            ids << row.id;
        kind.insert(QStringLiteral("enum"), ids);
        const QJsonObject page = JsonSchema::objectSchema(
            {{QStringLiteral("file"), textField("Името на прикачения PDF")},
             {QStringLiteral("page"), integerField(1, "Страницата (от 1)")},
             {QStringLiteral("to"),
              integerField(1, "Последната страница, когато поредни страници са с едно и също "
                              "описание (напр. обяснителна записка от 24 страници)")},
             {QStringLiteral("kind"), kind},
             {QStringLiteral("title"),
              textField("Заглавието от антетката или от надписа на чертежа")},
             {QStringLiteral("routes"),
              textsField("Надлъжен профил: трасетата на страницата, с имената точно от "
                         "заглавията на профилите")},
             {QStringLiteral("note"),
              textField("Бележка — за other: защо (дубликат на стр. 20, обяснителна записка, "
                        "извън сметката по искане на потребителя)")}},
            {QStringLiteral("file"), QStringLiteral("page"), QStringLiteral("kind")});
        QJsonObject pages = JsonSchema::arrayOf(page, 1);
        pages.insert(QStringLiteral("description"), QStringLiteral("Страниците, които описваш сега"));
        return JsonSchema::objectSchema({{QStringLiteral("pages"), pages}},
                                        {QStringLiteral("pages")});
    }
    QString icon() const override { return QStringLiteral("library_books"); }
    QString title(const QJsonObject &input) const override
    {
        return QStringLiteral("Опис на страниците: %1").arg(vik::arraySize(input, "pages"));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

namespace pagestool {

// The largest page the inventory lists of the file; 0 when it lists none.
int inventoryPages(const vik::Book &book, const QString &name)
{
    // The highest page number is taken, not the number of entries. A file without entries gives 0,
    // which describe() reports as not being a PDF drawing.
    int last = 0;
    for (const vik::PageEntry &entry : book.pages)
        if (vik::keyEqual(entry.file, name))
            last = qMax(last, entry.page);
    return last;
}

// Reads one element and sets its pages; false with the error line.
bool describe(const QJsonObject &element, const QString &label, const ToolContext &context,
              vik::Book &book, int *described, QString *error)
{
    const QString given = element.value(QStringLiteral("file")).toString().trimmed();
    // An empty name is not looked up. It gives an empty object and ends in the same message as an
    // unknown file.
    const QJsonObject found =
        given.isEmpty() ? QJsonObject() : context.store->findInput(context.orderId, given);
    // From here on the stored name replaces the one given, so the inventory is searched and the
    // messages are written with the spelling of the store.
    const QString name = found.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        *error = QStringLiteral("%1: няма прикачен файл „%2“ (list_drawings показва чертежите).")
                     .arg(label, given);
        return false;
    }
    const int count = inventoryPages(book, name);
    if (count <= 0) {
        *error = QStringLiteral("%1: „%2“ не е PDF чертеж — в описа са само страниците на "
                                "прикачените PDF.")
                     .arg(label, name);
        return false;
    }
    // A missing, fractional or non-numeric page reads as 0 and is refused by the range test below.
    const int first = element.value(QStringLiteral("page")).toInt(0);
    // A to that is present but unreadable becomes 0 and fails as last < first, instead of silently
    // describing one page only.
    const int last = element.contains(QStringLiteral("to"))
                         ? element.value(QStringLiteral("to")).toInt(0)
                         : first;
    // The whole range must fit: for a file of 8 pages, page 7 with to 9 is refused and the message
    // names 7–9.
    if (first < 1 || last < first || last > count) {
        const QString range = first == last
                                  ? QString::number(first)
                                  : QStringLiteral("%1–%2").arg(first).arg(last);
        *error = QStringLiteral("%1: „%2“ е с %3 страници — %4 е извън тях.")
                     .arg(label, name, QString::number(count), range);
        return false;
    }
    vik::PageKind kind = vik::PageKind::None;
    if (!vik::findPageKind(element.value(QStringLiteral("kind")).toString(), &kind)) {
        *error = QStringLiteral("%1: kind е profile, plan, assembly, detail или other.").arg(label);
        return false;
    }
    QStringList routes;
    for (const QJsonValue &v : element.value(QStringLiteral("routes")).toArray()) {
        // Blanks are folded before the comparison, so names differing only in spacing runs count
        // once. The order given is kept.
        const QString route = v.toString().simplified();
        if (!route.isEmpty() && !routes.contains(route))
            routes << route;
    }
    // Detail and other pages refuse route names, while plan and assembly pages may carry them.
    if (!routes.isEmpty() && (kind == vik::PageKind::Detail || kind == vik::PageKind::Other)) {
        *error = QStringLiteral("%1: routes са за страница с надлъжен профил, а видът е „%2“.")
                     .arg(label, vik::pageKindName(kind));
        return false;
    }
    // One list of names would otherwise be copied to every page of the range. A to equal to page
    // passes, since that is still a single page.
    if (!routes.isEmpty() && last > first) {
        *error = QStringLiteral("%1: трасетата се казват страница по страница — без to.").arg(label);
        return false;
    }
    const QString title = element.value(QStringLiteral("title")).toString().simplified();
    const QString note = element.value(QStringLiteral("note")).toString().simplified();
    // Every test stands before this loop, so an element with an error has changed no entry.
    for (int page = first; page <= last; ++page) {
        // A page number within the range may have no entry of its own. It is skipped and not
        // counted.
        vik::PageEntry *entry = book.pageOf(name, page);
        if (!entry)
            continue;
        // The four fields are replaced together. Describing a page again without title, note or
        // routes therefore clears the earlier ones, so a correction has to repeat what should
        // stay.
        entry->kind = kind;
        entry->title = title;
        entry->routes = routes;
        entry->note = note;
        ++*described;
    }
    return true;
}

// "„Кл.1“ — стр. 7, 8" for every route the inventory names on more than one
// page, the first 12 joined by "; ".
QString routesOnSeveralPages(const vik::Book &book)
{
    // The hashes have no order, so this list keeps the routes in the order in which the inventory
    // first names them.
    QStringList keys;
    QHash<QString, QString> names;
    QHash<QString, QStringList> pages;
    for (const vik::PageEntry &entry : book.pages) {
        for (const QString &route : entry.routes) {
            // Spellings such as "Клон 1" and "клон1" share a key and are gathered as one route.
            // The first spelling met is the one shown.
            const QString key = vik::routeKey(route);
            if (!names.contains(key)) {
                keys << key;
                names.insert(key, route);
            }
            pages[key] << QString::number(entry.page);
        }
    }
    QStringList parts;
    for (const QString &key : std::as_const(keys)) {
        const QStringList &p = pages[key];
        if (p.size() > 1)
            parts << QStringLiteral("„%1“ — стр. %2").arg(names.value(key), p.join(QStringLiteral(", ")));
    }
    if (parts.size() <= 12)
        return parts.join(QStringLiteral("; "));
    return parts.mid(0, 12).join(QStringLiteral("; ")) + QStringLiteral(" …");
}

} // namespace pagestool

// The book is opened, changed in memory, computed and only then saved. Each return before
// saveVikBook leaves the new descriptions unsaved.
ToolResult SetVikPagesTool::run(const QJsonObject &input, const ToolContext &context)
{
    // The book and its version are filled by the same opening and go together into saveVikBook, so
    // they must not be mixed with those of another opening.
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    if (!vik::openForWriting(context, true, &book, &version, &refusal))
        return refusal;
    if (book.pages.isEmpty())
        return ToolResult::error(QStringLiteral(
            "Няма прикачени PDF чертежи — помоли потребителя да ги прикачи (от закачена папка — "
            "attach_from_folder)."));
    const QJsonArray elements = input.value(QStringLiteral("pages")).toArray();
    // The schema marks pages as required, but a missing or empty list is still answered here with
    // the fields expected.
    if (elements.isEmpty())
        return ToolResult::error(QStringLiteral(
            "pages — страниците, които описваш: file, page, kind, title, а за надлъжен профил и "
            "routes."));
    QStringList errors;
    int described = 0;
    // The loop goes on after a failed element, so that one reply lists the errors of the whole
    // call. Labels count from 1. When two elements name the same page, the later one wins.
    for (int k = 0; k < elements.size(); ++k) {
        QString error;
        if (!pagestool::describe(elements.at(k).toObject(), QStringLiteral("pages[%1]").arg(k + 1),
                                 context, book, &described, &error))
            errors << error;
    }
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Описът не е записан:\n- ")
                                 + errors.join(QStringLiteral("\n- ")));

    // Computed before saving because the summary of the save needs the totals with the new
    // descriptions in them.
    const vik::Result r = vik::compute(book);
    // This counts the described pages of the whole inventory, while described counts those set by
    // this call. With 24 pages and 4 still open it is 20, even if the call set only 3.
    const int done = r.pageCount - r.undescribedPages;
    const ToolResult saved =
        saveVikBook(context, book, version,
                    QStringLiteral("опис на страниците: %1 от %2").arg(done).arg(r.pageCount));
    if (saved.isError)
        return saved;

    QStringList text;
    text << QStringLiteral("Описани са %1 страници; общо описани %2 от %3.")
                .arg(described)
                .arg(done)
                .arg(r.pageCount);
    text << QStringLiteral("По вид: надлъжни профили %1 (трасета по описа %2, записани %3) · "
                           "ситуации %4 · монтажни планове %5 · детайли %6 · друго %7.")
                .arg(r.profilePages)
                .arg(r.inventoryRoutes)
                .arg(r.writtenRoutes)
                .arg(r.planPages)
                .arg(r.assemblyPages)
                .arg(r.detailPages)
                .arg(r.otherPages);
    const QString several = pagestool::routesOnSeveralPages(book);
    if (!several.isEmpty())
        text << QStringLiteral("На повече от една страница (едно трасе — един запис с "
                               "write_vik_route, километражът продължава): %1.")
                    .arg(several);
    // The unfinished list can hold other work as well, so only lines about the inventory are
    // picked, by how they begin. The beginnings must match the wording of those lines: if it
    // changes, they drop out here and the reply says that nothing remains.
    QStringList open;
    for (const QString &line : r.unfinished) {
        for (const char *head : {"Неописани страници", "Надлъжни профили без трасета",
                                 "Непреписани надлъжни профили", "Ситуации и монтажни планове"}) {
            if (line.startsWith(QString::fromUtf8(head))) {
                open << line;
                // A line is taken once, even if more than one beginning should fit it.
                break;
            }
        }
    }
    // An empty line sets the remaining work apart from the totals.
    text << QString();
    if (!open.isEmpty())
        text << QStringLiteral("По описа остава:")
             << QStringLiteral("- ") + open.join(QStringLiteral("\n- "));
    else
        text << QStringLiteral("По описа няма необработено: всяка страница е описана, профилите "
                               "са преписани, листовете — калибрирани.");

    ToolResult result;
    result.text = text.join(QLatin1Char('\n'));
    result.detail = QStringLiteral("%1 от %2 страници · профили %3 · ситуации %4 · монтажни "
                                   "планове %5")
                        .arg(done)
                        .arg(r.pageCount)
                        .arg(r.profilePages)
                        .arg(r.planPages)
                        .arg(r.assemblyPages);
    // The same totals as in the text, one kind to a line. The line for undescribed pages is added
    // only when there are some.
    result.lines << QStringLiteral("Надлъжни профили — %1 (трасета %2)")
                        .arg(r.profilePages)
                        .arg(r.inventoryRoutes)
                 << QStringLiteral("Ситуации — %1").arg(r.planPages)
                 << QStringLiteral("Монтажни планове — %1").arg(r.assemblyPages)
                 << QStringLiteral("Детайли — %1").arg(r.detailPages)
                 << QStringLiteral("Друго — %1").arg(r.otherPages);
    if (r.undescribedPages > 0)
        result.lines << QStringLiteral("Неописани — %1").arg(r.undescribedPages);
    return result;
}

} // namespace

namespace vik {

// Hands out a new tool on each call and keeps no pointer to it.
Tool *newSetVikPagesTool()
{
    return new SetVikPagesTool;
}

} // namespace vik
