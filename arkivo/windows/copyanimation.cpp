/*
 * Draws a sheet flying in an arc between two folders, worked out from the frame number at each
 * paint. The timer advances the frame every 50 ms while playing, so a flight of 35 frames takes
 * about 1.75 seconds; stop() leaves the current frame standing.
 */
#include "arkivo/windows/copyanimation.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kFrameIntervalMs = 50;
constexpr int kFolderWidth = 44;
constexpr int kFolderHeight = 32;

void DrawFolder(QPainter& painter, const QRectF& box) {
  QPainterPath tab;
  tab.addRoundedRect(QRectF(box.left(), box.top() - 6, box.width() * 0.4, 10), 2, 2);
  painter.setPen(QColor(150, 110, 20));
  painter.setBrush(QColor(235, 190, 70));
  painter.drawPath(tab);
  painter.setBrush(QColor(250, 210, 90));
  // Drawn after the tab, whose lower 4 pixels reach into the box, so that its bottom corners are
  // hidden.
  painter.drawRoundedRect(box, 3, 3);
}

}  // namespace

CopyAnimation::CopyAnimation(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(kFrameIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &CopyAnimation::nextFrame);
}

void CopyAnimation::play() {
  frame_ = 0;
  timer_.start();
  update();
}

void CopyAnimation::stop() { timer_.stop(); }

void CopyAnimation::nextFrame() {
  frame_ = frame_ == kLastFrame ? 0 : frame_ + 1;
  update();
}

void CopyAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal bottom = height() - 4;
  const QRectF from(4, bottom - kFolderHeight, kFolderWidth, kFolderHeight);
  const QRectF to(width() - 4 - kFolderWidth, bottom - kFolderHeight, kFolderWidth,
                  kFolderHeight);
  DrawFolder(painter, from);
  DrawFolder(painter, to);

  // The sheet follows a parabola from the left folder's mouth to the right one's.
  const qreal t = static_cast<qreal>(frame_) / kLastFrame;
  const QPointF start = from.center() - QPointF(0, kFolderHeight / 2.0);
  const QPointF end = to.center() - QPointF(0, kFolderHeight / 2.0);
  // The factor 4 * t * (1 - t) is 0 at both ends and 1 at frame 17. There the sheet's top edge is
  // 2 pixels below the widget's, whatever the height; below a height of 48 the arc would bend
  // downwards.
  const qreal lift = (height() - kFolderHeight - 16) * 4 * t * (1 - t);
  const QPointF centre(start.x() + (end.x() - start.x()) * t,
                       start.y() + (end.y() - start.y()) * t - lift);
  const QRectF sheet(centre.x() - 8, centre.y() - 10, 16, 20);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(sheet);
  for (int line = 1; line <= 3; ++line)
    painter.drawLine(QPointF(sheet.left() + 3, sheet.top() + 5 * line),
                     QPointF(sheet.right() - 3, sheet.top() + 5 * line));
}
