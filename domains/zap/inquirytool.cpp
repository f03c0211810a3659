// The inquiry tool: the inquiry built from the model's input and checked
// against the order, written through the order store, and the report with
// the figures' pictures as they will go into the Word letter.
#include "domains/zap/inquirytool.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/tooltable.h"
#include "domains/kss/billload.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/bidanalysis.h"
#include "domains/zap/figures.h"
#include "domains/zap/inquiry.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace zap {

void addToolRows(ToolTable &table)
{
    table.add({
        {58, [] { return new WriteInquiryTool; }, ToolThread::Worker},
    });
}

namespace {

namespace tool {

constexpr int kTitleChars = 70;
// Counted in UTF-16 units, as cut() does. A quote is shortened to this length before it is looked
// up in the file, so the check covers exactly the text that is stored.
constexpr int kCitatChars = 400;
constexpr int kCardCaptionChars = 100;
// The report shows at most this many pictures; figures beyond them still get their line of text.
constexpr int kPreviewPictures = 4;
constexpr int kPreviewSizePx = 1400;
// A bill of at least this many rows may not be chosen whole: 4 of 4 is refused, 3 of 4 and 3 of 3
// pass.
constexpr int kWholeBillRows = 4;

// The keys must be the ones that run() and its helpers read with textOf(), intOf() and arrayOf().
// Those count a missing key as empty or as the default, so a key renamed on one side only would
// just read as absent. The positions are not among the required keys, because which of the two
// lists is due depends on whether the order has a bill; readPositions() settles that.
const char kSchema[] = R"json({
  "type": "object",
  "properties": {
    "ime": {"type": "string", "minLength": 1,
            "description": "Кратко име с латински букви, цифри и тирета: stb-konstrukcia"},
    "predmet": {"type": "string", "minLength": 1,
                "description": "За какво е запитването: Стоманобетонна конструкция"},
    "obhvat": {"type": "string", "minLength": 40, "description": "Какво влиза и какво не влиза"},
    "pozicii": {"type": "array", "items": {"type": "string", "minLength": 1}},
    "rachni_pozicii": {"type": "array", "items": {
      "type": "object",
      "properties": {
        "ime": {"type": "string", "minLength": 1, "description": "Наименование"},
        "mqrka": {"type": "string", "minLength": 1, "description": "Мярка"},
        "kolichestvo": {"type": "number", "exclusiveMinimum": 0}
      },
      "required": ["ime", "mqrka", "kolichestvo"],
      "additionalProperties": false}},
    "zadalzhenia": {"type": "array", "minItems": 1, "items": {
      "type": "object",
      "properties": {
        "tekst": {"type": "string", "minLength": 1,
                  "description": "Задължението или изискването, формулирано за подизпълнителя"},
        "osnovanie": {"type": "string", "minLength": 1, "description": "Документът и членът / точката"},
        "fayl": {"type": "string", "minLength": 1, "description": "Името или номерът на качения файл, от който е"},
        "citat": {"type": "string", "minLength": 12, "description": "Дословен откъс от файла"}
      },
      "required": ["tekst", "osnovanie", "fayl", "citat"],
      "additionalProperties": false}},
    "iziskvania": {"type": "array", "items": {
      "type": "object",
      "properties": {
        "tekst": {"type": "string", "minLength": 1,
                  "description": "Задължението или изискването, формулирано за подизпълнителя"},
        "osnovanie": {"type": "string", "minLength": 1, "description": "Документът и членът / точката"},
        "fayl": {"type": "string", "minLength": 1, "description": "Името или номерът на качения файл, от който е"},
        "citat": {"type": "string", "minLength": 12, "description": "Дословен откъс от файла"}
      },
      "required": ["tekst", "osnovanie", "fayl", "citat"],
      "additionalProperties": false}},
    "srokove": {"type": "string", "minLength": 0, "description": "Начало и край на работите"},
    "figuri": {"type": "array", "items": {
      "type": "object",
      "properties": {
        "nadpis": {"type": "string", "minLength": 1, "description": "Какво показва фигурата"},
        "sglobka": {"type": "string", "minLength": 1,
                    "description": "Името на сглобката (изрезка от проектен чертеж)"},
        "list": {"type": "integer", "minimum": 1},
        "izrezka": {"type": "integer", "minimum": 1},
        "chertezh": {"type": "string", "minLength": 1,
                     "description": "Името на чертеж, начертан с write_drawing (схема)"},
        "poyasnenie": {"type": "string", "minLength": 20,
                       "description": "Какво трябва да види подизпълнителят и защо е важно"}
      },
      "required": ["nadpis", "poyasnenie"],
      "additionalProperties": false}},
    "chertezhi": {"type": "array", "items": {
      "type": "object",
      "properties": {
        "fayl": {"type": "string", "minLength": 1, "description": "Каченият чертеж"},
        "stranica": {"type": "integer", "minimum": 1},
        "opisanie": {"type": "string", "minLength": 1, "description": "Какво съдържа"}
      },
      "required": ["fayl", "opisanie"],
      "additionalProperties": false}},
    "srok_oferta": {"type": "string", "minLength": 0, "description": "До кога се подава офертата"},
    "validnost": {"type": "string", "minLength": 0, "description": "Валидност на офертата"},
    "kontakt": {"type": "string", "minLength": 0, "description": "Лице за въпроси и оглед"}
  },
  "required": ["ime", "predmet", "obhvat", "zadalzhenia"],
  "additionalProperties": false
})json";

