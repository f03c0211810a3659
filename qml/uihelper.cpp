/*
 * Loads the icon code points once into a hash when the shared instance is built, and answers icon
 * lookups from that hash afterwards. The clipboard and sorting calls keep no state of their own
 * and work on copies or temporary documents.
 */
#include "qml/uihelper.h"

#include "qml/log.h"

#include <QClipboard>
#include <QCollator>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QScreen>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>

namespace {
const char *const kCodepoints = ":/qt/qml/ZMOffice/fonts/MaterialSymbolsRounded.codepoints";
} // namespace

UiHelper::UiHelper(const QString &codepointsPath, QObject *parent) : QObject(parent)
{
    QFile file(codepointsPath);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        m_glyphs = parseCodepoints(in);
    } else {
        qCWarning(lcUi, "Icon codepoints not found");
    }
    // Without a primary screen the factor keeps its default of 1. At 96 logical dots per inch it
    // is 72 / 96 = 0.75, so 16 px become 12 pt.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_ptPerPx = 72.0 / screen->logicalDotsPerInch();
}

UiHelper *UiHelper::create(QQmlEngine *, QJSEngine *)
{
    // Lives for the whole process and is shared by every engine.
    static UiHelper *const instance = [] {
        auto *ui = new UiHelper(QString::fromLatin1(kCodepoints));
        // Without C++ ownership an engine could delete the object that the static pointer still
        // hands to other engines.
        QJSEngine::setObjectOwnership(ui, QJSEngine::CppOwnership);
        return ui;
    }();
    return instance;
}

QHash<QString, QString> UiHelper::parseCodepoints(QTextStream &in)
{
    QHash<QString, QString> glyphs;
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const uint code = parts.at(1).toUInt(&ok, 16);
        // Code points end at 0x10FFFF. "add e145" passes and maps "add" to U+E145; a value above
        // 0xFFFF becomes two UTF-16 units, hence fromUcs4.
        if (!ok || code > 0x10FFFF)
            continue;
        const char32_t cp = code;
        glyphs.insert(parts.at(0), QString::fromUcs4(&cp, 1));
    }
    return glyphs;
}

QString UiHelper::icon(const QString &name) const
{
    // An unknown name gives an empty string.
    return m_glyphs.value(name);
}

void UiHelper::copyText(const QString &text, bool markdown) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (!markdown) {
        clipboard->setText(text, QClipboard::Clipboard);
        return;
    }
    QTextDocument doc;
    doc.setMarkdown(text);
    // Not deleted here, because setMimeData takes ownership. It carries both HTML and plain text,
    // so the receiving program can pick the form it supports.
    auto *mime = new QMimeData;
    mime->setHtml(doc.toHtml());
    mime->setText(doc.toPlainText());
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}

QStringList UiHelper::sortedBg(const QStringList &list) const
{
    QCollator collator{ QLocale(QLocale::Bulgarian, QLocale::Bulgaria) };
    QStringList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return sorted;
}
