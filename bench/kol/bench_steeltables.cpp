// Speed of the steel book's readers at every render and tool call: the
// estimate tables (kol::ks::tablesFor), the whole text (kol::renderSteel) and
// the document's validation (reading the text back and checking the book), of
// 1 000 markups of every method over 4 sheets with an estimate of three rows.
// The baseline, measured in the same run, is kol::computeSteel over the same
// markups alone. Target: each under one second. Prints "name value unit
// baseline-value ratio" and a comment line with the sizes.
#include "bench/benchstats.h"
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/steelquantities.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int Sheets = 4;
constexpr int Markups = 1000;
constexpr int Runs = 5;

// Members take a profile by i % 8 and a group by i % 6. A change in the length of either array
// must be matched in the remainder used in makeBook, or entries are skipped or read past the end.
const char *const kProfiles[] = {"HEA 200", "IPE 240", "RHS 120x60x4", "L 50x5", "UPN 100",
                                 "CHS 48.3x3.2", "SHS 100x5", "FL 60x8"};
const char *const kGroups[] = {"columns", "beams", "trusses", "bracing", "purlins", "railings"};

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// Built from indices alone, so the sizes and sums printed are the same in every run. Markups go to
// the four sheets in turn, 250 on each.
kol::SteelBook makeBook()
{
    kol::SteelBook book;
    for (int s = 0; s < Sheets; ++s) {
        kol::Sheet sheet;
        sheet.id = QStringLiteral("М%1").arg(s + 1);
        sheet.file = QStringLiteral("metal.pdf");
        sheet.page = s + 1;
        sheet.mpp = 0.01;
        book.sheets << sheet;
    }
    // Marks К1 to К20 cover every mark a member below can name. Only members carry one, and their
    // last digit of i is 3 to 9, so К4 to К10 and К14 to К20 are used.
    for (int m = 0; m < 20; ++m)
        book.marks << kol::SteelMark{QStringLiteral("К%1").arg(m + 1), 1 + m % 4, QStringLiteral("оси"), 0};
    for (int i = 0; i < Markups; ++i) {
        kol::SteelItem it;
        it.no = i + 1;
        // The product is taken from the left, (i % 3) * 3, which gives the levels +0,00, +3,00 and
        // +6,00.
        it.level = QStringLiteral("+%1,00").arg(i % 3 * 3);
        it.sheet = book.sheets.at(i % Sheets).id;
        // A grid of 40 columns and 25 rows with cells of 60 by 40. The largest shape is 50 by 30,
        // so no two markups touch, even if all were laid on one sheet.
        const double x = (i % 40) * 60.0;
        const double y = (i / 40) * 40.0;
        // Of every ten markups one is a plate, one a set of bolts, one a series and seven are
        // members: 100, 100, 100 and 700 in all.
        switch (i % 10) {
        case 0: // a plate
            it.group = QStringLiteral("embedded");
            it.kind = QStringLiteral("Плоча");
            it.method = kol::SteelMethod::Plate;
            // Gives the thicknesses 8, 10 and 12 in turn, so plates do not all share one profile.
            it.profile = QStringLiteral("PL %1").arg(8 + i % 3 * 2);
            it.points = rect(x, y, 30, 20);
            break;
        case 1: // bolts
            it.group = QStringLiteral("embedded");
            it.kind = QStringLiteral("Болтове");
            it.method = kol::SteelMethod::Count;
            it.profile = QStringLiteral("M16x60");
            // Four separate points in a row, 5 apart; for this method they are not an outline.
            it.points = QPolygonF({{x, y}, {x + 5, y}, {x + 10, y}, {x + 15, y}});
            break;
        case 2: // a series of purlins
            it.group = QStringLiteral("purlins");
            it.kind = QStringLiteral("Столици");
            it.method = kol::SteelMethod::Series;
            it.profile = QStringLiteral("C 150x50x2");
            it.step = 1.2;
            it.points = rect(x, y, 50, 30);
            break;
        default:
            it.group = QString::fromLatin1(kGroups[i % 6]);
            // Kinds run from Елемент 0 to Елемент 6. The estimate below asks for Елемент 1 and
            // Елемент 2 by this text, and for Плоча, so renaming a kind here leaves its row
            // without markups.
            it.kind = QStringLiteral("Елемент %1").arg(i % 7);
            it.method = kol::SteelMethod::Member;
            it.profile = QString::fromLatin1(kProfiles[i % 8]);
            it.mark = QStringLiteral("К%1").arg(i % 20 + 1);
            // Odd markups carry a length of 6 and even ones 0. As i % 8 has the same parity as i,
            // the length goes with the profile: IPE 240 has 6 in every case, HEA 200 has 0.
            it.labelLength = i % 2 ? 6 : 0;
            it.points = QPolygonF({{x, y}, {x + 50, y + 10}});
            break;
        }
        book.items << it;
    }
    // The estimate is written in its own text form and parsed straight into the book, which saves
    // building sections and rows by hand.
    QList<QString> messages;
    (void)kol::ks::parseTemplate(
        QStringLiteral("СМЕТКА „Метал“\nРАЗДЕЛ „Стомана“\n"
                       "РЕД „1“; „Колони“; „кг“; ТЕГЛО ОТ „Елемент 1“\n"
                       "РЕД „2“; „Листове“; „кг“; ТЕГЛО ОТ „Плоча“\n"
                       "РЕД „3“; „Боя“; „м2“; ПОВЪРХНОСТ ОТ „Елемент 2“\nКРАЙ"),
        &book.estimate, &messages);
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const kol::SteelBook book = makeBook();
    // Rendered once outside the timings, so that the validation below measures reading and
    // checking without the cost of producing the text.
    const QString text = kol::renderSteel(book);
    int rows = 0;
    qsizetype chars = 0;
    int errors = 0;
    double mass = 0;
    const double tablesMs =
        bench::medianMs(Runs, [&] { rows = int(kol::ks::tablesFor(book).markups.rows.size()); });
    const double renderMs = bench::medianMs(Runs, [&] { chars = kol::renderSteel(book).size(); });
    // The list of messages is new in each run, so the printed number of errors belongs to one
    // validation and is not a sum over five. Errors are only reported; they do not change the exit
    // code.
    const double validateMs = bench::medianMs(Runs, [&] {
        QStringList found;
        (void)kol::SteelDocument().validate(text, &found);
        errors = int(found.size());
    });
    // The mass is reset at the start of each run, so the printed kilograms are those of one pass
    // over the book. Printing it also keeps the calculation from being dropped as unused.
    const double computeMs = bench::medianMs(Runs, [&] {
        mass = 0;
        for (const kol::SteelItem &item : book.items)
            mass += kol::computeSteel(book, item).mass;
    });
    std::printf("# steel book: %d markups on %d sheets, %d table rows, %lld characters of text, "
                "%d validation errors, %.0f kg; target under 1000 ms each\n",
                Markups, Sheets, rows, static_cast<long long>(chars), errors, mass);
    // Captures computeMs by reference and divides by it, so it must follow the baseline
    // measurement. A baseline of zero prints a ratio of 0 in place of a division by zero.
    const auto line = [&](const char *name, double ms) {
        std::printf("%s %.2f ms %.2f %.2f\n", name, ms, computeMs, computeMs > 0 ? ms / computeMs : 0.0);
    };
    line("steel_tables_ms", tablesMs);
    line("steel_render_ms", renderMs);
    line("steel_validate_ms", validateMs);
    return 0;
}
