// Benchmark of the whole-proposal check (tp::p5::proveri) on a generated
// 300-page proposal: 3 000 paragraphs under 160 headings, 300 pictures with
// captions, 40 measure tables; a 2 000-row bill of quantities (.xlsx), a
// technical brief, a schedule of 400 tasks, a requirements file and 1 MB of
// earlier texts. The baseline, measured in the same run, reads
// word/document.xml from the package and passes a bare QXmlStreamReader over
// it. Prints one line per figure: name value unit baseline ratio; the whole
// run and every check of the driver's table and of the stage check are timed
// (medians), memory is the peak of a whole run above the start.
#include "bench/benchstats.h"
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"
#include "formats/zipreader.h"
#include "support/docxpaket.h"
#include "support/xlsxpaket.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

namespace proveriBench {

// The input is computed from running indexes and fixed texts, so its content does not vary between
// runs. prepare writes it into a folder and fills the Vhod that both the whole run and the single
// checks read. main times streamPass first, because its median is the baseline of all later time
// figures, then the whole run, then the checks one by one on a single Kontekst filled by context.
// The checks share that Kontekst, so its findings and reader cache are cleared before each timed
// check. The stage checks come last, as most of them also need the Struktura made from it.
constexpr int kParagraphs = 3000;
constexpr int kPictures = 300;
constexpr int kBillRows = 2000;
constexpr int kTasks = 400;
constexpr qint64 kEarlierBytes = 1024 * 1024;

const QStringList kWorks { QStringLiteral("Изкоп на земни маси"), QStringLiteral("Полагане на бетон C25/30"),
    QStringLiteral("Кофраж на основи"), QStringLiteral("Армировка на плочи"), QStringLiteral("Зидария от тухли"),
    QStringLiteral("Вътрешна мазилка"), QStringLiteral("Полагане на настилка"), QStringLiteral("Монтаж на дограма"),
    QStringLiteral("Хидроизолация на покрив"), QStringLiteral("Боядисване с латекс") };

// Creates the parent folder first, so a path such as stari/g01.md works before stari exists. A
// file that does not open, or takes fewer bytes than given, yields false.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The fill colour repeats after 256 numbers, but the black diagonal starts at row n % 36. Pictures
// 1 and 257 share a colour while their lines start at rows 1 and 5, so no two of the 300 pictures
// have the same pixels.
QByteArray picture(int n)
{
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(qRgb(n % 256, (n * 7) % 256, (n * 13) % 256));
    for (int x = 0; x < 48; ++x)
        image.setPixel(x, (x + n) % 36, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The index drives each number in the text: i = 3 gives the fourth work, участък 3, 103 м2, 15,5
// м3, 5 дни and 7 работници. As i itself is printed, different indexes give different sentences,
// and the same index repeats one word for word.
QString sentence(int i)
{
    const QString &work = kWorks.at(i % kWorks.size());
    return QStringLiteral("%1 в участък %2 се изпълнява с %3 м2 площ и %4 м3 обем, за %5 дни, от бригада от %6 "
                          "работници под контрола на техническия ръководител, съгласно БДС EN 206 и одобрения "
                          "проект, като всяка стъпка се записва в дневника на обекта и се приема от надзора.")
        .arg(work)
        .arg(i)
        .arg(100 + i % 700)
        .arg(QString::number(12.5 + i % 40, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')))
        .arg(2 + i % 30)
        .arg(4 + i % 9);
}

QByteArray proposal()
{
    QString body;
    int paragraphs = 0;
    int pictures = 0;
    int text = 0;
    // Only what goes through p counts towards kParagraphs. The contents field, the picture
    // paragraphs and the table cells are appended to body directly and leave the count alone.
    const auto p = [&](const QString &text, const QString &style = {}) {
        body += docxpaket::p(text, style);
        ++paragraphs;
    };
    p(QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"), QStringLiteral("Title"));
    body += docxpaket::pRuns(docxpaket::slozhnoPole(QStringLiteral(" TOC \\o \"1-3\" \\h ")));
    int section = 0;
    // With these constants the 300th picture falls on the last sentence of section 140, at 2961
    // counted paragraphs. Two more full sections of 19 and the heading of section 143 bring the
    // count to 3000.
    while (paragraphs < kParagraphs) {
        ++section;
        p(section % 4 == 1 ? QStringLiteral("Технология на изпълнение на СМР – част %1").arg(section)
                           : QStringLiteral("Раздел %1 – организация на работите").arg(section),
            QStringLiteral("Heading1"));
        for (int sub = 1; sub <= 3 && paragraphs < kParagraphs; ++sub) {
            // Positions are numbered without gaps across sections: 4, 5, 6 in section 1, then 7,
            // 8, 9. The requirements in prepare name the first of each three, so both formulas
            // must change together.
            p(QStringLiteral("Позиция %1 – %2").arg(section * 3 + sub).arg(kWorks.at((section + sub) % kWorks.size())),
                QStringLiteral("Heading2"));
            for (int i = 0; i < 5 && paragraphs < kParagraphs; ++i) {
                // The count is read before p raises it, so the first sentence, after the title and
                // two headings, is sentence(3).
                p(sentence(paragraphs));
                // Each seventh sentence gets a picture; once kPictures is reached, text stops
                // counting too. The caption goes through p without another test of the limit, so
                // with other constants the count could end one above kParagraphs.
                if (pictures < kPictures && ++text % 7 == 0) {
                    ++pictures;
                    body += docxpaket::pRuns(
                        docxpaket::risunka(QStringLiteral("rIdImg%1").arg(pictures), QStringLiteral("Схема %1").arg(pictures)));
                    p(QStringLiteral("Фигура %1. Схема на стъпката").arg(pictures), QStringLiteral("Caption"));
                }
            }
        }
        // Sections 2, 6, 10 and so on up to 142 get a table. The title row has one cell and the
        // three rows below have two; their labels are the ones prepare lists as атрибути in the
        // requirements.
        if (section % 4 == 2) {
            body += QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>")
                + docxpaket::p(QStringLiteral("МЯРКА %1: Контрол на качеството").arg(section)) + QStringLiteral("</w:tc></w:tr>");
            for (const QString &a : { QStringLiteral("Описание"), QStringLiteral("Срок"), QStringLiteral("Отговорно лице") })
                body += QStringLiteral("<w:tr><w:tc>") + docxpaket::p(a) + QStringLiteral("</w:tc><w:tc>")
                    + docxpaket::p(QStringLiteral("Текст на атрибута.")) + QStringLiteral("</w:tc></w:tr>");
            body += QStringLiteral("</w:tbl>");
        }
    }
    docxpaket::Docx docx(body);
    // Runs to the number of pictures placed, not to kPictures, so each relation and media file has
    // its drawing. The rIdImg number must equal the one in the body, for it ties the drawing to
    // its image.
    for (int i = 1; i <= pictures; ++i) {
        docx.vrazka(QStringLiteral("document"), QStringLiteral("rIdImg%1").arg(i), QStringLiteral("media/image%1.png").arg(i));
        docx.media(QStringLiteral("image%1.png").arg(i), picture(i));
    }
    docx.svoistvo(QStringLiteral("core"), QStringLiteral("dc:title"), QStringLiteral("Техническо предложение"));
    return docx.paket();
}

// Texts are inline strings, so the sheet needs no shared strings table. The first arg fills each
// %1, cell references included. Row 1 holds 1, the second work with участък 1, м2 and 11; there is
// no header row.
QByteArray bill()
{
    QString rows;
    for (int r = 1; r <= kBillRows; ++r) {
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"inlineStr\"><is><t>%2, "
                               "участък %1</t></is></c><c r=\"C%1\" t=\"inlineStr\"><is><t>%3</t></is></c>"
                               "<c r=\"D%1\"><v>%4</v></c></row>")
                    .arg(r)
                    .arg(kWorks.at(r % kWorks.size()), r % 2 ? QStringLiteral("м2") : QStringLiteral("м3"))
                    .arg(10 + r % 500);
    }
    return xlsxpaket::paket(xlsxpaket::kniga({ { QStringLiteral("КСС"), rows } }));
}

// Entries 1, 51 and so on up to 351 are eight summary rows without days or quantities. For the
// others den_krai is den_nachalo plus dni: entry 25 has 7 days and runs from 25 to 32. The latest
// end is that of entry 399, 399 + 2 + 19 = 420, equal to srok_dni, so kTasks and the term belong
// together.
QJsonObject schedule()
{
    QJsonArray zadachi;
    for (int i = 1; i <= kTasks; ++i) {
        if (i % 50 == 1) {
            zadachi.append(QJsonObject { { "id", i }, { "ime", QStringLiteral("ЕТАП %1").arg(i / 50 + 1) },
                { "obobshtavashta", true } });
            continue;
        }
        zadachi.append(QJsonObject { { "id", i }, { "ime", kWorks.at(i % kWorks.size()) }, { "mka", "м2" },
            { "kvo", 100 + i }, { "dni", 2 + i % 20 }, { "den_nachalo", i }, { "den_krai", i + 2 + i % 20 },
            { "hora", 4 + i % 9 },
            { "mehanizacia", QJsonArray { QJsonObject { { "ime", "Багер" }, { "broi", 1 } } } } });
    }
    return QJsonObject { { "zadachi", zadachi }, { "srok_dni", 420 } };
}

bool prepare(const QString &dir, tp::p5::Vhod &vhod)
{
    vhod.docx = dir + QStringLiteral("/predlozhenie.docx");
    vhod.kss = dir + QStringLiteral("/kss.xlsx");
    vhod.ts = dir + QStringLiteral("/ts.txt");
    vhod.iziskvania = dir + QStringLiteral("/iziskvania.md");
    QString earlier;
    // The limit is in UTF-8 bytes, where a Cyrillic letter takes two. Converting the whole string
    // at each step is slow but happens before any measurement. The indexes run 3, 10, 17 and so
    // on, so some sentences, sentence(3) among them, also stand word for word in the proposal.
    for (int i = 0; earlier.toUtf8().size() < kEarlierBytes; ++i)
        earlier += sentence(i * 7 + 3) + QStringLiteral("\n\n");
    QString requirements;
    // Three out of four of these section titles match a proposal heading exactly; sections 1, 5, 9
    // and so on carry the other title there.
    for (int s = 1; s <= 40; ++s)
        requirements += QStringLiteral("# Раздел %1 – организация на работите\n## Позиция %2\n").arg(s).arg(s * 3 + 1);
    requirements += QStringLiteral("атрибути: Описание; Срок; Отговорно лице\nрискове: Забава на доставките\n");
    // The first failed write skips the remaining ones. The fields below are filled even then, so
    // the caller must test the result before using vhod.
    bool ok = write(vhod.docx, proposal()) && write(vhod.kss, bill())
        && write(vhod.ts, QStringLiteral("Техническа спецификация: бетон C25/30, настилка, мазилка.").toUtf8())
        && write(vhod.iziskvania, requirements.toUtf8())
        && write(dir + QStringLiteral("/stari/g01.md"), earlier.toUtf8());
    vhod.stari = QStringList { dir + QStringLiteral("/stari") };
    vhod.grafik = schedule();
    // None of the svoi and chuzhdi names occurs in the text that proposal generates.
    vhod.svoi = QStringList { QStringLiteral("Ремонт на сграда"), QStringLiteral("гр. Пловдив") };
    vhod.chuzhdi = QStringList { QStringLiteral("гр. Варна"), QStringLiteral("Ремонт на училище") };
    vhod.kategoria = QStringLiteral("III");
    vhod.vazlagane = QStringLiteral("remont");
    vhod.ogranichenieStranici = 300;
    return ok;
}

// Opens, unpacks and parses anew at each call, so the baseline includes all three. A parse error
// also makes atEnd true, so broken XML ends the loop with the elements counted so far.
qint64 streamPass(const QString &path)
{
    const ZipReader zip(path);
    QXmlStreamReader reader(zip.read(QStringLiteral("word/document.xml")).data);
    qint64 elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return elements;
}

// The run context as the driver makes it.
void context(tp::p5::Kontekst &k, const tp::p5::Vhod &vhod, QStringList &notes)
{
    // k keeps the addresses of vhod and notes, so both must outlive it; main declares them before
    // k.
    k.vhod = &vhod;
    k.grafik = vhod.grafik;
    k.imaGrafik = !vhod.grafik.isEmpty();
    k.chetec.vanshenChetec = vhod.chetec;
    k.chetec.preduprezhdenia = &notes;
    k.belezhki = &notes;
    tp::p5::chetiDocx(vhod.docx, &k.docx);
    // The lower-cased names must be complete before the next call, which takes them as an
    // argument.
    for (const QString &name : vhod.svoi)
        k.svoiMalki.append(name.toLower());
    k.chuzhdi = tp::p5::chuzhdiZaTarsene(vhod.chuzhdi, k.svoiMalki);
    // Stores positions in k.docx.abzaci, not copies, so it must follow chetiDocx, and abzaci must
    // not be reordered afterwards.
    for (int i = 0; i < k.docx.abzaci.size(); ++i) {
        if (!k.docx.abzaci.at(i).tocStil)
            k.skanirani.append(i);
    }
    k.srok = tp::p5::srokNaProverkata(vhod, k.grafik);
}

// A value of 500 over a baseline of 200 prints the ratio 2.50. A baseline of zero or less prints
// 0.00 instead of being divided by.
void line(const QString &name, double value, const char *unit, double baseline)
{
    std::printf("%s %.1f %s %.1f %.2f\n", qPrintable(name), value, unit, baseline,
        baseline > 0 ? value / baseline : 0.0);
}

} // namespace proveriBench

int main(int argc, char **argv)
{
    using namespace proveriBench;
    using tp::p5::Kontekst;
    using tp::p5::Struktura;
    QCoreApplication app(argc, argv);
    // Without an argument there are 3 repetitions. Text that is not a number converts to 0 and is
    // raised to 1.
    const int reps = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    // Deletes the folder with its files when main returns, on the error paths too.
    QTemporaryDir dir;
    tp::p5::Vhod vhod;
    if (!dir.isValid() || !prepare(dir.path(), vhod)) {
        std::fprintf(stderr, "cannot prepare the proposal\n");
        return 1;
    }

    // Adds up the elements of all passes, which gives the baseline work a used result; the last
    // print divides by reps to get one pass.
    qint64 sink = 0;
    const double baseStart = bench::resetPeak();
    const double base = bench::medianMs(reps, [&] { sink += streamPass(vhod.docx); });
    const double basePeak = bench::peakMb() - baseStart;

    tp::p5::Rezultat last;
    const double start = bench::resetPeak();
    const double whole = bench::medianMs(reps, [&] {
        // Frees the previous result first. Otherwise the old and the new one would be in memory
        // together and raise the measured peak.
        last = {};
        last = tp::p5::proveri(vhod);
    });
    const double peak = bench::peakMb() - start;
    // Checked before anything is printed, since the time of a run that could not read the document
    // would be no figure for the check.
    if (!last.greshkaDocx.isEmpty()) {
        std::fprintf(stderr, "the proposal did not read: %s\n", qPrintable(last.greshkaDocx));
        return 1;
    }
    line(QStringLiteral("proveri_300pages"), whole, "ms", base);
    line(QStringLiteral("proveri_peak"), peak, "MB", basePeak);

    // Every check alone on a context prepared once; the reader's cache is
    // emptied before each run so that every check reads its files itself.
    QStringList notes;
    Kontekst k;
    context(k, vhod, notes);
    // Reads into a fresh object each time, so k.docx stays as the checks need it.
    const double extraction = bench::medianMs(reps, [&] {
        tp::p5::DocxTekst d;
        tp::p5::chetiDocx(vhod.docx, &d);
    });
    line(QStringLiteral("proveri_extraction"), extraction, "ms", base);
    tp::p5::Rezultat akti;
    // The table needs one signature for all checks. Those with further arguments are wrapped in
    // lambdas, and akti is captured by reference, so it must live as long as the table.
    const QList<std::pair<const char *, std::function<void(Kontekst &)>>> checks {
        { "chuzhdi", tp::p5::proveriChuzhdi }, { "oboznachenia", tp::p5::proveriOboznachenia },
        { "selishta", tp::p5::proveriSelishta }, { "svoistva", tp::p5::proveriSvoistva },
        { "azbuki", tp::p5::proveriAzbuki }, { "poredni", tp::p5::proveriPoredniIDrobni },
        { "desetichna", tp::p5::proveriDesetichnaTochka }, { "kategoria", tp::p5::proveriKategoria },
        { "vazlagane", tp::p5::proveriVazlagane }, { "obem", tp::p5::proveriObem },
        { "zabraneni", tp::p5::proveriZabraneni }, { "ostatatsi", tp::p5::proveriOstatatsi },
        { "nadpisi", tp::p5::proveriNadpisi }, { "srokove", tp::p5::proveriSrokove },
        { "mashini", tp::p5::proveriMashini }, { "akti", [&akti](Kontekst &c) { tp::p5::proveriAkti(c, akti); } },
        { "format", tp::p5::proveriFormat }, { "tehnologii", tp::p5::proveriTehnologii },
        { "struktura", tp::p5::proveriStruktura },
        { "chisla", [](Kontekst &c) {
             // A copy made for each run, so whatever the check does with the list does not reach
             // vhod.
             QStringList stari = c.vhod->stari;
             tp::p5::proveriChisla(c, tp::p5::abzaciNaTyaloto(c.docx), c.srok, stari);
         } },
    };
    // Clearing nahodki makes found the count of one run rather than a sum over the repetitions.
    // Both clears are inside the timed body.
    const auto time = [&](const char *name, const std::function<void(Kontekst &)> &check) {
        int found = 0;
        const double ms = bench::medianMs(reps, [&] {
            k.nahodki.clear();
            k.chetec.kesh.clear();
            check(k);
            found = int(k.nahodki.size());
        });
        line(QStringLiteral("proveri_check_%1").arg(QLatin1String(name)), ms, "ms", base);
        return found;
    };
    int findings = 0;
    for (const auto &[name, check] : checks)
        findings += time(name, check);

    // Built once, outside the timing of the stage checks, so their figures leave out the setup
    // measured next. The lambdas below hold s by reference.
    const Struktura s = tp::p5::pripraviStruktura(k);
    // Does not empty the reader's cache, so this is the setup with whatever kesh already holds.
    const double setup = bench::medianMs(reps, [&] { (void)tp::p5::pripraviStruktura(k); });
    line(QStringLiteral("proveri_stage_setup"), setup, "ms", base);
    const QList<std::pair<const char *, std::function<void(Kontekst &)>>> stage {
        { "pozicii", [&s](Kontekst &c) { tp::p5::proveriPozicii(c, s); } },
        { "vidove", [&s](Kontekst &c) { tp::p5::proveriVidoveBezBlok(c, s); } },
        { "biblioteka", tp::p5::proveriBiblioteka },
        { "osnova", [&s](Kontekst &c) { tp::p5::proveriOsnova(c, s); } },
        { "prepratki", [&s](Kontekst &c) { tp::p5::proveriPrepratki(c, s); } },
        { "zaglavia", [&s](Kontekst &c) { tp::p5::proveriZaglaviaIGrafik(c, s); } },
        { "tablici", tp::p5::proveriTablici },
        { "iziskvania", [&s](Kontekst &c) { tp::p5::proveriIziskvania(c, s); } },
        { "materiali", [&s](Kontekst &c) { tp::p5::proveriMateriali(c, s); } },
        { "povtorenia", [&s](Kontekst &c) { tp::p5::proveriPovtorenia(c, s); } },
    };
    // The returned counts are dropped, so the findings printed below as those of the checks alone
    // come from the first table.
    for (const auto &[name, check] : stage)
        time(name, check);

    std::printf("# docx %.1f MB, %lld elements, %d records, %d pictures, %d findings of the whole run "
                "(%d by the checks alone)\n",
        double(QFileInfo(vhod.docx).size()) / (1 << 20), sink / reps, int(k.docx.abzaci.size()),
        int(k.docx.snimki.size()), int(last.nahodki.size()), findings);
    return 0;
}
