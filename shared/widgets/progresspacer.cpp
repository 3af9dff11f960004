/*
 * Limits repaints and event processing with two independent timers: a caller asks paintDue, paints
 * and then calls painted, while pump checks its own interval.
 */
#include "shared/widgets/progresspacer.h"

#include <QCoreApplication>
#include <QWidget>

namespace widgets {

namespace {

constexpr qint64 kPumpIntervalNs = 1000000;

}  // namespace

ProgressPacer::ProgressPacer(std::chrono::milliseconds frame) : frameMs_(frame.count()) {
  lastPaint_.start();
}

bool ProgressPacer::paintDue() const { return lastPaint_.elapsed() >= frameMs_; }

void ProgressPacer::painted() { lastPaint_.restart(); }

void ProgressPacer::pump() {
  // The constructor leaves lastPump_ unstarted, so the first call processes events.
  if (lastPump_.isValid() && lastPump_.nsecsElapsed() < kPumpIntervalNs) return;
  QCoreApplication::processEvents();
  // Restarted after the events, so their own running time does not count towards the interval.
  lastPump_.start();
}

QRect AreaIn(const QWidget* window, const QWidget* widget, const QRect& rect) {
  const QRect area = rect.isEmpty() ? widget->rect() : rect & widget->rect();
  return area.translated(widget->mapTo(window, QPoint(0, 0)));
}

}  // namespace widgets
