// The pace of a dialog that shows the progress of a long loop on the window thread.
// The loop sets its texts at every step; the dialog puts them on the screen at most at
// the screen's frame rate, since painting every step would cost more than the work,
// and lets pending window messages run at most once a millisecond: often enough for
// "Abbrechen" and an animation, rarely enough not to slow the loop.
#pragma once

#include <QElapsedTimer>

class ProgressPacer {
 public:
  ProgressPacer();

  // True when the last paint is a frame ago.
  bool paintDue() const;
  // Starts the next frame; called after every paint.
  void painted();
  // Lets pending window messages run unless they ran less than a millisecond ago.
  void pump();

 private:
  QElapsedTimer lastPaint_;
  QElapsedTimer lastPump_;
};
