// Time and peak memory of saving a book of 100 000 × 10 cells and of filling
// a sheet of about 20 MB with 5 000 edits. Each runs in a child process of
// its own, so that its peak memory is its own. Prints "name seconds peak-MiB".
#include "formats/xf.h"
#include "formats/xlsxbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

bool saveBig(const QString &dir)
{
    XlsxBook book;
    const int s = book.addSheet(QStringLiteral("Данни"));
    XlsxStyle money;
    money.numFmt = QStringLiteral("#,##0.00");
    for (int r = 1; r <= 100000; ++r) {
        book.setString(s, r, 1, QStringLiteral("Позиция %1").arg(r));
        for (int c = 2; c <= 9; ++c)
            book.setNumber(s, r, c, r * 0.25 + c, money);
        book.setFormula(s, r, 10, QStringLiteral("SUM(B%1:I%1)").arg(r), 1, money);
    }
    return book.save(dir + QStringLiteral("/big.xlsx"));
}

bool fillBig(const QString &dir)
{
    XlsxBook book;
    book.notice = false;
    const int s = book.addSheet(QStringLiteral("Образец"));
    for (int r = 1; r <= 35000; ++r)
        for (int c = 1; c <= 10; ++c)
            book.setString(s, r, c, QStringLiteral("клетка %1-%2").arg(r).arg(c));
    if (!book.save(dir + QStringLiteral("/template.xlsx")))
        return false;
    QList<xf::Edit> edits;
    for (int i = 0; i < 5000; ++i) {
        xf::Edit e;
        e.row = 2 + i * 7;
        e.col = i % 10;
        e.kind = 0;
        e.number = i;
        edits.append(e);
    }
    QElapsedTimer t;
    t.start();
    const bool ok = xf::fill(dir + QStringLiteral("/template.xlsx"), dir + QStringLiteral("/filled.xlsx"),
                             QStringLiteral("Образец"), edits);
    std::printf("  (fill alone %.2f s)\n", t.elapsed() / 1000.0);
    std::fflush(stdout);
    return ok;
}

void measure(const char *name, const std::function<bool()> &work)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    std::printf("%s %.2f s %.0f MiB%s\n", name, t.elapsed() / 1000.0, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " FAILED");
    std::fflush(stdout);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    measure("save-100000x10", [&] { return saveBig(dir.path()); });
    measure("fill-5000-edits", [&] { return fillBig(dir.path()); });
    return 0;
}