// A text value; a missing or non-text one counts as empty.
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A whole number; a missing or non-numeric one counts as `otherwise`.
int intOf(const QJsonObject &o, const char *key, int otherwise)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A number with a fraction, such as 2.5, also gives `otherwise`: toInt() converts only whole
    // values in the int range.
    return v.isDouble() ? v.toInt(otherwise) : otherwise;
}

// A missing key or a value of another type gives an empty array, so callers need only test for
// emptiness.
QJsonArray arrayOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toArray();
}

// The number with at least two digits: 1 → "01", 12 → "12".
QString twoDigits(qsizetype n)
{
    // Two is the least width, not the most: the hundredth record gets "З-100", which the reader's
    // \d+ takes as well.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The first `n` characters, never splitting a surrogate pair.
QString cut(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    QString out = text.left(n);
    // With n = 3 a text of "ab" and one surrogate pair is cut inside the pair; its first half is
    // removed and "ab" is left. `n` must be at least 1, since back() needs a character.
    if (out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

// A line of a several-line text that the inquiry's text form would read as
// a heading or a labelled line.
bool startsLikeMarkup(const QString &text)
{
    // MultilineOption lets ^ match at the start of each line, and \s* covers indentation, which
    // the reader trims away. In "Бетон\n Източник: проект" the second line matches; read back from
    // an obligation, it would set the record's file instead of belonging to its text.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(#|Задължение:|Изискване:|Основание:|Източник:|Цитат:|Пояснение:)"),
        QRegularExpression::MultilineOption);
    return re.match(text).hasMatch();
}

QString lineStartProblem(const QString &who)
{
    return QStringLiteral("%1: ред в текста започва като поле или заглавие — преформулирай го").arg(who);
}

// The order's uploaded file named by its id, or else by its display name.
QJsonObject uploaded(const OrderStore &store, const QString &orderId, const QString &value)
{
    const QJsonArray inputs = store.inputs(orderId);
    // The ids are tried over all files first, so an id wins over an equal display name that stands
    // earlier in the list. Of several files with the same name the first is taken. An empty object
    // means not found.
    for (const char *key : {"id", "name"})
        for (const QJsonValue &v : inputs) {
            const QJsonObject in = v.toObject();
            if (in.value(QLatin1String(key)).toString() == value)
                return in;
        }
    return {};
}

bool hasDrawing(const OrderStore &store, const QString &orderId)
{
    // The file name alone decides: an upload ending in ".pdf", in upper or lower case, counts as a
    // drawing. run() then insists on at least one figure.
    const QJsonArray inputs = store.inputs(orderId);
    return std::any_of(inputs.begin(), inputs.end(), [](const QJsonValue &v) {
        return v.toObject().value(QStringLiteral("name")).toString().endsWith(QLatin1String(".pdf"),
                                                                               Qt::CaseInsensitive);
    });
}

// The positions asked for: from the bill by its numbers when the order has
// one, else entered by hand.
void readPositions(const QJsonObject &input, const ToolContext &context, Zapitvane &z, QStringList &problems)
{
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, false);
    const QJsonArray asked = arrayOf(input, "pozicii");
    const QJsonArray byHand = arrayOf(input, "rachni_pozicii");
    const qsizetype rows = kss.positions.size();
    // A bill with at least one row takes over: name, unit, quantity and group are copied from it,
    // so the model supplies only numbers or group names. Entries given by hand are then a problem,
    // but the reading goes on so that the other problems are reported in the same answer.
    if (rows > 0) {
        if (!byHand.isEmpty())
            problems << QStringLiteral("има прикачена КСС (%1) — позициите се дават с pozicii (номерата от нея), "
                                       "не на ръка")
                            .arg(kss.file);
        // One flag per bill row: overlapping tokens select a row once, and the rows come out in
        // the bill's order. Tokens that hit rows 5, 2 and 2 give rows 2 and 5.
        QList<bool> chosen(rows, false);
        for (const QJsonValue &v : asked) {
            const QString token = v.toString().trimmed();
            QString ambiguous;
            if (kss.positionOf(token, &ambiguous) < 0 && !ambiguous.isEmpty()) {
                problems << ambiguous;
                continue;
            }
            const QList<int> found = kss.select(token);
            if (found.isEmpty()) {
                problems << QStringLiteral("„%1“: няма такава позиция или група в КСС — номерата са от kss_positions")
                                .arg(token);
                continue;
            }
            const QString lower = token.toLower();
            // The words for "all" are refused before their rows are marked, in whatever case they
            // are written.
            if (lower == QStringLiteral("всички") || lower == QLatin1String("all")) {
                problems << QStringLiteral("„%1“: запитването е за една част от обекта — посочи позициите или "
                                           "групите ѝ")
                                .arg(token);
                continue;
            }
            for (int i : found)
                chosen[i] = true;
        }
        qsizetype count = 0;
        for (qsizetype i = 0; i < rows; ++i) {
            if (!chosen.at(i))
                continue;
            ++count;
            const tp::KssPosition &p = kss.positions.at(i);
            z.pozicii << Pozicia{p.id.isEmpty() ? p.number : p.id, p.name, p.unit, p.qty, p.group};
        }
        z.iztochnik = kss.file;
        // The second test runs on the marked rows, so it also catches a bill listed in full number
        // by number, which the check of the words above lets through. When tokens were given but
        // all of them were rejected, nothing is added here; each has had its own message.
        if (asked.isEmpty())
            problems << QStringLiteral("липсват позициите (pozicii) — номерата им от КСС");
        else if (count > 0 && count == rows && rows >= kWholeBillRows)
            problems << QStringLiteral("избрани са всички позиции на КСС — запитването е за една част от обекта, "
                                       "не за целия");
        return;
    }
    int n = 0;
    for (const QJsonValue &v : byHand) {
        const QJsonObject o = v.toObject();
        // Without a bill the rows are numbered 1, 2, 3 in the order given and have no group; a
        // missing quantity becomes 0.
        z.pozicii << Pozicia{QString::number(++n), textOf(o, "ime").simplified(), textOf(o, "mqrka").simplified(),
                             o.value(QStringLiteral("kolichestvo")).toDouble(0), QString()};
    }
    z.iztochnik = QStringLiteral("въведени на ръка — няма прикачена КСС");
    // The message depends on what was given: numbers without a bill to look them up in need the
    // hint to rachni_pozicii.
    if (byHand.isEmpty())
        problems << (asked.isEmpty()
                         ? QStringLiteral("липсват позициите")
                         : QStringLiteral("няма прикачена КСС — позициите се дават с rachni_pozicii (наименование, "
                                          "мярка, количество от чертежите) или помоли потребителя да я прикачи"));
}

// The obligations or the requirements, each checked against the text of the
// file it quotes.
QList<Zadalzhenie> readRecords(const QJsonArray &given, const QString &prefix, const QString &noun,
                               const ToolContext &context, QStringList &problems)
{
    QList<Zadalzhenie> out;
    qsizetype n = 0;
    for (const QJsonValue &v : given) {
        const QJsonObject o = v.toObject();
        Zadalzhenie r;
        // The number follows the place in the input and is given to faulty records too, so "З-03"
        // in a problem is the third one the model sent.
        r.id = prefix + QLatin1Char('-') + twoDigits(++n);
        r.tekst = textOf(o, "tekst").trimmed();
        r.osnovanie = textOf(o, "osnovanie").simplified();
        QString citat = textOf(o, "citat");
        citat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        r.citat = cut(citat.simplified(), kCitatChars);
        const QString fayl = textOf(o, "fayl").trimmed();
        const QJsonObject in = uploaded(*context.store, context.orderId, fayl);
        if (in.isEmpty()) {
            problems << QStringLiteral("%1 (%2): „%3“ не е сред качените файлове").arg(r.id, noun, fayl);
        } else {
            // The input may name the file by id or by display name; the record keeps the display
            // name in both cases, while the text is fetched by the id.
            r.fayl = in.value(QStringLiteral("name")).toString();
            const QString text =
                context.store->inputText(context.orderId, in.value(QStringLiteral("id")).toString(), nullptr);
            // A file without extracted text cannot back a quote and gets its own message. Told
            // only that the quote is not there, the model would go on copying from a file that
            // cannot be checked.
            if (text.trimmed().isEmpty())
                problems << QStringLiteral("%1: от „%2“ няма извлечен текст — %3 се взима от документ, който може "
                                           "да се цитира")
                                .arg(r.id, r.fayl, noun);
            else if (!tp::analiz::citatVTeksta(r.citat, text))
                problems << QStringLiteral("%1: цитатът не е в „%2“ — препиши откъса дословно от файла (read_input)")
                                .arg(r.id, r.fayl);
        }
        // Only the wording for the subcontractor is tested. The quote is left out, so a contract
        // sentence that also mentions payment can be cited.
        if (targovskoUslovie(r.tekst))
            problems << QStringLiteral("%1: търговско условие (плащане, аванс, неустойка, удръжка, гаранция за "
                                       "изпълнение, цена) — в запитването не се пише")
                            .arg(r.id);
        // Only `tekst` keeps its line breaks; the basis and the quote are reduced to one line,
        // which render() writes behind its label.
        if (startsLikeMarkup(r.tekst))
            problems << lineStartProblem(r.id);
        out << r;
    }
    return out;
}

QList<Figura> readFigures(const QJsonArray &given, QStringList &problems)
{
    QList<Figura> out;
    qsizetype n = 0;
    for (const QJsonValue &v : given) {
        const QJsonObject o = v.toObject();
        Figura f;
        f.id = QStringLiteral("Ф-") + twoDigits(++n);
        f.nadpis = textOf(o, "nadpis").simplified();
        f.sglobka = textOf(o, "sglobka").trimmed();
        // For a figure with `sglobka`, a sheet or clip number not given means 1. For one without
        // it the default is 0, the value the reader gives a scheme too.
        const int byDefault = f.sglobka.isEmpty() ? 0 : 1;
        f.list = intOf(o, "list", byDefault);
        f.izrezka = intOf(o, "izrezka", byDefault);
        f.chertezh = textOf(o, "chertezh").trimmed();
        f.poyasnenie = textOf(o, "poyasnenie").trimmed();
        // A line of the explanation must not begin a record of its own.
        if (startsLikeMarkup(f.poyasnenie))
            problems << lineStartProblem(f.id);
        out << f;
    }
    return out;
}

QList<ChertezhRed> readDrawingList(const QJsonArray &given, const ToolContext &context, QStringList &problems)
{
    QList<ChertezhRed> out;
    for (const QJsonValue &v : given) {
        const QJsonObject o = v.toObject();
        const QString fayl = textOf(o, "fayl").trimmed();
        const QJsonObject in = uploaded(*context.store, context.orderId, fayl);
        // Unlike a record, a drawing with an unknown file is left out of the list; its problem
        // alone stops the write.
        if (in.isEmpty()) {
            problems << QStringLiteral("чертежи: „%1“ не е сред качените файлове").arg(fayl);
            continue;
        }
        // A missing page becomes 0, which render() leaves out.
        out << ChertezhRed{in.value(QStringLiteral("name")).toString(), intOf(o, "stranica", 0),
                           textOf(o, "opisanie").simplified()};
    }
    return out;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty result is the only sign of failure; report() tests for it.
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// The report after the write: the counts, the figures' pictures and what the
// model is to check and tell the user.
ToolResult report(const Zapitvane &z, const QString &name, bool replaced, bool drawings,
                  const ToolContext &context)
{
    // Called once the document is stored, so nothing here can refuse it: a figure that fails to
    // draw just goes without a picture, and what is found wanting becomes a warning in the text
    // for the model's next call.
    ToolResult r;
    QStringList text;
    text << QStringLiteral("Запитването „%1“ е %2: %3 позиции (%4), %5 задължения, %6 технически изисквания, "
                           "%7 фигури, %8 чертежа в списъка.")
                .arg(z.predmet, replaced ? QStringLiteral("заменено") : QStringLiteral("записано"),
                     QString::number(z.pozicii.size()), z.iztochnik, QString::number(z.zadalzhenia.size()),
                     QString::number(z.iziskvania.size()), QString::number(z.figuri.size()),
                     QString::number(z.chertezhi.size()));
    FiguraCache cache;
    for (const Figura &f : z.figuri) {
        r.lines << QStringLiteral("%1: %2").arg(f.id, cut(f.nadpis, kCardCaptionChars));
        // Counts pictures made, not figures tried: if only the second figure cannot be drawn, the
        // pictures are of 1, 3, 4 and 5. The figure's line is added before this test, so each one
        // is listed.
        if (r.images.size() >= kPreviewPictures)
            continue;
        QList<QString> legend;
        QString source;
        const QImage image =
            figuraImage(context.store, context.orderId, f, kPreviewSizePx, &legend, &source, nullptr, &cache);
        const QByteArray bytes = image.isNull() ? QByteArray() : png(image);
        if (bytes.isEmpty())
            continue;
        r.images << bytes;
        text << QStringLiteral("%1 „%2“ — %3%4")
                    .arg(f.id, f.nadpis, source,
                         legend.isEmpty() ? QString()
                                          : QStringLiteral("; легенда: ") + QStringList(legend).join(QStringLiteral("; ")));
    }
    if (!r.images.isEmpty()) {
        const QString which = r.images.size() >= z.figuri.size()
                                  ? QString()
                                  : QStringLiteral(" (първите %1)").arg(r.images.size());
        text << QStringLiteral("Картинките са фигурите, както ще влязат в Word%1. Провери всяка: вижда ли се "
                               "целият детайл, четат ли се надписите и размерите, върху правилното място ли са "
                               "маркировките. Ако не — поправи сглобката или чертежа и запиши запитването пак.")
                    .arg(which);
    }
    // These remarks are gathered after the write and do not undo it, in contrast to what
    // proveriFiguri() returns in run(), which prevents the write.
    const QList<QString> warnings = zabelezhkiFiguri(context.store, context.orderId, z);
    if (!warnings.isEmpty()) {
        text << QStringLiteral("ВНИМАНИЕ — по фигурите (програмата ги сравни с текста на чертежите). Поправи "
                               "сглобките с write_montage и запиши запитването пак:");
        for (const QString &w : warnings)
            text << QStringLiteral("- ") + w;
    }
    // Reached only without an uploaded PDF, as run() refuses an inquiry without figures when there
    // is one; hence the wording that no drawings are attached.
    if (z.figuri.isEmpty())
        text << QStringLiteral("ВНИМАНИЕ: запитването е без детайли и схеми — няма прикачени чертежи. Кажи го на "
                               "потребителя и го помоли за чертежите на тази част.");
    if (z.iziskvania.isEmpty())
        text << QStringLiteral("ВНИМАНИЕ: няма технически изисквания — ако спецификацията или проектът имат "
                               "изисквания за тези работи, добави ги.");
    if (drawings && z.chertezhi.isEmpty())
        text << QStringLiteral("ВНИМАНИЕ: няма списък на чертежите, по които се оферира.");
    text << QStringLiteral("Кажи на потребителя накратко какво влиза в запитването и за бутоните: „Отвори "
                           "запитването“, „Запази в Word…“ и „Бланка за оферта в Excel…“. Ти не записваш файлове.");
    r.text = text.join(QLatin1Char('\n'));
    r.detail = QStringLiteral("%1 позиции · %2 задължения · %3 фигури")
                   .arg(QString::number(z.pozicii.size()), QString::number(z.zadalzhenia.size()),
                        QString::number(z.figuri.size()));
    // An action is a prefix, a colon and the inquiry's short name, not its document id. The
    // prefixes have to agree with whatever handles the actions.
    r.ui.insert(QStringLiteral("actions"),
                QVariantList{QStringLiteral("open-zapitvane:") + name, QStringLiteral("save-zapitvane-docx:") + name,
                             QStringLiteral("save-zapitvane-xlsx:") + name});
    return r;
}

} // namespace tool

} // namespace

} // namespace zap

