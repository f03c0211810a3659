/*
 * Builds on disk the small knowledge base that the corpus and tool tests read, with sizes and
 * counts known in advance. Two tables feed it: a row picks its source by index, variantText turns
 * the row into Markdown, and the constructor joins the rows per file and hands the result to
 * write(). exactly() brings the texts to a fixed length, which lets a test compare character
 * counts directly. The numbers expected in both test classes come from these tables, so a changed
 * row or source can shift results there.
 */
#include "kbasefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

namespace {

struct Source
{
    const char *file;
    const char *order;
    const char *kind;
    const char *format;
};

const Source kSources[] = {
    {"Разработка Стара Загора.docx", "Саниране на училище в Стара Загора", "сграда енергийна", "Word"},
    {"ТП Пловдив водопровод.pdf", "Реконструкция на водопровод в Пловдив", "водопровод", "PDF"},
    {"Сканирано ТП Русе.pdf", "Ремонт на улици в Русе", "улица", "сканиран (OCR)"},
    {"Разработка Бургас.docx", "Детска градина в Бургас", "сграда", "Word"},
};

// A row becomes one variant. source indexes kSources without a range check, so it must stay within
// 0 to 3. length is the size of the whole variant, with source line, heading, pictures and table
// included; it must exceed those parts or exactly() cuts into them.
struct Row
{
    const char *file;
    int source;
    const char *title;
    int length;
    int pictures;
    bool table;
};

// Thirty variants; each file's rows in file order.
const Row kRows[] = {
    {"05-hidroizolacia.md", 0, "Технология на полагане на хидроизолация на покрива", 2400, 2, true},
    {"05-hidroizolacia.md", 1, "Хидроизолация на шахти и резервоари", 1800, 0, false},
    {"05-hidroizolacia.md", 2, "Технология на хидроизолацията на основи", 900, 1, false},
    {"05-hidroizolacia.md", 3, "Контрол на качеството на хидроизолацията", 1500, 0, true},
    {"05-hidroizolacia.md", 0, "Битумни мембрани и праймер", 1200, 0, false},
    {"05-hidroizolacia-2.md", 3, "Технология на хидроизолация на тераси", 2000, 1, false},
    {"05-hidroizolacia-2.md", 0, "Ремонт на хидроизолация на покрив", 700, 0, false},
    {"05-hidroizolacia-2.md", 1, "Технология на изпитване на водопровода", 1600, 0, true},
    {"06-zemni-raboti.md", 1, "Технология на изкопните работи", 2800, 3, true},
    {"06-zemni-raboti.md", 2, "Обратен насип и уплътняване", 1100, 0, false},
    {"06-zemni-raboti.md", 1, "Укрепване на изкопи", 1300, 0, false},
    {"06-zemni-raboti.md", 3, "Технология на вертикалната планировка", 950, 1, false},
    {"06-zemni-raboti.md", 0, "Извозване на земни маси", 640, 0, false},
    {"15-vodoprovod.md", 1, "Технология на полагане на ПЕВП тръби", 3000, 2, true},
    {"15-vodoprovod.md", 1, "Сградни отклонения на водопровода", 1700, 0, false},
    {"15-vodoprovod.md", 2, "Полагане на тръби в тесен изкоп", 1250, 0, false},
    {"15-vodoprovod.md", 1, "Дезинфекция и промиване на водопровода", 800, 0, false},
    {"15-vodoprovod.md", 3, "Технология на монтажа на спирателна арматура", 1450, 1, true},
    {"15-vodoprovod.md", 1, "Възстановяване на настилки след водопровода", 600, 0, false},
    {"21-organizacia.md", 0, "Организация на строителната площадка", 2600, 1, true},
    {"21-organizacia.md", 3, "Временно строителство и складиране", 1400, 0, false},
    {"21-organizacia.md", 2, "Организация на движението при ремонт на улици", 1900, 0, false},
    {"21-organizacia.md", 0, "Технология на организацията на работните места", 1000, 0, false},
    {"21-organizacia.md", 1, "Технически ръководител и отговорности", 1150, 0, false},
    {"34-kachestvo.md", 0, "Контрол на качеството на влаганите материали", 2200, 1, true},
    {"34-kachestvo.md", 3, "Технология на приемането на работите", 1350, 0, false},
    {"34-kachestvo.md", 2, "Входящ контрол на доставките", 980, 0, false},
    {"34-kachestvo.md", 1, "Лабораторни изпитвания", 760, 0, false},
    {"34-kachestvo.md", 0, "Технология на документирането на качеството", 1550, 0, false},
    {"34-kachestvo.md", 3, "Коригиращи действия", 1020, 0, false},
};
// Adding or removing a row without adjusting kThemeVariants stops the build here instead of
// showing up as wrong corpus counts at run time.
static_assert(std::size(kRows) == KbaseFixture::kThemeVariants);

QString sourceLine(const Source &s)
{
    // The four values go into one arg() call, which fills the placeholders in a single pass, so a
    // value that held "%2" would not be expanded again.
    return QStringLiteral("**ИЗТОЧНИК: %1 | поръчка: %2 | вид: %3 | формат: %4**")
        .arg(QString::fromUtf8(s.file), QString::fromUtf8(s.order), QString::fromUtf8(s.kind),
             QString::fromUtf8(s.format));
}

// n is the row's index in kRows and keeps picture names distinct between variants: row 0 with two
// pictures links snimki/v0-1.png and snimki/v0-2.png.
QString variantText(const Row &row, int n)
{
    QString text = sourceLine(kSources[row.source]) + QStringLiteral("\n\n## ")
                   + QString::fromUtf8(row.title) + QStringLiteral("\n\n");
    for (int p = 0; p < row.pictures; ++p)
        text += QStringLiteral("![Фигура %1 – изглед](snimki/v%2-%1.png)\n\n").arg(p + 1).arg(n);
    if (row.table) {
        // Header, separator and four material rows make the six table lines that
        // corpusOfTheFixture expects of the first variant.
        text += QStringLiteral("| Материал | Мярка |\n|---|---|\n| Мембрана | м2 |\n| Праймер | кг |\n"
                               "| Лента | м |\n| Тръба | м |\n\n");
    }
    text += QString::fromUtf8(row.title) + QStringLiteral(". ");
    return exactly(text, row.length);
}

QString indexText()
{
    return QStringLiteral("# Индекс\n\n| Файл | Тема | Бележка |\n|---|---|---|\n"
                          "| 05-hidroizolacia.md | Хидроизолации на покриви и основи | основна |\n"
                          "| 05-hidroizolacia-2.md | Хидроизолации – допълнение | |\n"
                          "| 06-zemni-raboti.md | Земни работи | |\n"
                          "| 15-vodoprovod.md | Водопроводи и тръби | |\n"
                          "| 21-organizacia.md | Организация на строителството | |\n"
                          "| 34-kachestvo.md | Качество и контрол | |\n");
}

} // namespace

