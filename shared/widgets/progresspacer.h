// The pace of a dialog that shows the progress of a long loop on the window thread.
// The loop sets its texts at every step; the dialog puts them on the screen at most at
// the screen's frame rate, since painting every step would cost more than the work,
// and lets pending window messages run at most once a millisecond: often enough for
// "Abbrechen" and an animation, rarely enough not to slow the loop.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <chrono>

class QWidget;

namespace widgets {

class ProgressPacer {
 public:
  // A frame of the screen; a dialog whose progress moves slowly may take longer ones.
  static constexpr std::chrono::milliseconds kFrame{16};

  explicit ProgressPacer(std::chrono::milliseconds frame = kFrame);

  // True when the last paint is a frame ago.
  bool paintDue() const;
  // Starts the next frame; called after every paint.
  void painted();
  // Lets pending window messages run unless they ran less than a millisecond ago.
  void pump();

 private:
  qint64 frameMs_;
  QElapsedTimer lastPaint_;
  QElapsedTimer lastPump_;
};

// The area of rect in widget (the whole widget for an empty rect), in the coordinates
// of its ancestor window: a dialog repaints the areas that changed at once, in one pass.
QRect AreaIn(const QWidget* window, const QWidget* widget, const QRect& rect = QRect());

}  // namespace widgets
