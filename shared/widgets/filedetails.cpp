/*
 * Puts the size and last-write texts of a QFileSystemModel into the default locale and leaves the
 * rest to the model. The proxy's data asks the helper first and falls back to the identity proxy
 * when the helper returns an invalid QVariant.
 */
#include "shared/widgets/filedetails.h"

#include <QFileSystemModel>
#include <QLocale>

namespace widgets {

namespace {

// The file model's columns.
constexpr int kSizeColumn = 1;
constexpr int kTimeColumn = 3;

}  // namespace

QVariant FileDetailInDefaultLocale(const QFileSystemModel& files, const QModelIndex& cell,
                                   int role) {
  if (role != Qt::DisplayRole || !cell.isValid()) return QVariant();
  switch (cell.column()) {
    case kSizeColumn:
      // The empty QString of a folder still makes a valid QVariant, so the proxy returns it and
      // does not fall back.
      return files.isDir(cell) ? QString() : QLocale().formattedDataSize(files.size(cell));
    case kTimeColumn:
      return QLocale().toString(files.lastModified(cell), QLocale::ShortFormat);
    default:
      return QVariant();
  }
}

QVariant FileDetailsInDefaultLocale::data(const QModelIndex& index, int role) const {
  if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
    const QVariant local = FileDetailInDefaultLocale(*files, mapToSource(index), role);
    if (local.isValid()) return local;
  }
  return QIdentityProxyModel::data(index, role);
}

}  // namespace widgets
