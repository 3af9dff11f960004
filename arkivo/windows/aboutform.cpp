/*
 * Shows a borderless box whose child widgets report to it through one event filter, which turns
 * their mouse and focus events into the handler calls. The box closes when the OK panel gets the
 * focus or the mouse button is released on it. The focus is therefore parked on Panel2 at
 * creation, at each activation and on hiding. SavedTop and SavedLeft hold the place that each
 * activation restores.
 */
#include "arkivo/windows/aboutform.h"

#include <QEvent>
#include <QMouseEvent>

#include "arkivo/windows/windowstyle.h"
#include "shared/grundprc.h"
#include "ui_aboutform.h"

using namespace windows;

namespace {

constexpr int kDesignLeft = 366;
constexpr int kDesignTop = 256;
constexpr int kRaised = 3;
constexpr int kPressed = 1;

const QColor kAboutBlue(170, 197, 255);

}  // namespace

Tabout::Tabout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::Tabout>()) {
  ui_->setupUi(this);
  setFixedSize(size());
  setFont(SansFont(11));
  SetBackground(this, kAboutBlue);
  QFont title = ArialBlackFont(37);
  ui_->Label1->setFont(title);
  SetTextColour(ui_->Label1, kNavy);
  SetTextColour(ui_->Label2, kNavy);
  // The labels shrink to their texts, so only the text itself reacts to the mouse.
  ui_->Label2->adjustSize();
  ui_->Label5->adjustSize();

  // Mouse moves reach the handlers without a pressed button.
  for (QWidget* area : std::initializer_list<QWidget*>{this, ui_->Bevel1, ui_->Panel3, ui_->Label2,
                                                       ui_->Panel1, ui_->Label5}) {
    area->setMouseTracking(true);
    area->installEventFilter(this);
  }
  ui_->Panel2->setFocus();
  // The move must precede FormCreate, which records the current position as the place to return
  // to.
  move(kDesignLeft, kDesignTop);
  FormCreate();
}

Tabout::~Tabout() = default;

void Tabout::FormCreate() {
  SavedTop = y();
  SavedLeft = x();
  ui_->Label4->setText(QStringLiteral("Version 2.0 (22.02.2003)"));
}

void Tabout::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this event when the window gains and when it loses activation; only the gain counts.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void Tabout::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  ui_->Panel2->setFocus();
}

void Tabout::FormActivate() {
  move(SavedLeft, SavedTop);
  ui_->Panel2->setFocus(Qt::OtherFocusReason);
}

bool Tabout::focusNextPrevChild(bool) { return true; }

bool Tabout::eventFilter(QObject* watched, QEvent* event) {
  const bool okPanel = watched == ui_->Panel1 || watched == ui_->Label5;
  switch (event->type()) {
    case QEvent::MouseMove:
      if (watched == ui_->Label2) {
        Label2MouseMove();
        // An unhandled move would go on to the parent widget, whose filter call would remove the
        // underline again.
        return true;  // not passed on to the panel under the link
      }
      Panel3MouseMove();
      break;
    case QEvent::Leave:
      // A quick move off the box leaves no move over its free area.
      if (watched == ui_->Label2) Panel3MouseMove();
      break;
    case QEvent::MouseButtonPress:
      if (okPanel) Panel1MouseDown();
      break;
    case QEvent::MouseButtonRelease:
      if (okPanel) Panel1MouseUp();
      // The label keeps the mouse while the button is down, so a release may lie outside it; only
      // one inside counts as a click.
      if (watched == ui_->Label2 &&
          ui_->Label2->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        Label2Click();
      break;
    case QEvent::FocusIn:
      if (watched == ui_->Panel1) Panel1Enter();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void Tabout::Panel1MouseDown() { ui_->Panel1->setLineWidth(kPressed); }

void Tabout::Panel1MouseUp() {
  // The raised edge is restored before closing, so the next showing does not start with a pressed
  // panel.
  ui_->Panel1->setLineWidth(kRaised);
  accept();
}

void Tabout::Panel1Enter() { accept(); }

void Tabout::Label2MouseMove() {
  QFont font = ui_->Label2->font();
  font.setUnderline(true);
  ui_->Label2->setFont(font);
}

void Tabout::Panel3MouseMove() {
  QFont font = ui_->Label2->font();
  font.setUnderline(false);
  ui_->Label2->setFont(font);
}

void Tabout::Label2Click() { OpenTextFile(HandbookFileName()); }
