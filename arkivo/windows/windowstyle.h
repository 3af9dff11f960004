// Fonts and colours of arkivo's windows. "MS Sans Serif" is the desktop's sans font,
// "MS Serif" Liberation Serif, Arial is Liberation Sans and Arial Black its bold face;
// sizes are character heights in pixels.
#pragma once

#include <QColor>
#include <QFont>

class QComboBox;
class QWidget;

namespace windows {

QFont SansFont(int pixels, bool bold = false);
QFont SerifFont(int pixels);
QFont ArialFont(int pixels, bool bold = false);
QFont ArialBlackFont(int pixels);

// The widget's own font at another size and weight, family kept.
void SetFontSize(QWidget* widget, int pixels, bool bold);
// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);
// Colour of the widget's caption or text.
void SetTextColour(QWidget* widget, const QColor& colour);
// Widens the list (never narrows it) so that its box shows that many characters whole,
// counted as Qt counts a list's minimum contents: as wide as an "X".
void FitCharacters(QComboBox* list, int characters);

// Colours of the windows.
inline const QColor kNavy(0, 0, 128);
inline const QColor kPaleYellow(255, 249, 174);
inline const QColor kStripYellow(255, 245, 125);
inline const QColor kGoldYellow(253, 226, 121);
inline const QColor kGreen(0, 128, 0);
inline const QColor kRed(255, 0, 0);

}  // namespace windows
