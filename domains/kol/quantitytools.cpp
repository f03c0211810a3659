/*
 * Two tools that report on the book of the current order, one on its elements and one on its
 * rebar. Both runs take the same path: stop with an error when there is no order or nothing to
 * report, load and check the book, then fill a ToolResult with a long text, a one-line detail and
 * the first errors. Errors from the check decide whether the buttons are attached; gaps such as
 * sheets without elements or bars without a shape are reported but do not hold them back.
 */
#include "domains/kol/quantitytools.h"
#include "core/bgcount.h"

#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/num.h"
#include "domains/kol/rebar.h"
#include "domains/kol/report.h"

#include <QVariantList>

#include <algorithm>

namespace {

// The schema admits nothing but an empty object, which is why both runs ignore their input.
QJsonObject noInput()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

// The buttons under the step of a book free of errors.
QVariantMap bookActions()
{
    return QVariantMap{{QStringLiteral("actions"),
                        QVariantList{QStringLiteral("open-kol"), QStringLiteral("save-zmq")}}};
}

QStringList firstErrors(const QStringList &errors)
{
    // A list shorter than eight is returned whole. Nothing is lost by the cut: the quantities tool
    // puts the full number of errors in its detail, and the rebar tool writes each one into its
    // text.
    return errors.mid(0, 8);
}

} // namespace

QString CheckQuantitiesTool::name() const
{
    return QStringLiteral("check_quantities");
}

QString CheckQuantitiesTool::description() const
{
    return QStringLiteral("Отчетът: площ, обем и обрамчване по нива и видове, грешките и "
                          "предупрежденията, листовете без елементи. Когато няма грешки, под "
                          "инструмента се появява „Запази в Zamrik…“ (.zmq за „%1“ — чертежите с "
                          "маркировките; файла го пише програмата).")
        .arg(kol::quantitiesModuleName());
}

QJsonObject CheckQuantitiesTool::schema() const
{
    return noInput();
}

QString CheckQuantitiesTool::icon() const
{
    // Icon and title are both looked up by the tool's name, so renaming the tool changes what is
    // asked for here.
    return kol::familyIcon(name());
}

QString CheckQuantitiesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult CheckQuantitiesTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::Book book = kol::loadBook(context.store, context.orderId);
    // Elements alone count here: a book that holds rebar but no elements also stops at this point.
    if (book.elements.isEmpty())
        return ToolResult::error(QStringLiteral("Още няма очертани елементи."));
    // The check takes the whole book, not just its elements, and the same call serves the rebar
    // tool, so both judge a book by the same list of errors.
    const kol::Issues issues = kol::check(book);
    ToolResult r;
    r.text = kol::reportText(book);
    // Ids compared as the check compares them: trimmed, letter case ignored.
    QStringList empty;
    for (const kol::Sheet &s : book.sheets) {
        const bool used = std::any_of(book.elements.cbegin(), book.elements.cend(),
                                      [&s](const kol::Element &e) {
                                          return e.sheet.trimmed().compare(
                                                     s.id.trimmed(), Qt::CaseInsensitive)
                                                 == 0;
                                      });
        if (!used)
            empty << s.id;
    }
    if (!empty.isEmpty())
        r.text += QStringLiteral("\nЛистове без елементи: %1 (нормално за детайли и разрези).")
                      .arg(empty.join(QStringLiteral(", ")));
    // The sentence about the button and the button itself hang on one condition, so the text does
    // not promise a button that is missing.
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли количествата с бутона "
                                 "под този инструмент — „Запази в Zamrik…“ (.zmq за „%1“: "
                                 "чертежите с маркировките, по страница за всеки вид). Ти не "
                                 "записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        r.ui = bookActions();
    }
    double volume = 0;
    double formwork = 0;
    for (const kol::Total &t : kol::totals(book)) {
        volume += t.volume;
        formwork += t.formwork;
    }
    // The separator before the error count sits inside the optional part, so a book free of errors
    // ends cleanly after the formwork. The values go in as strings in a single arg call, which
    // fills the places in one pass.
    r.detail = QStringLiteral("%1 елемента · обем %2 m³ · обрамчване %3 m²%4")
                   .arg(QString::number(book.elements.size()), kol::num(volume, 2),
                        kol::num(formwork, 1),
                        issues.errors.isEmpty()
                            ? QString()
                            : QStringLiteral(" · грешки %1").arg(issues.errors.size()));
    r.lines = firstErrors(issues.errors);
    return r;
}