// The filler is appended whole until the text is long enough, then the excess is cut. n counts
// UTF-16 units, not UTF-8 bytes, and must be at least 1 because the last character is read.
QString exactly(const QString &text, int n)
{
    static const QString filler = QStringLiteral(
        "Работите се изпълняват от обучени работници с подходяща механизация и под надзора на "
        "техническия ръководител. ");
    QString out = text;
    while (out.size() < n)
        out += filler;
    out.truncate(n);
    // The parser trims white space at a variant's end, so a trailing space would make a
    // 600-character text count as 599. Overwriting the last character keeps the length at n.
    if (out.at(n - 1).isSpace() || !out.at(n - 1).isLetter())
        out[n - 1] = QChar(u'а');
    return out;
}

QString requirementsText()
{
    // The doubled semicolon leaves an empty item in the attribute list, so the reader of the
    // requirements meets that case too.
    return QStringLiteral("# Технология на изпълнение на хидроизолацията\n"
                          "## Полагане на хидроизолация на покрива\n"
                          "## Контрол на качеството на хидроизолацията\n"
                          "Атрибути: битумни мембрани; праймер;;\n"
                          "# Организация на строителната площадка\n"
                          "## Временно строителство и складиране\n"
                          "Рискове: лоши атмосферни условия\n");
}

KbaseFixture::KbaseFixture()
{
    QHash<QString, QString> files;
    // QHash keeps no order, so the names are recorded here as they first appear.
    QStringList order;
    for (qsizetype i = 0; i < qsizetype(std::size(kRows)); ++i) {
        const QString name = QString::fromUtf8(kRows[i].file);
        if (!files.contains(name)) {
            order.append(name);
            // The heading and note stand before the first source line and so belong to no variant.
            files.insert(name, QStringLiteral("# Тема %1\n\nБележка над първия вариант.\n\n").arg(name));
        }
        files[name] += variantText(kRows[i], int(i)) + QStringLiteral("\n\n");
    }
    // One variant a character short of the corpus's minimum.
    files[QStringLiteral("34-kachestvo.md")] +=
        exactly(sourceLine(kSources[0]) + QStringLiteral("\n## Кратък вариант\n\n"), 599) + u'\n';
    for (const QString &name : order)
        write(name, files.value(name));
    write(QStringLiteral("tehnologii-arhiv-1/05-x.md"),
          exactly(sourceLine(kSources[3]) + QStringLiteral("\n## Архивна технология на хидроизолация\n\n"), 900));
    write(QStringLiteral("razrabotki-inzhenering/y.md"),
          exactly(QStringLiteral("# Инженеринг на пречиствателна станция\n\nПроектиране и изпълнение. "), 1200));
    write(QStringLiteral("00-index.md"), indexText());
    // The decoys carry a proper source line and 1000 characters, so their names are what must keep
    // them out; picking one up would push the count past kCorpus.
    const QString decoy = sourceLine(kSources[0]) + QStringLiteral("\n## Примамка\n\n");
    for (const char *name : {"01-metod.md", "katalog-x.md", "tehnologii-arhiv-1/00-index.md"})
        write(QString::fromUtf8(name), exactly(decoy, 1000));
}

// A failed QVERIFY leaves just this function, so the caller goes on although the test is marked
// failed. An existing file is replaced, which the cache test uses to change the base.
void KbaseFixture::write(const QString &rel, const QString &text) const
{
    const QString path = content() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.write(text.toUtf8()) >= 0);
}
