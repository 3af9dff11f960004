// Reading a window's controls in tests.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>
#include <ostream>

// The control of that type and object name below the window; fails the calling test
// (and gives nullptr) when there is none.
template <typename T>
T* FindControl(const QObject& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// The colour the control draws its text in.
inline QColor TextColour(const QWidget* widget) {
  return widget->palette().color(widget->foregroundRole());
}

// A text and a place as the test's failure messages show them.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect& place, std::ostream* out) {
  *out << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
}
