// A one-line field for a name of limited length.
#pragma once

#include <string>

class QLineEdit;

namespace widgets {

// The field takes at most `maximum` characters: a character typed beyond them is refused
// with a beep, and a longer text pasted or dropped into it is refused whole, the user
// told `rule` (rather than cut without a word).
void LimitNameLength(QLineEdit* field, int maximum, const std::string& rule);

}  // namespace widgets
