// Every opening of a dialog starts as its first did.
#pragma once

class QDialog;

namespace windows {

// At each opening no control of the dialog holds the focus it had when the dialog was
// last closed: the window gives it to its first control when it becomes active, and the
// default button (Enter) is the dialog's own again. (A push button that holds the focus
// is the default while it has it: the close button of a finished run would otherwise
// take Enter at the next opening, though the start controls cover it.)
void StartOpeningsAlike(QDialog* dialog);

}  // namespace windows
