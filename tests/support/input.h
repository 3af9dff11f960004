// Keyboard and mouse input for window tests, on Qt's own routes.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Qt's own route of a key press through the shortcuts (what the test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString& text,
                                               bool autorepeat, ushort count);

// Presses a key on the focused control; true when a shortcut took it.
inline bool PressShortcut(QWidget* focused, int key, Qt::KeyboardModifiers modifiers) {
  focused->setFocus();
  QApplication::processEvents();
  return qt_sendShortcutOverrideEvent(focused, 0, key, modifiers, QString(), false, 1);
}

// A press, release or move with the button (the left one unless named) at a point of
// the control.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}
