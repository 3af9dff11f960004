/*
 * Centres by the client areas and clamps to the screen less `over`'s frame margins, since the
 * window's own frame is not asked for.
 */
#include "arkivo/windows/placement.h"

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace windows {

void CentreOver(QWidget* window, const QWidget* over) {
  const QRect client = over->geometry();
  const QRect frame = over->frameGeometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  QRect placed(QPoint(), window->size());
  placed.moveCenter(client.center());
  const QRect screen = over->screen()->availableGeometry().marginsRemoved(margins);
  // QRect::right() is the last column inside, hence the + 1. The left limit is applied last and
  // wins for a window too wide.
  placed.moveLeft(
      std::max(screen.left(), std::min(placed.left(), screen.right() - placed.width() + 1)));
  placed.moveTop(
      std::max(screen.top(), std::min(placed.top(), screen.bottom() - placed.height() + 1)));
  window->setGeometry(placed);
}

}  // namespace windows
