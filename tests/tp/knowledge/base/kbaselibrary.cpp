/*
 * Lays out a small Markdown library in a temporary folder and gives tests two ways into the index
 * over it: looking up a variant's id and running raw SQL. The constructor writes the files but
 * does not index them, so a test calls rebuildNow(root) before it asks for ids.
 */
#include "kbaselibrary.h"

#include "core/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

void put(const QString &path, const QString &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeFileViaTemp(path, text.toUtf8()));
}

// Each source line opens a new variant, so this file holds three. In the first, "Общи" becomes
// section 1 and "Кофраж на стени" 1.1; tests rely on that numbering.
const char kFormwork[] = R"(# Кофраж

**ИЗТОЧНИК:** Поръчка Община Перник | вид: ВиК/водопровод/канализация | ид: 1

# Общи
Кофражът се изпълнява съгласно БДС EN 206.
## Кофраж на стени
Бетон по Наредба № 2 от 22.03.2004 г.
![Фигура 3 – Кофраж на стени](img/k1.png)

**ИЗТОЧНИК:** Поръчка Община Русе | ид: 2

## Армиране
%1

**ИЗТОЧНИК:** Поръчка Община Шумен | ид: 3

## Кофраж на колони
Кофраж на колони с кратък текст.
)";

const char kFormworkSupplement[] = R"(# Кофраж — допълнение

**ИЗТОЧНИК:** Поръчка Община Варна | вид: сграда/друго | ид: 4

## Кофраж на плочи
Кофраж на плочи и греди, кратко описание.
)";

const char kConcrete[] = R"(# Бетон %1

**ИЗТОЧНИК:** Поръчка Община Габрово | ид: %2

## Бетониране %1
Бетониране на фундаменти с помпа за бетон.
)";

const char kPipes[] = R"(# Тръби

**ИЗТОЧНИК:** Поръчка Община Ямбол | ид: 50

## Полагане на тръби
Полагане на стоманени тръби и ПЕ тръби в изкоп.
![Полагане на ПЕ тръби](img/pe.png)
![Заваряване на стоманени тръби](img/st.png)
![Снимка 2](img/x.png)
![Доставка на материали](img/d.png)
![Демонтаж на стоманени тръби](img/dm.png)
)";

} // namespace

KbaseLibrary::KbaseLibrary()
{
    const QString ref = root + QStringLiteral("/reference/");
    // 47 characters taken 20 times give the second variant a body of 940 characters, far longer
    // than its neighbours.
    const QString reinforcement
        = QStringLiteral("Армиране на стени и плочи, кофраж и армировка. ").repeated(20);
    put(ref + QStringLiteral("13-kofrazh.md"), QString::fromUtf8(kFormwork).arg(reinforcement));
    put(ref + QStringLiteral("13-kofrazh-2.md"), QString::fromUtf8(kFormworkSupplement));
    // The tests sort these files by their two-digit prefix: 02 lies outside the technology themes,
    // the other five inside.
    const char *concrete[] = { "05-beton.md", "06-beton.md", "02-beton.md", "21-beton.md",
        "30-beton.md", "33-beton.md" };
    int id = 10;
    for (const char *file : concrete) {
        // The first arg() fills both %1 places and the second fills %2, so 05-beton.md gets the
        // heading "Бетониране 05" and source id 10.
        put(ref + QLatin1String(file),
            QString::fromUtf8(kConcrete).arg(QLatin1String(file).left(2)).arg(id++));
    }
    put(ref + QStringLiteral("07-truby.md"), QString::fromUtf8(kPipes));
    // An empty file is enough, since only its existence counts. The other pictures named in the
    // pipes theme stay absent on purpose, and the image search test compares both cases.
    put(ref + QStringLiteral("img/st.png"), QString());
}

qint64 KbaseLibrary::variant(const QString &file, int n) const
{
    return index.variantId(QStringLiteral("reference/") + file, n);
}

bool KbaseLibrary::execute(const QString &sql) const
{
    // The address keeps connection names apart when two fixtures are alive at once.
    const QString name = QStringLiteral("kbase-test-%1").arg(quintptr(this));
    bool ok = false;
    {
        // The inner block destroys the query and the handle before removeDatabase(), which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(index.dbPath());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
