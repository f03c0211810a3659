/*
 * Gathers the fixed Bulgarian wording of the water and sewer document in one value: title, section
 * names, column titles and the words that stand in cells. makeWords fills it once, and textWords
 * hands the same constant object to every caller. The wording is therefore changed in one place,
 * but it is also part of a stored text that is read back, so a changed word matters for documents
 * already saved.
 */
#include "domains/vik/textwords.h"

namespace vik {

namespace {

// Assignments build on each other: the title uses titleText, and several column lists use
// stageColumn or profileDepthsColumn. A field moved below its first use would put an empty heading
// in the table without any error.
TextWords makeWords()
{
    TextWords w;
    w.titleText = QStringLiteral("Количества — външни ВиК мрежи");
    // The Markdown heading mark is added here, so titleText stays usable as plain text. This line
    // and emptyBody are the two lines of text that a new document consists of.
    w.title = QStringLiteral("# ") + w.titleText;
    w.emptyBody = QStringLiteral("Още няма количества.");

    w.scope = QStringLiteral("Обхват");
    w.pages = QStringLiteral("Страници");
    w.sheets = QStringLiteral("Листове");
    w.trenches = QStringLiteral("Траншеи");
    // This label carries its own colon, as spansLine does; the section names around it have none.
    w.route = QStringLiteral("Трасе:");
    w.stubs = QStringLiteral("Участъци без профил");
    w.items = QStringLiteral("Съоръжения и арматура");
    w.places = QStringLiteral("Места на броеното");
    w.seen = QStringLiteral("Прегледано");
    w.reference = QStringLiteral("Сметка на проектанта");
    w.manholes = QStringLiteral("Шахти");
    w.bill = QStringLiteral("Сметка");
    w.spansLine = QStringLiteral("Участъци — смята програмата:");

    w.profileDepthsColumn = QStringLiteral("Дълбочини по профила, m");
    // Held as a field because five tables share it: points, spans, stubs, places and manholes.
    // Changing it renames the column in all of them together.
    w.stageColumn = QStringLiteral("Етап");

    // In each list below the order is the order of the columns, so the cells of a row must follow
    // it. No title occurs twice within one table; keep it so, since with a free column order only
    // the title tells a column.
    w.scopeColumns = {QStringLiteral("Вид"), QStringLiteral("Описание")};
    w.pageColumns = {QStringLiteral("Файл"),     QStringLiteral("Стр."),
                     QStringLiteral("Вид"),      QStringLiteral("Заглавие"),
                     QStringLiteral("Трасета"),  QStringLiteral("Бележка")};
    // The eight columns match what set_vik_sheet stores for a sheet: id, file, page, drawing,
    // scale, metres per point, calibration text and rotation.
    w.sheetColumns = {QStringLiteral("Лист"),       QStringLiteral("Файл"),
                      QStringLiteral("Стр."),       QStringLiteral("Чертеж"),
                      QStringLiteral("Мащаб"),      QStringLiteral("m/pt"),
                      QStringLiteral("Калибрация"), QStringLiteral("Завъртане")};
    // Units are part of the titles and differ within the table: widths and depths are in metres,
    // but the bedding and the sand over the pipe are in centimetres. A bedding of 10 is thus 0.10
    // m in a volume.
    w.trenchColumns = {QStringLiteral("Траншея"),
                       QStringLiteral("Описание"),
                       QStringLiteral("Лист"),
                       QStringLiteral("Ширина B, m"),
                       QStringLiteral("Подложка, cm"),
                       QStringLiteral("Пясък над тръбата, cm"),
                       QStringLiteral("Обратна засипка"),
                       QStringLiteral("Засипка от"),
                       QStringLiteral("Укрепване"),
                       QStringLiteral("Укрепва се над, m"),
                       QStringLiteral("Приспадане отгоре, m"),
                       QStringLiteral("Ръчен изкоп, %"),
                       QStringLiteral("Бележка")};
    // The pipe column speaks of the stretch from this point to the next, so a row describes both a
    // point and what starts at it; the last point has no next one.
    w.pointColumns = {QStringLiteral("Точка"),
                      QStringLiteral("Съоръжение"),
                      QStringLiteral("По дълбочина"),
                      QStringLiteral("Общо, m"),
                      QStringLiteral("Частично, m"),
                      QStringLiteral("Кота терен"),
                      QStringLiteral("Кота дъно тръба"),
                      QStringLiteral("Кота изкоп"),
                      QStringLiteral("Дълбочина, m"),
                      w.profileDepthsColumn,
                      QStringLiteral("Тръба до следващата"),
                      QStringLiteral("Наклон"),
                      QStringLiteral("Траншея"),
                      w.stageColumn,
                      QStringLiteral("Общ изкоп"),
                      QStringLiteral("Бележка"),
                      QStringLiteral("Място, pt")};
    // The table that belongs under spansLine, whose text says the program computes it. Volumes are
    // in m³, while shoring is an area in m².
    w.spanColumns = {QStringLiteral("Участък"),
                     QStringLiteral("Тръба"),
                     QStringLiteral("L, m"),
                     QStringLiteral("Дълбочина в краищата, m"),
                     QStringLiteral("За изкопа, m"),
                     QStringLiteral("B, m"),
                     QStringLiteral("Изкоп, m³"),
                     QStringLiteral("Подложка, m³"),
                     QStringLiteral("Пясък, m³"),
                     QStringLiteral("Обратна засипка, m³"),
                     QStringLiteral("Укрепване, m²"),
                     w.stageColumn};
    // Length and line are different things here: „L, m“ is in metres on the ground, „Линия, pt“
    // holds page coordinates.
    w.stubColumns = {QStringLiteral("№"),
                     QStringLiteral("Мрежа"),
                     QStringLiteral("Участък"),
                     QStringLiteral("Лист"),
                     QStringLiteral("Тръба"),
                     QStringLiteral("L, m"),
                     QStringLiteral("Бр."),
                     QStringLiteral("Начин"),
                     QStringLiteral("Дълбочина, m"),
                     QStringLiteral("Траншея"),
                     w.stageColumn,
                     QStringLiteral("Общ изкоп"),
                     QStringLiteral("Бележка"),
                     QStringLiteral("Ситуация"),
                     QStringLiteral("Линия, pt"),
                     QStringLiteral("Изкоп, m³")};
    // „Места, pt“ is also a title in the table of places, so that title alone does not tell which
    // table a column belongs to.
    w.itemColumns = {QStringLiteral("№"),
                     QStringLiteral("Мрежа"),
                     QStringLiteral("Група"),
                     QStringLiteral("Наименование"),
                     QStringLiteral("Мярка"),
                     QStringLiteral("К-во"),
                     QStringLiteral("Дълбочина, m"),
                     QStringLiteral("Лист"),
                     QStringLiteral("Основание"),
                     QStringLiteral("Бележка"),
                     QStringLiteral("Ситуация"),
                     QStringLiteral("Места, pt")};
    w.placeColumns = {QStringLiteral("№"), QStringLiteral("Лист"), w.stageColumn,
                      QStringLiteral("Места, pt"), QStringLiteral("Означения")};
    // Size and pieces are both in page points, so they can be compared without the scale of the
    // sheet.
    w.seenColumns = {QStringLiteral("Лист"), QStringLiteral("Размер, pt"),
                     QStringLiteral("Парчета, pt")};
    w.referenceColumns = {QStringLiteral("Ключ"), QStringLiteral("Наименование"),
                          QStringLiteral("Мярка"), QStringLiteral("По проектанта"),
                          QStringLiteral("Бележка")};
    w.manholeColumns = {QStringLiteral("Шахта"),        QStringLiteral("Вид"),
                        QStringLiteral("Трасе"),        QStringLiteral("Кота терен"),
                        QStringLiteral("Кота дъно"),    QStringLiteral("Дълбочина, m"),
                        QStringLiteral("До, m"),        w.stageColumn};
    w.billColumns = {QStringLiteral("№"),    QStringLiteral("Наименование"),
                     QStringLiteral("Мярка"), QStringLiteral("К-во"),
                     QStringLiteral("Ключ"), QStringLiteral("Основание"),
                     QStringLiteral("Заявка")};

    // From here on come words for cells, not headings. They must stay distinct where they can
    // stand in the same column, as yes and no do, or a cell could not be read back with one
    // meaning.
    w.assumedSheet = QStringLiteral("по допускане");
    w.notCounted = QStringLiteral("не се брои");
    // Reads on from the column title „Засипка от“, hence the form with the article.
    w.fromExcavation = QStringLiteral("изкопа");
    w.delivered = QStringLiteral("доставка");
    w.yes = QStringLiteral("да");
    w.no = QStringLiteral("не");
    w.dash = QStringLiteral("—");
    w.stretchGroup = QStringLiteral("участък");
    w.structureGroup = QStringLiteral("съоръжение по профил");
    return w;
}

} // namespace

// The reference stays valid until the program ends, so callers may keep it instead of copying the
// lists.
const TextWords &textWords()
{
    // Built on the first call, and the language guarantees that threads arriving together wait for
    // one construction. Being constant afterwards, it can be read from several threads without a
    // lock.
    static const TextWords words = makeWords();
    return words;
}

} // namespace vik
