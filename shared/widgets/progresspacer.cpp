#include "shared/widgets/progresspacer.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kFrameMs = 16;
constexpr qint64 kPumpIntervalNs = 1000000;

}  // namespace

ProgressPacer::ProgressPacer() { lastPaint_.start(); }

bool ProgressPacer::paintDue() const { return lastPaint_.elapsed() >= kFrameMs; }

void ProgressPacer::painted() { lastPaint_.restart(); }

void ProgressPacer::pump() {
  if (lastPump_.isValid() && lastPump_.nsecsElapsed() < kPumpIntervalNs) return;
  QCoreApplication::processEvents();
  lastPump_.start();
}
