/*
 * Writes Markdown libraries to disk for the index tests to scan, build and count. The writers form
 * paths under the folders they are given and pass the text to write(), which makes the folder and
 * saves UTF-8 bytes. The sample texts are fixed, and tests compare their headings, source lines,
 * ids and pictures by exact number, so an edit here changes expected results there.
 */
#include "baselibraryfixture.h"

#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace basefixture {

// A failed QVERIFY returns from this function alone, so the caller goes on to its next file with
// the test already marked as failed.
void write(const QString &path, const QString &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeFileViaTemp(path, text.toUtf8()));
}

namespace {

const char kRoofs[] = R"(# Ремонт на покриви

Въведение към темата за ремонт на покривите на сгради.

**ИЗТОЧНИК:** Поръчка Община Русе | вид: покрив | ид: 12

# Технология
## Подготовка
Почистване на покрива.
![покрив](img/roof-1.png)

### Демонтаж
Демонтаж на старата покривка.

#### Извозване
Извозване на отпадъците.

## Изпълнение
Полагане на хидроизолация. ![детайл](img/roof-2.png)

---

**ИЗТОЧНИК: Поръчка Община Бургас | вид: покрив, сграда/друго** — Саниране на покрив

Вариант без заглавия, само с текст.
)";

const char kRoofsSupplement[] = R"(# Ремонт на покриви — допълнение

**ИЗТОЧНИК:** Поръчка Община Варна | ид: 30

## Допълнителни мерки
Мерки за безопасност при работа на височина.
)";

const char kStreets[] = R"(# Ремонт на улици

Общо описание на улиците.

## Асфалтиране
Полагане на асфалтова настилка.

### Фрезоване
Фрезоване на старата настилка.

## Тротоари
Полагане на тротоарни плочи.
![плочи](img/plates.png)
)";

const char kHiddenText[] = "# Скрита тема\n\nТова не се индексира.\n";

const char kProposalA[] = R"(# Саниране на училище

**ИЗТОЧНИК:** Поръчка Община Плевен | ид: 10000001

## Топлоизолация
Полагане на топлоизолация по фасадата.

**ИЗТОЧНИК:** Поръчка Община Ловеч | ид: 10000002

## Дограма
Подмяна на дограмата.
)";

const char kProposalB[] = R"(# Водопровод

**ИЗТОЧНИК:** Поръчка Община Сливен | ид: 10000003

## Изкопи
Изкопи за водопровода.
)";

} // namespace

void writeLibrary(const QString &root, const QString &outside)
{
    const QString ref = root + QStringLiteral("/reference/");
    write(ref + QStringLiteral("01-pokrivi.md"), QString::fromUtf8(kRoofs));
    write(ref + QStringLiteral("01-pokrivi-2.md"), QString::fromUtf8(kRoofsSupplement));
    write(ref + QStringLiteral("pytishta/02-ulici.md"), QString::fromUtf8(kStreets));
    write(ref + QStringLiteral(".skrito/skrita.md"), QString::fromUtf8(kHiddenText));
    write(ref + QStringLiteral("_claude_tmp/chernova.md"), QString::fromUtf8(kHiddenText));
    write(ref + QStringLiteral("belezhki.txt"), QString::fromUtf8(kHiddenText));
    write(outside + QStringLiteral("/vunshna.md"), QString::fromUtf8(kHiddenText));
    // Comes last because the target and the reference folder must exist; QFile::link does not
    // overwrite an existing name.
    QVERIFY(QFile::link(outside + QStringLiteral("/vunshna.md"), ref + QStringLiteral("vruzka.md")));
}

void writeProposalLibrary(const QString &root)
{
    write(root + QStringLiteral("/Обект А/saniране.md"), QString::fromUtf8(kProposalA));
    write(root + QStringLiteral("/Обект Б/vik.md"), QString::fromUtf8(kProposalB));
}

void writeGenerated(const QString &root, int files, int variants, int pictures)
{
    for (int f = 0; f < files; ++f) {
        QString text = QStringLiteral("# Тема %1\n\n").arg(f + 1);
        // One file's end is the next one's start, so rounding loses nothing: 120 variants in 18
        // files give the first 0 to 5 and the second 6 to 12.
        const int v0 = variants * f / files, v1 = variants * (f + 1) / files;
        for (int v = v0; v < v1; ++v) {
            text += QStringLiteral("**ИЗТОЧНИК:** Поръчка %1\n\n## Вариант %1\nТекст на варианта.\n")
                        .arg(v + 1);
            // The same split for pictures: 340 over 120 variants puts two in the first and three
            // in the second. With no variants the division is not reached.
            const int p0 = pictures * v / variants, p1 = pictures * (v + 1) / variants;
            for (int p = p0; p < p1; ++p)
                text += QStringLiteral("![снимка](img/%1.png)\n").arg(p + 1);
            text += QLatin1Char('\n');
        }
        write(root + QStringLiteral("/reference/tema-%1.md").arg(f + 1, 2, 10, QLatin1Char('0')),
              text);
    }
}

} // namespace basefixture