QString WriteInquiryTool::name() const
{
    return QStringLiteral("write_inquiry");
}

QString WriteInquiryTool::sections() const
{
    return QStringLiteral("01");
}

QString WriteInquiryTool::description() const
{
    // What the model is told here, run() enforces: positions from the bill when there is one,
    // quotes found in the named file, no commercial terms, a figure when a PDF is uploaded. A rule
    // changed on one side has to be changed on the other, or the model is refused for following
    // its instructions.
    return QStringLiteral(
        "Записва запитване за оферта към подизпълнител за ЕДНА част от обекта, поискана от "
        "потребителя (напр. стоманобетонната конструкция) — целия документ „zapitvane/<ime>“; "
        "ново извикване със същото ime го заменя. predmet — за какво е запитването; obhvat — "
        "какво влиза и какво не влиза (границите с другите изпълнители). pozicii — позициите от "
        "КСС по номер, обхват („2.1–2.14“), подгрупа („2.3“) или име на група: наименованието, "
        "мярката и количеството ги взима програмата от КСС, цени не влизат; rachni_pozicii — само "
        "когато няма прикачена КСС. zadalzhenia — задълженията на ИЗПЪЛНИТЕЛЯ по договора и "
        "документацията, които в обхвата на запитването се прехвърлят върху подизпълнителя: tekst "
        "(формулирано за подизпълнителя), osnovanie (документът и членът/точката), fayl (каченият "
        "файл) и citat (дословен откъс от него — програмата проверява, че го има). Търговски "
        "условия — плащане, аванс, неустойки, удръжки, гаранции за изпълнение, цена — НЕ се "
        "пишат: уговарят ги управителите. iziskvania — техническите изисквания от спецификацията "
        "и проекта за тези работи, със същите полета. srokove — началото и краят по линейния "
        "график или по договора. figuri — ДЕТАЙЛИТЕ И СХЕМИТЕ, най-важната част: всяка е или "
        "изрезка от проектен чертеж с маркировки (sglobka — името на сглобка от write_montage, "
        "list и izrezka), или схема, начертана за запитването (chertezh — името на чертеж от "
        "write_drawing); nadpis — какво показва; poyasnenie — какво трябва да види "
        "подизпълнителят и защо влияе на цената или на изпълнението. Когато има прикачени "
        "чертежи, поне една фигура е задължителна; покажи всеки детайл, възел и особено място от "
        "обхвата. chertezhi — списъкът на чертежите, по които се оферира. srok_oferta, validnost, "
        "kontakt — ако потребителят ги е казал. Връща картинките на фигурите, както ще влязат в "
        "Word — провери ги.");
}

