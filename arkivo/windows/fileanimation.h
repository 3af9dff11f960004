// The animations of the progress dialogs, drawn by the program itself. The copy
// animation (frames 0 to 34): a sheet flies from one folder to the other. The search
// animation (frames 0 to 23): a magnifying glass circles over a folder. Both repeat
// while they play.
#pragma once

#include <QTimer>
#include <QWidget>

namespace windows {

class FileAnimation final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Copy, Search };

  explicit FileAnimation(QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  int lastFrame() const;

  void play();
  void stop();
  bool isPlaying() const { return timer_.isActive(); }
  int frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void nextFrame();
  void paintCopy(QPainter& painter);
  void paintSearch(QPainter& painter);

  QTimer timer_;
  Kind kind_ = Kind::Copy;
  int frame_ = 0;
};

}  // namespace windows