QString CheckRebarTool::name() const
{
    return QStringLiteral("check_rebar");
}

QString CheckRebarTool::description() const
{
    return QStringLiteral("Отчетът за армировката: прътите, дължината и теглото по диаметри (N и "
                          "ф), общото тегло, позициите без форма (за спецификацията) и грешките. "
                          "Когато няма грешки — бутонът „Запази в Zamrik…“ (.zmq: надписите "
                          "„Армировка“ с формите; ZM7 ги показва в таба „Армировка“ със "
                          "схемите).");
}

QJsonObject CheckRebarTool::schema() const
{
    return noInput();
}

QString CheckRebarTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckRebarTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult CheckRebarTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::Book book = kol::loadBook(context.store, context.orderId);
    if (book.rebars.isEmpty())
        return ToolResult::error(QStringLiteral("Още няма записана армировка."));
    const kol::Issues issues = kol::check(book);
    QStringList diameters;
    double weight = 0;
    // One line per total, while the overall weight is added up from the values themselves and not
    // from the printed figures.
    for (const kol::RebarTotal &t : kol::rebarTotals(book)) {
        diameters << QStringLiteral("- %1%2: %3, %4 m, %5 kg")
                         .arg(t.mark, kol::rebarNumber(t.diameter, 1), bgnum::counted(t.bars, QStringLiteral("прът"), QStringLiteral("пръти")),
                              kol::num(t.length, 2), kol::num(t.weight, 2));
        weight += t.weight;
    }
    QStringList unshaped;
    for (const kol::Rebar &note : book.rebars) {
        const qsizetype items = note.items().size();
        // Positions are printed from 1 but stored in the shapes from 0, hence i - 1 in the test.
        // Note 5 with three items and valid shapes at positions 0 and 2 lists "№ 5/2"; a note with
        // a single item is listed as "№ 5" without a position. A note without items adds nothing.
        for (qsizetype i = 1; i <= items; ++i) {
            // A shape that exists but is not valid counts as missing, the same as none at all.
            const bool shaped = std::any_of(note.shapes.cbegin(), note.shapes.cend(),
                                            [i](const kol::RebarShape &s) {
                                                return s.position == i - 1 && s.isValid();
                                            });
            if (shaped)
                continue;
            unshaped << (items < 2 ? QStringLiteral("№ %1").arg(note.no)
                                   : QStringLiteral("№ %1/%2").arg(note.no).arg(i));
        }
    }
    ToolResult r;
    r.text = QStringLiteral("Надписи: %1. По диаметри:\n%2\nОбщо: %3 kg.")
                 .arg(QString::number(book.rebars.size()), diameters.join(QLatin1Char('\n')),
                      kol::num(weight, 2));
    // The text names at most 40 positions; the detail further down still gives the full number.
    if (!unshaped.isEmpty())
        r.text += QStringLiteral("\nБез форма (за спецификация): %1.")
                      .arg(unshaped.mid(0, 40).join(QStringLiteral(", ")));
    else
        r.text += QStringLiteral("\nВсички позиции имат форма (спецификацията е пълна).");
    for (const QString &e : issues.errors)
        r.text += QStringLiteral("\nГРЕШКА: ") + e;
    // Positions without a shape do not matter here: the buttons appear for an incomplete
    // specification as long as the check found no errors.
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли армировката с бутона "
                                 "под този инструмент — „Запази в Zamrik…“ (.zmq за „%1“). Ти не "
                                 "записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        r.ui = bookActions();
    }
    // The first figure counts the notes, not the bars; the bars are given per diameter in the
    // text.
    r.detail = QStringLiteral("%1 надписа · %2 kg%3")
                   .arg(QString::number(book.rebars.size()), kol::num(weight, 1),
                        unshaped.isEmpty()
                            ? QString()
                            : QStringLiteral(" · без форма %1").arg(unshaped.size()));
    r.lines = firstErrors(issues.errors);
    return r;
}
