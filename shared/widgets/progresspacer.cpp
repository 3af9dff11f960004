#include "shared/widgets/progresspacer.h"

#include <QCoreApplication>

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
  if (lastPump_.isValid() && lastPump_.nsecsElapsed() < kPumpIntervalNs) return;
  QCoreApplication::processEvents();
  lastPump_.start();
}

}  // namespace widgets
