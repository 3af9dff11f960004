/*
 * Paints one small folder shape twice in different colours, for an icon's normal and disabled
 * states.
 */
#include "arkivo/windows/folderpicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "arkivo/windows/windowstyle.h"

namespace windows {

namespace {

constexpr int kSize = 16;

QPixmap DrawFolder(const QColor& outline, const QColor& back, const QColor& front) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shifts the whole-number coordinates to pixel centres, so the straight one-pixel outlines stay
  // sharp under antialiasing.
  painter.translate(0.5, 0.5);
  painter.setPen(QPen(outline, 1));

  // The back wall with its tab.
  QPainterPath backWall;
  backWall.moveTo(1, 13);
  backWall.lineTo(1, 3);
  backWall.lineTo(5, 3);
  backWall.lineTo(6.5, 4.5);
  backWall.lineTo(13, 4.5);
  backWall.lineTo(13, 13);
  backWall.closeSubpath();
  painter.setBrush(back);
  painter.drawPath(backWall);

  // The open front, tilted.
  QPainterPath frontWall;
  // Shares its bottom corners with the back wall, while its top edge is lower and moved to the
  // right; painted last, it covers the wall's lower part.
  frontWall.moveTo(1, 13);
  frontWall.lineTo(3.5, 7);
  frontWall.lineTo(15, 7);
  frontWall.lineTo(13, 13);
  frontWall.closeSubpath();
  painter.setBrush(front);
  painter.drawPath(frontWall);
  return picture;
}

}  // namespace

QIcon FolderPicture() {
  QIcon icon;
  icon.addPixmap(DrawFolder(kNavy, QColor(230, 180, 40), QColor(255, 220, 90)), QIcon::Normal);
  // Given its own picture, the disabled state is not derived by Qt from the yellow one.
  icon.addPixmap(DrawFolder(QColor(128, 128, 128), QColor(200, 200, 200), QColor(225, 225, 225)),
                 QIcon::Disabled);
  return icon;
}

}  // namespace windows
