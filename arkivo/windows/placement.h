// Where a window opens that its description places nowhere: centred on another.
#pragma once

class QWidget;

namespace windows {

// The window's client area centred on that of `over` (shown or hidden: where it was
// last), moved back onto the screen where it would stick out, `over`'s frame counted
// for the window too.
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace windows
