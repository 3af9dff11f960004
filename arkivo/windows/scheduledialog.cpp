/*
 * Switches the daily backup of one definition on or off and sets its time. EditSchedule() reads
 * the present schedule, keeps it in wasOn_ and wasMinutes_, fills the controls from it and runs
 * the dialog modally. OKBtnClick() compares the controls with these two values and calls
 * ScheduleDaily() or Unschedule() only if there is something to change.
 */
#include "arkivo/windows/scheduledialog.h"

#include <QTime>

#include "arkivo/desktop/schedule.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/errorbox.h"
#include "shared/widgets/qtext.h"
#include "ui_scheduledialog.h"

using namespace desktop;
using namespace widgets;

namespace windows {

namespace {

// The time a schedule that is switched on for the first time starts with.
constexpr int kFirstMinutes = 20 * 60;

}  // namespace

ScheduleDialog::ScheduleDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::ScheduleDialog>()) {
  ui_->setupUi(this);
  setFixedSize(size());
  setFont(SansFont(11));
  SetBackground(ui_->Panel1, kPaleYellow);
  SetBackground(ui_->Panel2, kStripYellow);
  ui_->Label1->setFont(ArialFont(13, true));
  SetTextColour(ui_->Label1, kNavy);
  for (QWidget* control : std::initializer_list<QWidget*>{ui_->DailyBox, ui_->TimePick}) {
    SetFontSize(control, 11, true);
    SetTextColour(control, kNavy);
  }
  connect(ui_->DailyBox, &QCheckBox::clicked, this, &ScheduleDialog::DailyBoxClick);
  connect(ui_->OKBtn, &QPushButton::clicked, this, &ScheduleDialog::OKBtnClick);
  connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

ScheduleDialog::~ScheduleDialog() = default;

bool ScheduleDialog::EditSchedule(const std::string& definition) {
  definition_ = definition;
  const Schedule schedule = ReadSchedule(CurrentUserManager(), definition);
  setWindowTitle(QStringLiteral("Zeitplan für \"") + ToQString(definition) + QStringLiteral("\""));
  wasOn_ = schedule.kind == Schedule::Kind::kDaily || schedule.kind == Schedule::Kind::kOther;
  // A calendar set outside arkivo has no one time: switched on again it becomes daily.
  wasMinutes_ = schedule.kind == Schedule::Kind::kDaily ? schedule.minutes : -1;
  // wasMinutes_ is -1 without a daily time, which no picked time (0 to 1439) can equal. The picker
  // then starts at kFirstMinutes: 1200 / 60 = 20 and 1200 % 60 = 0 give 20:00.
  const int minutes = wasMinutes_ >= 0 ? wasMinutes_ : kFirstMinutes;
  ui_->TimePick->setTime(QTime(minutes / 60, minutes % 60));
  ui_->DailyBox->setChecked(wasOn_);
  ui_->DailyBox->setEnabled(schedule.kind != Schedule::Kind::kUnavailable);
  // setChecked() emits no clicked(), so the handler is called by hand, after both the tick and the
  // enabled state it reads are set.
  DailyBoxClick();
  ui_->StatusLabel->setText(ToQString(ScheduleStatusText(schedule)));
  ui_->DailyBox->setFocus();
  return exec() == QDialog::Accepted;
}

void ScheduleDialog::DailyBoxClick() {
  ui_->TimePick->setEnabled(ui_->DailyBox->isEnabled() && ui_->DailyBox->isChecked());
}

void ScheduleDialog::OKBtnClick() {
  const bool on = ui_->DailyBox->isChecked();
  const QTime time = ui_->TimePick->time();
  const int minutes = time.hour() * 60 + time.minute();
  // With the box off before and after, the time does not count. A daily 20:00 left alone gives
  // 1200 again and ends here as a cancel; 20:30 gives 1230 and goes on.
  if (!ui_->DailyBox->isEnabled() || (on == wasOn_ && (!on || minutes == wasMinutes_))) {
    reject();
    return;
  }
  const std::optional<std::string> failure =
      on ? ScheduleDaily(CurrentUserManager(), definition_, minutes)
         : Unschedule(CurrentUserManager(), definition_);
  // wasOn_ and wasMinutes_ stay as they were read, so pressing OK again makes the same comparison
  // and another attempt.
  if (failure) {
    ShowInfo(*failure, true);
    return;
  }
  accept();
}

}  // namespace windows