QJsonObject WriteInquiryTool::schema() const
{
    // Parsed on the first call and kept. Text that is not valid JSON would give an empty object
    // here and no error, so an edit of kSchema needs a check of the result.
    static const QJsonObject schema = QJsonDocument::fromJson(QByteArray(zap::tool::kSchema)).object();
    return schema;
}

// docId() is the same call that run() makes, so both name one document. The name is not validated
// here; an unfit one is refused only by run().
QString WriteInquiryTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The document the run writes: its name is trimmed there too.
    return context.orderId + QLatin1Char('/') + zap::docId(zap::tool::textOf(input, "ime").trimmed());
}

QString WriteInquiryTool::icon() const
{
    return QStringLiteral("contact_mail");
}

QString WriteInquiryTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Запитване: ") + zap::tool::cut(zap::tool::textOf(input, "predmet"), zap::tool::kTitleChars);
}

ToolResult WriteInquiryTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace tool = zap::tool;
    using zap::docId;
    using zap::proveriFiguri;
    using zap::targovskoUslovie;
    using zap::validName;
    using zap::Zapitvane;
    using tool::arrayOf;
    using tool::lineStartProblem;
    using tool::startsLikeMarkup;
    using tool::textOf;
    // Comes first because what follows reads context.store and context.orderId.
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const QString name = textOf(input, "ime").trimmed();
    // A bad name ends the run at once, while later problems are gathered: without a valid name
    // there is no document to write to.
    if (!validName(name))
        return ToolResult::error(
            QStringLiteral("Името е с малки латински букви, цифри и тирета, до 40 знака: stb-konstrukcia."));

    Zapitvane z;
    z.predmet = textOf(input, "predmet").simplified();
    // Taken from the order's cover; the schema has no key for it, so the model cannot set it.
    z.obekt = tp::orderCover(context.store, context.orderId).obekt;
    z.obhvat = textOf(input, "obhvat").trimmed();
    z.srokove = textOf(input, "srokove").trimmed();
    z.srok_oferta = textOf(input, "srok_oferta").simplified();
    z.validnost = textOf(input, "validnost").simplified();
    z.kontakt = textOf(input, "kontakt").simplified();

    QStringList problems;
    // The same test is made on the text of each record in readRecords(). Here the two fields share
    // one message, which appears once even if both fail.
    if (targovskoUslovie(z.obhvat) || targovskoUslovie(z.srokove))
        problems << QStringLiteral("в обхвата или сроковете има търговско условие (плащане, аванс, неустойка, "
                                   "удръжка, гаранция за изпълнение) — такива в запитването не се пишат");
    // A line that looks like a heading or a labelled line would end the scope
    // or the terms when the text is read back.
    if (startsLikeMarkup(z.obhvat))
        problems << lineStartProblem(QStringLiteral("obhvat"));
    if (startsLikeMarkup(z.srokove))
        problems << lineStartProblem(QStringLiteral("srokove"));
    tool::readPositions(input, context, z, problems);
    // The prefixes are the Cyrillic letters З and И, which the reader's `record` pattern expects;
    // a Latin look-alike or the digit 3 would leave the records unread.
    z.zadalzhenia = tool::readRecords(arrayOf(input, "zadalzhenia"), QStringLiteral("З"),
                                      QStringLiteral("задължението"), context, problems);
    z.iziskvania = tool::readRecords(arrayOf(input, "iziskvania"), QStringLiteral("И"),
                                     QStringLiteral("изискването"), context, problems);
    if (z.zadalzhenia.isEmpty())
        problems << QStringLiteral("липсват задълженията — тези на изпълнителя по договора и документацията, които "
                                   "се прехвърлят върху подизпълнителя");
    z.figuri = tool::readFigures(arrayOf(input, "figuri"), problems);
    // Takes the whole inquiry, so z.figuri must be filled before. Its findings join the same list
    // and stop the write.
    problems << proveriFiguri(context.store, context.orderId, z);
    const bool drawings = tool::hasDrawing(*context.store, context.orderId);
    if (z.figuri.isEmpty() && drawings)
        problems << QStringLiteral("липсват детайлите и схемите (figuri) — те са най-важната част на запитването: "
                                   "намери чертежите на тази част (list_drawings, view_drawing), изрежи детайлите и "
                                   "особените места с маркировки (write_montage) или начертай схема (write_drawing) "
                                   "и ги посочи тук");
    z.chertezhi = tool::readDrawingList(arrayOf(input, "chertezhi"), context, problems);
    // Up to here nothing has been written. All the problems go back in one message, so the model
    // can mend them together rather than meet them one by one.
    if (!problems.isEmpty())
        return ToolResult::error(QStringLiteral("Запитването не е записано:\n- ") + problems.join(QStringLiteral("\n- ")));

    const QString id = docId(name);
    // The version seen before the write is handed to write(), and serves again below: above 0
    // means that the document existed, so the report says "заменено" and not "записано".
    const int expected = context.store->version(context.orderId, id);
    QString error;
    if (!context.store->write(context.orderId, id, zap::render(z), context.by,
                              QStringLiteral("запитване: %1 позиции, %2 задължения, %3 фигури")
                                  .arg(QString::number(z.pozicii.size()), QString::number(z.zadalzhenia.size()),
                                       QString::number(z.figuri.size())),
                              expected, &error))
        return ToolResult::error(error);
    return tool::report(z, name, expected > 0, drawings, context);
}
