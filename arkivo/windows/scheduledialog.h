// The daily backup of one definition: a check box "Täglich automatisch sichern um" with
// its time, what the user's systemd manager says of it now (on, off, its next start, or
// why no schedule can be made there) and OK / Abbrechen. OK switches the schedule as the
// dialog shows it; a failure is shown and the dialog stays open.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class ScheduleDialog;
}

namespace windows {

class ScheduleDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit ScheduleDialog(QWidget* parent = nullptr);
  ~ScheduleDialog() override;

  // Shows the schedule of the definition modally; true when OK changed it.
  bool EditSchedule(const std::string& definition);

  // Handlers.
  void DailyBoxClick();
  void OKBtnClick();

 private:
  std::unique_ptr<Ui::ScheduleDialog> ui_;
  std::string definition_;
  bool wasOn_ = false;
  int wasMinutes_ = 0;
};

}  // namespace windows
