// Finds texts that a window's labels and buttons cannot show whole: a text wider or
// taller than its control, or a control that sticks out of its parent.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <string>
#include <vector>

// One line "objectName: text" per control whose text is cut off.
inline std::vector<std::string> ClippedTexts(const QWidget& window) {
  std::vector<std::string> clipped;
  auto report = [&](const QWidget& control, const QString& text) {
    clipped.push_back(control.objectName().toStdString() + ": " + text.toStdString());
  };
  auto outsideParent = [](const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    return parent && !parent->rect().contains(control.geometry());
  };

  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
    QRect room = label->contentsRect();
    bool fits;
    if (label->wordWrap()) {
      fits = label->heightForWidth(room.width()) <= room.height();
    } else {
      QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
      fits = needed.width() <= room.width() && needed.height() <= room.height();
    }
    if (!fits || outsideParent(*label)) report(*label, label->text());
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window)) continue;
    // Room for the frame and a little space on each side of the text.
    constexpr int kFrame = 6;
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    // A check box or radio button needs room for its indicator too: its natural width.
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
      needed.setWidth(button->sizeHint().width() - kFrame);
    bool fits = button->text().isEmpty() ||
                (needed.width() + kFrame <= button->width() && needed.height() <= button->height());
    if (!fits || outsideParent(*button)) report(*button, button->text());
  }
  return clipped;
}
