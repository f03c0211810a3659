/*
 * Loads the engine library once per process and fills a table of function pointers from it.
 * ensureLoaded() drives the work: it searches the candidate folders in order, resolves the entry
 * points by name and only then initialises the engine. The outcome, good or bad, stays in one
 * process-wide State guarded by the same mutex that callers hold around engine calls. A caller
 * goes through ensureLoaded() first and then calls the engine through api().
 */
#include "formats/pdfium.h"
#include "formats/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutexLocker>

namespace kol {
namespace {

const QString kLibraryName = QStringLiteral("libpdfium.so");

// Once loaded is true, each slot of api is set and FPDF_InitLibrary has run. After the one attempt
// has failed, attempted is true, loaded is false and error holds the message that later calls
// repeat.
struct State
{
    bool loaded = false;
    bool attempted = false;
    QString error;
    QString libraryPath;
    QStringList searchDirs;
    QLibrary library;
    fpdf::Api api{};
    QRecursiveMutex mutex;
};

// Initialising a local static is thread-safe in C++, so two threads may make the first call at
// once and still share one State.
State &state()
{
    static State *s = new State; // never destroyed: the engine lives until exit
    return *s;
}

using Setter = void (*)(fpdf::Api &, QFunctionPointer);
// The setters are lambdas without captures, which convert to plain function pointers.
struct Entry
{
    const char *name;
    Setter set;
};

// One argument gives both the symbol to look up and the member to fill, so the two names cannot
// drift apart. FPDF_LoadPage yields the string "FPDF_LoadPage" and a lambda that writes
// a.FPDF_LoadPage, cast to that member's own type. The cast trusts the signature declared in Api;
// nothing compares it with the library.
#define ZMO_PDFIUM_ENTRY(fn)                                                                    \
    Entry{#fn, [](fpdf::Api &a, QFunctionPointer f) {                                         \
              a.fn = reinterpret_cast<decltype(a.fn)>(f);                                      \
          }}

// Resolution order: it decides the order of the names in the version message.
const Entry kEntries[] = {
    ZMO_PDFIUM_ENTRY(FPDF_InitLibrary),
    ZMO_PDFIUM_ENTRY(FPDF_GetLastError),
    ZMO_PDFIUM_ENTRY(FPDF_LoadMemDocument),
    ZMO_PDFIUM_ENTRY(FPDF_CloseDocument),
    ZMO_PDFIUM_ENTRY(FPDF_GetPageCount),
    ZMO_PDFIUM_ENTRY(FPDF_LoadPage),
    ZMO_PDFIUM_ENTRY(FPDF_ClosePage),
    ZMO_PDFIUM_ENTRY(FPDF_GetPageBoundingBox),
    ZMO_PDFIUM_ENTRY(FPDF_GetPageWidthF),
    ZMO_PDFIUM_ENTRY(FPDF_GetPageHeightF),
    ZMO_PDFIUM_ENTRY(FPDFPage_GetRotation),
    ZMO_PDFIUM_ENTRY(FPDFBitmap_CreateEx),
    ZMO_PDFIUM_ENTRY(FPDFBitmap_FillRect),
    ZMO_PDFIUM_ENTRY(FPDFBitmap_Destroy),
    ZMO_PDFIUM_ENTRY(FPDF_RenderPageBitmap),
    ZMO_PDFIUM_ENTRY(FPDFText_LoadPage),
    ZMO_PDFIUM_ENTRY(FPDFText_ClosePage),
    ZMO_PDFIUM_ENTRY(FPDFText_CountChars),
    ZMO_PDFIUM_ENTRY(FPDFText_GetText),
    ZMO_PDFIUM_ENTRY(FPDFText_GetUnicode),
    ZMO_PDFIUM_ENTRY(FPDFText_GetLooseCharBox),
    ZMO_PDFIUM_ENTRY(FPDFText_GetCharAngle),
    ZMO_PDFIUM_ENTRY(FPDFText_GetFontSize),
    ZMO_PDFIUM_ENTRY(FPDFPage_CountObjects),
    ZMO_PDFIUM_ENTRY(FPDFPage_GetObject),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetType),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetMatrix),
    ZMO_PDFIUM_ENTRY(FPDFFormObj_CountObjects),
    ZMO_PDFIUM_ENTRY(FPDFFormObj_GetObject),
    ZMO_PDFIUM_ENTRY(FPDFPath_CountSegments),
    ZMO_PDFIUM_ENTRY(FPDFPath_GetPathSegment),
    ZMO_PDFIUM_ENTRY(FPDFPathSegment_GetPoint),
    ZMO_PDFIUM_ENTRY(FPDFPathSegment_GetType),
    ZMO_PDFIUM_ENTRY(FPDFPathSegment_GetClose),
    ZMO_PDFIUM_ENTRY(FPDFPath_GetDrawMode),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetStrokeWidth),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetStrokeColor),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetFillColor),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_GetDashCount),
    ZMO_PDFIUM_ENTRY(FPDFImageObj_GetImagePixelSize),
    ZMO_PDFIUM_ENTRY(FPDF_CreateNewDocument),
    ZMO_PDFIUM_ENTRY(FPDF_ImportPages),
    ZMO_PDFIUM_ENTRY(FPDF_NewXObjectFromPage),
    ZMO_PDFIUM_ENTRY(FPDF_NewFormObjectFromXObject),
    ZMO_PDFIUM_ENTRY(FPDF_CloseXObject),
    ZMO_PDFIUM_ENTRY(FPDFPage_New),
    ZMO_PDFIUM_ENTRY(FPDFPage_SetRotation),
    ZMO_PDFIUM_ENTRY(FPDFPage_SetMediaBox),
    ZMO_PDFIUM_ENTRY(FPDFPage_SetCropBox),
    ZMO_PDFIUM_ENTRY(FPDFPage_TransFormWithClip),
    ZMO_PDFIUM_ENTRY(FPDFPageObj_Transform),
    ZMO_PDFIUM_ENTRY(FPDFPage_InsertObject),
    ZMO_PDFIUM_ENTRY(FPDFPage_GenerateContent),
    ZMO_PDFIUM_ENTRY(FPDF_SaveAsCopy),
    ZMO_PDFIUM_ENTRY(FPDFPage_Flatten),
};
#undef ZMO_PDFIUM_ENTRY

