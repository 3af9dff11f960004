/*
 * Makes fonts by pixel height and restyles or widens single widgets. The setters change a copy of
 * the widget's own font or palette and set that, so its other attributes stay as they were.
 */
#include "arkivo/windows/windowstyle.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace windows {

namespace {

QFont PixelFont(const QString& family, int pixels, bool bold) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

QFont SansFont(int pixels, bool bold) {
  QFont font = PixelFont(QStringLiteral("Sans Serif"), pixels, bold);
  // The hint guides Qt to another sans face where the family is not found.
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont SerifFont(int pixels) {
  QFont font = PixelFont(QStringLiteral("Liberation Serif"), pixels, false);
  font.setStyleHint(QFont::Serif);
  return font;
}

QFont ArialFont(int pixels, bool bold) {
  return PixelFont(QStringLiteral("Liberation Sans"), pixels, bold);
}

QFont ArialBlackFont(int pixels) { return ArialFont(pixels, true); }

void SetFontSize(QWidget* widget, int pixels, bool bold) {
  QFont font = widget->font();
  font.setPixelSize(pixels);
  font.setBold(bold);
  widget->setFont(font);
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Window, colour);
  widget->setPalette(colours);
  // A child widget normally lets its parent's background show through; without this the Window
  // colour would not be painted.
  widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette colours = widget->palette();
  // Which role is drawn depends on the widget: labels use WindowText, buttons ButtonText and entry
  // fields Text, so all three are set.
  colours.setColor(QPalette::WindowText, colour);
  colours.setColor(QPalette::ButtonText, colour);
  colours.setColor(QPalette::Text, colour);
  widget->setPalette(colours);
}

void FitCharacters(QComboBox* list, int characters) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  const QFontMetrics metrics(list->font());
  const QSize text(characters * metrics.horizontalAdvance(QLatin1Char('X')), metrics.height());
  // The style adds the frame and the arrow to the text: 20 characters at 8 pixels ask for 160 plus
  // these.
  const int needed =
      list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width();
  if (list->width() < needed) list->resize(needed, list->height());
}

}  // namespace windows
