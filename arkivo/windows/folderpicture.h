// The program's own picture of a folder, for the buttons that open the folder browser.
#pragma once

#include <QIcon>

namespace windows {

// A yellow folder with a navy outline, 16 x 16 pixels; the disabled state is drawn grey.
QIcon FolderPicture();

}  // namespace windows
