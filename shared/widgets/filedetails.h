// Sizes and times of files in the default locale. Qt's file model writes a file's size
// and last-write time in the system's locale whatever the default locale is, so under
// LANG=C a German program would show "1 bytes" and "15 Dec". Views of the file model
// show these two columns through here; the other columns (the type names included)
// already follow the default locale.
#pragma once

#include <QIdentityProxyModel>
#include <QVariant>

class QFileSystemModel;

namespace widgets {

// The text of a size or last-write time cell of the file model in the default locale
// (a folder has no size); an invalid QVariant for every other cell and role, which the
// model's own data serves.
QVariant FileDetailInDefaultLocale(const QFileSystemModel& files, const QModelIndex& cell,
                                   int role);

// A file model as it is, its sizes and times in the default locale: for the file
// dialogs, which take a proxy of their own model.
class FileDetailsInDefaultLocale final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace widgets
