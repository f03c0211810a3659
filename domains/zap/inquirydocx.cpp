// The inquiry's Word letter: its cover and chapters in the assembler's
// Markdown, the figure pictures as PNG files beside them, and the assembly.
// Every text of the inquiry enters the Markdown as plain text, so that only
// the lines written here are markup.
#include "domains/zap/inquirydocx.h"

#include "domains/zap/figures.h"
#include "domains/zap/textform.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zap {

namespace {

namespace letter {

constexpr int kPictureSizePx = 2600;
// Width divided by height, from which a picture goes on a landscape page. 2600 by 1500 is about
// 1.73 and is set 25 cm wide; 2600 by 1600 is 1.625 and stays upright at 17 cm.
constexpr double kWideRatio = 1.7;
constexpr int kWideWidthCm = 25;
constexpr int kUprightWidthCm = 17;

const QChar kZeroWidthSpace(0x200B);

// Plain text inside a line: the openings of includes, pictures, comments and
// markers are broken by an invisible space (the markers' brackets become
// their look-alikes), so the assembler reads them as letters.
QString plain(QString text)
{
    text.replace(QStringLiteral("{{"), QStringLiteral("{\u200B{"));
    text.replace(QStringLiteral("!["), QStringLiteral("!\u200B["));
    text.replace(QStringLiteral("<!--"), QStringLiteral("<\u200B!--"));
    text.replace(QChar(0x27E6), QChar(0x301A));
    text.replace(QChar(0x27E7), QChar(0x301B));
    return text;
}

// Plain text as a line of its own: also what would begin a heading, a
// table, a box, a quote, a rule, a caption or a positions list at the start
// of a line begins after an invisible space.
QString plainLine(const QString &text)
{
    // Dashes, asterisks and underscores count only when they fill the whole line, so "---" is
    // broken but "--- бележка" is not. The words match in either case: "Фигура 2 показва" would
    // otherwise be read as a caption. The pattern looks at the very first character, so callers
    // pass lines already trimmed.
    static const QRegularExpression start(
        QStringLiteral("^(#|\\||:::|>|\\\\|-{3,}$|\\*{3,}$|_{3,}$|таблица|табл\\.|фигура|фиг\\.|"
                       "отнася се за позици)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString out = plain(text);
    if (start.match(out).hasMatch())
        out.prepend(kZeroWidthSpace);
    return out;
}

QString line(const QString &text)
{
    // plain() comes last, so the openings are broken in the text exactly as it will be written.
    return plain(oneLine(text));
}

QString cell(const QString &text)
{
    QString out = oneLine(text);
    // A pipe inside the text would end the cell and shift the columns after it; "а|б" is written
    // as "а/б".
    out.replace(QLatin1Char('|'), QLatin1Char('/'));
    return plain(out);
}

// The non-empty lines of a text, each trimmed.
QStringList paragraphLines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// One chapter's lines; a heading or paragraph is followed by an empty line.
struct Lines
{
    QStringList lines;

    void block(const QString &text) { lines << text << QString(); }
    void paragraphs(const QString &text)
    {
        // Each source line becomes a paragraph of its own, which keeps the line breaks of the
        // inquiry in the letter.
        for (const QString &p : paragraphLines(text))
            block(plainLine(p));
    }
};

void recordsChapter(Lines &md, const QString &heading, const QString &intro,
                    const QList<Zadalzhenie> &records)
{
    md.block(QStringLiteral("# %1").arg(heading));
    md.block(intro);
    for (const Zadalzhenie &r : records) {
        // The first line follows the bold id and so does not begin a Markdown line; plain() is
        // enough for it. The later lines stand alone and need plainLine(). A record without text
        // still shows its id and its ground.
        const QStringList text = paragraphLines(r.tekst);
        md.block(QStringLiteral("**%1.** %2").arg(plain(r.id), text.isEmpty() ? QString() : plain(text.first())));
        for (qsizetype i = 1; i < text.size(); ++i)
            md.block(plainLine(text.at(i)));
        md.block(QStringLiteral("*Основание: %1.*").arg(line(r.osnovanie)));
    }
}

// The figures chapter; false with the reason at the first figure that
// cannot be drawn or written.
bool figuresChapter(const OrderStore *store, const QString &orderId, const QList<Figura> &figures,
                    const QString &pictureDir, QHash<QString, QString> *pictures, Lines &md,
                    QString *error)
{
    md.block(QStringLiteral("# Детайли и схеми"));
    md.block(QStringLiteral("Детайлите са от одобрения проект; маркировките и схемите показват местата и "
                            "решенията, които влияят на цената и на организацията на работите. При "
                            "разминаване меродавен е проектът."));
    // One cache for the whole chapter, so several clips of the same montage cost a single build.
    FiguraCache cache;
    // The orientation in force at this point of the text. The chapter starts upright, and the
    // closing marker after the loop brings it back to that.
    bool landscape = false;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const Figura &f = figures.at(i);
        QList<QString> legend;
        QString source;
        QString why;
        const QImage image = figuraImage(store, orderId, f, kPictureSizePx, &legend, &source, &why, &cache);
        if (image.isNull()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(f.id, why);
            return false;
        }
        // replace() changes the string in place, so it works on a copy and f.id stays intact for
        // the messages. "Ф-01" becomes the reference "figuri/f-01.png".
        QString id = f.id;
        const QString reference = QStringLiteral("figuri/%1.png").arg(id.replace(QStringLiteral("Ф-"), QStringLiteral("f-")));
        // The slash becomes a hyphen so that the file lies directly in pictureDir, as
        // "figuri-f-01.png", and no subfolder has to be created.
        const QString path = pictureDir + QLatin1Char('/') + QString(reference).replace(QLatin1Char('/'), QLatin1Char('-'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) {
            if (error)
                *error = QStringLiteral("Фигурата %1 не може да се приготви.").arg(f.id);
            return false;
        }
        file.close();
        // The Markdown names the reference and the map leads from it to the file. Figure ids must
        // differ: a second figure with the same id would overwrite the file and the entry of the
        // first.
        pictures->insert(reference, path);

        // The cast avoids integer division, which would turn 2600 / 1500 into 1 and make the
        // picture upright.
        const bool wide = image.height() > 0 && double(image.width()) / image.height() >= kWideRatio;
        // A change of orientation gets its own marker, and a page marker is written only when the
        // orientation stays. Upright, wide, wide, upright gives nothing, landscape, page,
        // portrait. The first figure needs no page marker because docxInput() puts a break before
        // the chapter.
        if (wide != landscape) {
            md.lines << (wide ? QStringLiteral("<!-- landscape -->") : QStringLiteral("<!-- portrait -->"));
            landscape = wide;
        } else if (i > 0) {
            md.lines << QStringLiteral("<!-- page -->");
        }
        md.block(QStringLiteral("## %1").arg(line(f.nadpis)));
        QString alt = line(f.nadpis);
        // A closing bracket in the caption would end the picture's alternative text early and
        // spoil the link after it.
        alt.replace(QLatin1Char(']'), QLatin1Char(')'));
        md.block(QStringLiteral("![%1](%2){w=%3}")
                     .arg(alt, reference, QString::number(landscape ? kWideWidthCm : kUprightWidthCm)));
        for (const QString &l : std::as_const(legend))
            md.lines << QStringLiteral("- %1").arg(plain(l));
        // The empty line closes the list, so the explanation or the source does not run on into
        // its last item.
        if (!legend.isEmpty())
            md.lines << QString();
        md.paragraphs(f.poyasnenie);
        md.block(QStringLiteral("*Източник: %1.*").arg(plain(source)));
    }
    // Without this the chapters after the figures would stay on landscape pages.
    if (landscape)
        md.lines << QStringLiteral("<!-- portrait -->");
    return true;
}

} // namespace letter

} // namespace

bool docxInput(const OrderStore *store, const QString &orderId, const Zapitvane &z,
               const QByteArray &templateDocx, const QString &pictureDir, tp::AssembleInput *input,
               QString *error, int *figureCount)
{
    using letter::blank;
    using letter::cell;
    using letter::line;
    using letter::Lines;
    // Everything is gathered in a local and moved out at the end, so a figure that fails leaves
    // `input` and `figureCount` as they were. Pictures already written stay in pictureDir, which
    // belongs to the caller.
    tp::AssembleInput in;
    in.templateDocx = templateDocx;
    in.cover = store ? tp::orderCover(store, orderId) : tp::Cover();
    in.cover.zaglavie = QStringLiteral("ЗАПИТВАНЕ ЗА ОФЕРТА");
    in.cover.podzaglavie = oneLine(z.predmet).toUpper();
    // The site named in the inquiry takes precedence; when it is blank, the one from the order's
    // cover stays.
    if (!blank(z.obekt))
        in.cover.obekt = z.obekt;
    // These four come filled from the order's cover, if at all, and must not appear on the letter.
    in.cover.prilozhenie.clear();
    in.cover.vazlozhitel.clear();
    in.cover.uvod.clear();
    in.cover.zakluchenie.clear();

    const auto add = [&in](const QString &key, const Lines &md) {
        // The number follows from the chapters added so far, so leaving out an optional one makes
        // no gap: without obligations the requirements become chapter 3. The order of the add()
        // calls is therefore the order of the letter.
        in.chapters.append({QStringLiteral("zapitvane/%1").arg(key), int(in.chapters.size()) + 1,
                            md.lines.join(QLatin1Char('\n'))});
    };

    Lines scope;
    scope.block(QStringLiteral("# Предмет и обхват на запитването"));
    if (!blank(z.obekt))
        scope.block(QStringLiteral("**Обект:** %1").arg(line(z.obekt)));
    scope.block(QStringLiteral("**Предмет на запитването:** %1").arg(line(z.predmet)));
    scope.paragraphs(z.obhvat);
    add(QStringLiteral("obhvat"), scope);

    Lines positions;
    positions.block(QStringLiteral("# Количества"));
    positions.block(QStringLiteral("Количествата са по количествената сметка на обекта. Единичните цени и "
                                   "стойностите се попълват в приложената бланка за оферта (Excel)."));
    positions.lines << QStringLiteral("Таблица: Количества по запитването")
                    << QStringLiteral("| № | Наименование | М-ка | К-во |") << QStringLiteral("|---|---|---|---|");
    QString group;
    for (const Pozicia &p : z.pozicii) {
        // A heading row is written when the group changes to a non-empty one. The last group is
        // remembered even when empty, so rows of groups A, A, none, A show the heading A twice,
        // and a row entered by hand ends the group before it.
        if (p.grupa != group && !p.grupa.isEmpty())
            positions.lines << QStringLiteral("| | **%1** | | |").arg(cell(p.grupa));
        group = p.grupa;
        positions.lines << QStringLiteral("| %1 | %2 | %3 | %4 |")
                               .arg(cell(p.nomer), cell(p.ime), cell(p.mqrka), kol(p.kolichestvo));
    }
    positions.lines << QString();
    add(QStringLiteral("pozicii"), positions);

    if (!z.zadalzhenia.isEmpty()) {
        Lines md;
        letter::recordsChapter(md, QStringLiteral("Задължения на подизпълнителя"),
                       QStringLiteral("Изброените задължения произтичат от задълженията на изпълнителя по "
                                      "договора и документацията на обекта и в обхвата на запитването се "
                                      "поемат от подизпълнителя."),
                       z.zadalzhenia);
        add(QStringLiteral("zadalzhenia"), md);
    }
    if (!z.iziskvania.isEmpty()) {
        Lines md;
        letter::recordsChapter(md, QStringLiteral("Технически изисквания"),
                       QStringLiteral("Работите се изпълняват по одобрения проект и при следните изисквания от "
                                      "документацията на обекта."),
                       z.iziskvania);
        add(QStringLiteral("iziskvania"), md);
    }
    if (!blank(z.srokove)) {
        Lines md;
        md.block(QStringLiteral("# Срокове за изпълнение"));
        md.paragraphs(z.srokove);
        add(QStringLiteral("srokove"), md);
    }

    QHash<QString, QString> pictures;
    // The break goes into the markup of the chapter added last, so it has to be written before the
    // figures chapter is added. last() is valid because the scope and the quantities are added
    // unconditionally above.
    if (!z.figuri.isEmpty()) {
        // A page break before the figures.
        in.chapters.last().markup += QStringLiteral("\n<!-- page -->\n");
        Lines md;
        if (!letter::figuresChapter(store, orderId, z.figuri, pictureDir, &pictures, md, error))
            return false;
        add(QStringLiteral("figuri"), md);
    }

    if (!z.chertezhi.isEmpty()) {
        Lines md;
        md.block(QStringLiteral("# Чертежи към запитването"));
        md.lines << QStringLiteral("Таблица: Чертежи, по които се изготвя офертата")
                 << QStringLiteral("| № | Чертеж | Стр. | Съдържание |") << QStringLiteral("|---|---|---|---|");
        int n = 0;
        // Rows are numbered from 1 in list order. A page below 1 stands for the whole file and is
        // written as "всички".
        for (const ChertezhRed &c : z.chertezhi)
            md.lines << QStringLiteral("| %1 | %2 | %3 | %4 |")
                            .arg(QString::number(++n), cell(c.fayl),
                                 c.stranica >= 1 ? QString::number(c.stranica) : QStringLiteral("всички"),
                                 cell(c.opisanie));
        md.lines << QString();
        add(QStringLiteral("chertezhi"), md);
    }

    Lines offer;
    offer.block(QStringLiteral("# Подаване на офертата"));
    offer.block(QStringLiteral("Офертата се подава в приложената бланка (Excel): единична цена за всяка позиция, "
                               "без промяна на наименованията, мерките и количествата. Позиция, която "
                               "подизпълнителят не оферира или оферира при други условия, се отбелязва в "
                               "колона „Забележка“."));
    if (!blank(z.srok_oferta))
        offer.block(QStringLiteral("**Срок за подаване на офертата:** %1").arg(line(z.srok_oferta)));
    if (!blank(z.validnost))
        offer.block(QStringLiteral("**Валидност на офертата:** %1").arg(line(z.validnost)));
    if (!blank(z.kontakt))
        offer.block(QStringLiteral("**За въпроси и оглед на обекта:** %1").arg(line(z.kontakt)));
    add(QStringLiteral("oferta"), offer);

    // The map is captured by value because the function object outlives this call. An unknown
    // reference gives an empty path. The paths must still lead to files when the assembler asks,
    // so pictureDir has to stay until the assembly is done.
    in.resolveFile = [pictures](const QString &reference) { return pictures.value(reference.trimmed()); };
    if (figureCount)
        *figureCount = int(z.figuri.size());
    if (input)
        *input = std::move(in);
    return true;
}

QByteArray docx(const OrderStore *store, const QString &orderId, const QString &name,
                const QByteArray &templateDocx, QString *error, int *figureCount)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QByteArray();
    };
    Stored stored;
    // docxInput() accepts a null store, but here the inquiry itself is read from it, so a null
    // store is reported as a missing inquiry.
    if (!store || !loadOne(store, orderId, name, &stored))
        return fail(QStringLiteral("Няма такова запитване."));
    // The pictures live as long as the call.
    const QTemporaryDir pictureDir;
    if (!pictureDir.isValid())
        return fail(QStringLiteral("Няма къде да се приготвят фигурите."));
    tp::AssembleInput input;
    int figures = 0;
    QString why;
    // The reason is collected in `why` and passed on through fail(), which also copes with a null
    // `error`. The count goes to a local first, so the caller sees it only when the whole letter
    // succeeds.
    if (!docxInput(store, orderId, stored.zap, templateDocx, pictureDir.path(), &input, &why, &figures))
        return fail(why);
    const tp::AssembleResult r = tp::isTemplateV5(templateDocx) ? tp::assembleDocxV5(input) : tp::assembleDocx(input);
    // An empty document counts as a failure even when the result says ok. The single error is
    // preferred; when it is empty, the listed ones are joined with "; ".
    if (!r.ok || r.docx.isEmpty())
        return fail(r.error.isEmpty() ? r.errors.join(QStringLiteral("; ")) : r.error);
    if (figureCount)
        *figureCount = figures;
    return r.docx;
}

} // namespace zap
