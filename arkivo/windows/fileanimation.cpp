/*
 * Plays one of two looping pictures in a single widget, a sheet flying between folders or a glass
 * circling over one. The kind decides both the painting and the frame at which the loop starts
 * again; a timer advances the frame and requests a repaint, and the painting depends only on the
 * kind, the frame and the widget's size.
 */
#include "arkivo/windows/fileanimation.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace windows {

namespace {

constexpr int kFrameIntervalMs = 50;
constexpr int kLastCopyFrame = 34;
constexpr int kLastSearchFrame = 23;
constexpr int kFolderWidth = 44;
constexpr int kFolderHeight = 32;

void DrawFolder(QPainter& painter, const QRectF& box) {
  QPainterPath tab;
  // A box 32 high gets the full 10 pixels, one 18 high only 6; six tenths of the tab stand above
  // the box.
  const qreal tabHeight = std::min<qreal>(10, box.height() / 3);
  tab.addRoundedRect(QRectF(box.left(), box.top() - tabHeight * 0.6, box.width() * 0.4, tabHeight),
                     2, 2);
  painter.setPen(QColor(150, 110, 20));
  painter.setBrush(QColor(235, 190, 70));
  painter.drawPath(tab);
  painter.setBrush(QColor(250, 210, 90));
  painter.drawRoundedRect(box, 3, 3);
}

}  // namespace

FileAnimation::FileAnimation(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(kFrameIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &FileAnimation::nextFrame);
}

void FileAnimation::setKind(Kind kind) {
  kind_ = kind;
  // nextFrame() wraps only on the exact last frame: copy frame 30 kept for the search, which ends
  // at 23, would count on without wrapping. The timer is left alone, so a playing animation goes
  // on with the new kind.
  frame_ = 0;
  update();
}

int FileAnimation::lastFrame() const {
  return kind_ == Kind::Copy ? kLastCopyFrame : kLastSearchFrame;
}

void FileAnimation::play() {
  frame_ = 0;
  timer_.start();
  update();
}

void FileAnimation::stop() { timer_.stop(); }

void FileAnimation::nextFrame() {
  frame_ = frame_ == lastFrame() ? 0 : frame_ + 1;
  update();
}

void FileAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (kind_ == Kind::Copy)
    paintCopy(painter);
  else
    paintSearch(painter);
}

void FileAnimation::paintCopy(QPainter& painter) {
  const qreal bottom = height() - 4;
  const QRectF from(4, bottom - kFolderHeight, kFolderWidth, kFolderHeight);
  const QRectF to(width() - 4 - kFolderWidth, bottom - kFolderHeight, kFolderWidth, kFolderHeight);
  DrawFolder(painter, from);
  DrawFolder(painter, to);

  // The sheet follows a parabola from the left folder's mouth to the right one's.
  const qreal t = static_cast<qreal>(frame_) / kLastCopyFrame;
  const QPointF start = from.center() - QPointF(0, kFolderHeight / 2.0);
  const QPointF end = to.center() - QPointF(0, kFolderHeight / 2.0);
  // In a widget 60 high the sheet rises 12 pixels at frame 17, halfway, and none at frames 0 and
  // 34.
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

void FileAnimation::paintSearch(QPainter& painter) {
  // A folder in the lower part, the glass circling over its face once per cycle.
  const QRectF folder(3, height() * 0.45, width() - 6, height() * 0.5);
  DrawFolder(painter, folder);

  // Divided by 24, not 23: each frame turns 15 degrees and frame 23 stands at 345, so the step
  // back to frame 0 is as large as the others. With 23 the first and last frames would coincide.
  const qreal angle = 2 * std::numbers::pi * frame_ / (kLastSearchFrame + 1);
  const qreal lens = std::min(width(), height()) * 0.2;
  const QPointF centre(width() / 2.0 + std::cos(angle) * width() * 0.18,
                       height() * 0.45 + std::sin(angle) * height() * 0.15);
  painter.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
  // At 0.7 of the radius both ways the handle begins about on the lens's rim; the lens is drawn
  // afterwards, over its inner end.
  painter.drawLine(centre + QPointF(lens * 0.7, lens * 0.7),
                   centre + QPointF(lens * 1.6, lens * 1.6));
  painter.setPen(QPen(QColor(60, 60, 60), 2));
  // Partly transparent, so the folder shows through the glass.
  painter.setBrush(QColor(200, 230, 255, 180));
  painter.drawEllipse(centre, lens, lens);
}

}  // namespace windows
