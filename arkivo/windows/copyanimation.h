// The file-copy animation of the run dialog: a sheet flies from one folder to the
// other, frames 0 to 34, repeated while it plays.
#pragma once

#include <QTimer>
#include <QWidget>

class CopyAnimation : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLastFrame = 34;

  explicit CopyAnimation(QWidget* parent = nullptr);

  void play();
  void stop();
  bool isPlaying() const { return timer_.isActive(); }
  int frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void nextFrame();

  QTimer timer_;
  int frame_ = 0;
};