// Both numbers change together when an entry point is added. A pointer added to Api without a row
// in the table would stay null and never appear among the missing names.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 55);
static_assert(sizeof(fpdf::Api) == 55 * sizeof(void *));

// The order is the priority: the environment variable, then the added folders, then the places
// around the program.
QStringList candidateDirs(const State &s)
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("ZMO_PDFIUM_DIR");
    // An empty name would make QDir stand for the current working directory, so an empty variable
    // counts as unset.
    if (!env.isEmpty())
        dirs << env;
    dirs << s.searchDirs;
    // Qt knows the program's folder only while an application object exists; without one these
    // three places are left out.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        // A program in /opt/app/bin looks in /opt/app/bin, /opt/app/bin/../Frameworks and
        // /opt/app/bin/../lib.
        dirs << appDir << appDir + QStringLiteral("/../Frameworks")
             << appDir + QStringLiteral("/../lib");
    }
    return dirs;
}

// Resolving all symbols at load time makes an unmet dependency fail in load(), where it can be
// reported, and not in the middle of a later engine call.
QLibrary::LoadHints loadHints()
{
    QLibrary::LoadHints hints = QLibrary::ResolveAllSymbolsHint;
#ifndef ZMO_PDFIUM_NO_DEEPBIND
    // The engine carries its own FreeType, which must not bind to the system's.
    hints |= QLibrary::DeepBindHint;
#endif
    return hints;
}

// Loads the first candidate that loads; the message when none does.
bool loadLibrary(State &s, QString *message)
{
    QStringList failures;
    bool anyFile = false;
    s.library.setLoadHints(loadHints());
    for (const QString &dir : candidateDirs(s)) {
        const QString file = QDir(dir).absoluteFilePath(kLibraryName);
        // A missing file is passed over silently; only a file that is there but does not load adds
        // a reason. That separates the two messages at the end.
        if (!QFileInfo::exists(file))
            continue;
        anyFile = true;
        s.library.setFileName(file);
        if (s.library.load()) {
            // The canonical form removes the ".." parts and symbolic links that the candidate path
            // may contain.
            s.libraryPath = QFileInfo(file).canonicalFilePath();
            return true;
        }
        failures << file + QStringLiteral(" (") + s.library.errorString() + QStringLiteral(")");
    }
    *message = anyFile
        ? QStringLiteral("Библиотеката за чертежи не се зарежда: %1")
              .arg(failures.join(QStringLiteral("; ")))
        : QStringLiteral("Библиотеката за чертежи (%1) липсва до програмата.").arg(kLibraryName);
    return false;
}

// Goes on after a missing symbol, so that the message can name them all. The slot of a missing one
// stays null.
QStringList resolveAll(State &s)
{
    QStringList missing;
    for (const Entry &e : kEntries) {
        const QFunctionPointer f = s.library.resolve(e.name);
        if (f)
            e.set(s.api, f);
        else
            missing << QString::fromLatin1(e.name);
    }
    return missing;
}

// Runs under the lock, once. On failure s.error is set and loaded stays false.
bool attempt(State &s)
{
    if (!loadLibrary(s, &s.error))
        return false;
    const QStringList missing = resolveAll(s);
    if (!missing.isEmpty()) {
        s.error = QStringLiteral("Библиотеката за чертежи е от друга версия — липсват %1.")
                      .arg(missing.join(QStringLiteral(", ")));
        s.libraryPath.clear();
        // The pointers lead into the library, so they are cleared before it is unloaded and none
        // can outlive its code.
        s.api = fpdf::Api{};
        if (!s.library.unload())
            qCWarning(lcFormats) << "PDF engine library could not be unloaded";
        return false;
    }
    // Comes after the table is complete and before any other engine call, which PDFium requires.
    s.api.FPDF_InitLibrary();
    s.loaded = true;
    qCInfo(lcFormats) << "PDF engine loaded from" << s.libraryPath;
    return true;
}

} // namespace

bool Pdfium::ensureLoaded(QString *error)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.loaded)
        return true;
    if (!s.attempted) {
        // Set before the attempt, so a failure is final for this process: a library put in place
        // later is found only after a restart.
        s.attempted = true;
        if (attempt(s))
            return true;
        qCWarning(lcFormats) << "PDF engine not available:" << s.error;
    }
    // error may be null, and it is left untouched on success.
    if (error)
        *error = s.error;
    return false;
}

void Pdfium::addSearchDir(const QString &dir)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Compared as text, so two spellings of one folder are both kept and both searched.
    if (!s.searchDirs.contains(dir))
        s.searchDirs << dir;
}

QString Pdfium::libraryPath()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.libraryPath;
}

// Being recursive, it lets a thread that holds it for a document operation still call the other
// functions here.
QRecursiveMutex &Pdfium::mutex()
{
    return state().mutex;
}

// Takes no lock: the table is written only during the single attempt and does not change after it
// succeeded.
const fpdf::Api &Pdfium::api()
{
    return state().api;
}

} // namespace kol
