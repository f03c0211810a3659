/*
 * Lays out a library and a proposal library on disk and builds an index over each, so that tests
 * can query known texts. The constructor writes the files and nothing more; build() has to run
 * before there is anything to search. It links the proposal index to the own one, while
 * bothScope() makes the scope a thread needs to read from both. The same words recur across the
 * samples on purpose of comparison, so wording and ids belong together.
 */
#include "searchlibrary.h"

#include "baselibraryfixture.h"

namespace {

const char kRoofs[] = R"(# Ремонт на покриви

Въведение към темата: ремонт на покрив на сгради, покривни покрития и ремонт.

**ИЗТОЧНИК:** Поръчка Община Русе | вид: покрив | ид: 11

## Подготовка
Почистване на покрива преди ремонт. Хидроизолация.

**ИЗТОЧНИК:** Поръчка Община Бургас | вид: STEM/училище/детска градина | ид: 12

## Хидроизолация
Полагане на хидроизолация по покрива при ремонт.

**ИЗТОЧНИК:** Поръчка Община Шумен | ид: 14

## Покрив
Само покрив, без другата дума.
)";

const char kWater[] = R"(# Водопровод

**ИЗТОЧНИК:** Поръчка Община Варна | вид: ВиК/водопровод/канализация | ид: 13

## Изкопи
Изкопи за водопровода.
)";

// No source line here, so the file is split by headings. The body repeats the two roof words four
// times each, competing with the real roof variants.
const char kReport[] = R"(# Справка

## Ремонт на покрив и покривни ремонти
Ремонт покрив ремонт покрив ремонт покрив ремонт покрив.
)";

const char kStairs[] = R"(# Стълби

**ИЗТОЧНИК:** Поръчка Община Габрово | ид: 40

# Технология
## Монтаж на стълби
Полагане на стъпала.
![ФИГУРА - Разрез на стълбата](img/s.png)
)";

const char kSafety[] = R"(# Безопасност

**ИЗТОЧНИК:** Поръчка Община Ямбол | ид: 50

## Мерки
Мерки за безопасност на обекта и работниците по време на строителството.

**ИЗТОЧНИК:** Поръчка Община Сливен | ид: 51

## Инструктаж
Инструктаж на работниците.
)";

// Id 61 has the same "вид:" value as id 12 in the roofs file, and id 60 shares "покрив" with id
// 11, so one kind is found in two themes.
const char kSafetySupplement[] = R"(# Безопасност — допълнение

**ИЗТОЧНИК:** Поръчка Община Лом | вид: покрив | ид: 60

## На покрива
Работа на височина по покрива.

**ИЗТОЧНИК:** Поръчка Община Видин | вид: STEM/училище/детска градина | ид: 61

## В училището
Мерки в двора на училището.
)";

// Repeats the phrase about safety measures on the site from id 50, but in a file of another theme.
const char kOther[] = R"(# Друго

**ИЗТОЧНИК:** Поръчка Община Кюстендил | ид: 70

## Разни
Разни мерки за безопасност на обекта.
)";

const char kProposalA[] = R"(# Ремонт на покриви

**ИЗТОЧНИК:** Поръчка Община Плевен | ид: 10000001

## Ремонт на покрива
Ремонт на покрива на сградата.

**ИЗТОЧНИК:** Поръчка Община Ловеч | ид: 10000002

## Покрив
Нов покрив и ремонт на улуците.
)";

const char kProposalB[] = R"(# Ремонт на покриви

**ИЗТОЧНИК:** Поръчка Община Перник | ид: 10000003

## Покрив
Ремонт на покрив в друг обект.
)";

// 89 letters and a space put the first word at 90; 90 letters and a space put the second at 91.
// The closing 300 letters stretch that line to 413 characters, leaving plenty of text after the
// word.
QString longLines()
{
    // A word at 0-based index 90 and another at 91 of their lines.
    return QStringLiteral("# Дълги редове\n\n**ИЗТОЧНИК:** Поръчка Община Смолян | ид: 80\n\n")
        + QString(89, QLatin1Char('x')) + QStringLiteral(" мазилката се полага\n\n")
        + QStringLiteral("**ИЗТОЧНИК:** Поръчка Община Кърджали | ид: 81\n\n")
        + QString(90, QLatin1Char('x')) + QStringLiteral(" шпакловката се полага ")
        + QString(300, QLatin1Char('y')) + QLatin1Char('\n');
}

// One variant with 27 000 letters in three unbroken lines, all below a level 3 heading.
QString longVariant()
{
    QString text = QStringLiteral("# Дълъг\n\n**ИЗТОЧНИК:** Поръчка Община Търговище | ид: 90\n\n"
                                  "## Дълъг текст\n### Подраздел\n");
    for (int i = 0; i < 3; ++i)
        text += QString(9000, QChar(u'а')) + QLatin1Char('\n');
    return text;
}

} // namespace

SearchLibrary::SearchLibrary()
{
    const QString ref = own + QStringLiteral("/reference/");
    basefixture::write(ref + QStringLiteral("01-pokrivi.md"), QString::fromUtf8(kRoofs));
    basefixture::write(ref + QStringLiteral("02-spravka.md"), QString::fromUtf8(kReport));
    basefixture::write(ref + QStringLiteral("03-stylbi.md"), QString::fromUtf8(kStairs));
    basefixture::write(ref + QStringLiteral("04-redove.md"), longLines());
    basefixture::write(ref + QStringLiteral("05-dalag.md"), longVariant());
    basefixture::write(ref + QStringLiteral("06-vik.md"), QString::fromUtf8(kWater));
    basefixture::write(ref + QStringLiteral("22-bezopasnost.md"), QString::fromUtf8(kSafety));
    basefixture::write(ref + QStringLiteral("22-bezopasnost-2.md"),
                       QString::fromUtf8(kSafetySupplement));
    basefixture::write(ref + QStringLiteral("21-drugo.md"), QString::fromUtf8(kOther));
    // Both proposal files have the same name and title, so only the folder, objA or objB, and the
    // ids tell them apart.
    basefixture::write(proposals + QStringLiteral("/objA/01-pokrivi-p.md"),
                       QString::fromUtf8(kProposalA));
    basefixture::write(proposals + QStringLiteral("/objB/01-pokrivi-p.md"),
                       QString::fromUtf8(kProposalB));
}

bool SearchLibrary::build(bool withProposals)
{
    // Linked even when the proposals are not built; the pointer refers to a member of this same
    // object.
    index.library = &libraryIndex;
    if (!index.rebuildNow(own))
        return false;
    // Without proposals the result is true at once and the second build is not started.
    return !withProposals || libraryIndex.rebuildNow(proposals);
}

base::Scope bothScope(const QStringList &roots)
{
    base::Scope s;
    s.own = true;
    s.library = true;
    s.roots = roots;
    return s;
}
