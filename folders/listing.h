#pragma once
#include "folders/registry.h"

#include <QList>
#include <QString>

// The texts of the list_folder and read_folder_file tools. Both run on a
// worker thread over their own copy of the folder list; neither changes a
// file. A failure is an empty text with one Bulgarian sentence in *error.
namespace folders {

// The attached folders (blank path, no search words), the contents of one
// folder (path), or the files whose folder path holds every search word;
// 150 items a page, page bounded to the pages there are.
[[nodiscard]] QString listText(const QList<Folder> &folders, const QString &folderPath,
                               const QString &search, int page, QString *error);

// One numbered part of the text of a folder file, under a header that names
// it, with a pointer to the next part when there is one.
[[nodiscard]] QString readText(const QList<Folder> &folders, const QString &folderPath, int part,
                               QString *error);

// Files larger than this are not read by readText.
inline constexpr qint64 kMaxReadBytes = 83886080;

} // namespace folders
