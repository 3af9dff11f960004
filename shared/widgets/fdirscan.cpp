/*
 * Shows a directory scan's current folder and file count in a small dialog of fixed size and takes
 * the user's wish to stop. ShowAndFocus has to come first, because both text setters return at
 * once while the dialog is hidden. The setters share one timer in paintSoon, and a click on the
 * button does no more than clear Running.
 */
#include "shared/widgets/fdirscan.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

#include "shared/textutil.h"
#include "shared/widgets/qtext.h"
#include "ui_fdirscan.h"

using namespace widgets;

namespace {
// Labels are painted at most this often; the texts are set at every step.
constexpr qint64 kPaintIntervalMs = 16;
}  // namespace

Tfscan::Tfscan(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::Tfscan>()) {
  ui_->setupUi(this);
  setFixedSize(306, 123);
  QFont sans = font();
  sans.setPixelSize(11);
  setFont(sans);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(186, 217, 254));
  setPalette(colours);
  setAutoFillBackground(true);
  connect(ui_->Button1, &QPushButton::clicked, this, &Tfscan::Button1Click);
  // Started here because paintSoon reads elapsed() without asking whether the timer runs.
  lastPaint_.start();
}

Tfscan::~Tfscan() = default;

void Tfscan::ShowAndFocus() {
  ui_->Label2->clear();
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  // Paints at once, so the dialog is drawn even if the caller does not return to the event loop.
  repaint();
  ui_->Button1->setFocus();
  activateWindow();
}

void Tfscan::hideDialog() { hide(); }

void Tfscan::pump() { QCoreApplication::processEvents(); }

void Tfscan::showDirectory(const std::string& directory) {
  if (!isVisible()) return;
  QString path = ToQString(directory);
  ui_->Label2->setText(
      ui_->Label2->fontMetrics().elidedText(path, Qt::ElideMiddle, ui_->Label2->width()));
  ui_->Label2->setToolTip(path);
  paintSoon(ui_->Label2);
}

void Tfscan::showFileCount(int32_t count) {
  if (!isVisible()) return;
  ui_->Label3->setText(QString::number(count) + QLatin1Char(' ') +
                       ToQString(std::string(shared::ForCount(count, "Datei", "Dateien"))));
  paintSoon(ui_->Label3);
}

void Tfscan::Button1Click() { Running = false; }

void Tfscan::closeEvent(QCloseEvent* event) { event->ignore(); }

void Tfscan::paintSoon(QWidget* control) {
  if (lastPaint_.elapsed() >= kPaintIntervalMs) {
    control->repaint();
    lastPaint_.restart();
  } else {
    // After a direct paint of Label2, a new count 5 ms later is only queued and appears when
    // events are processed, for example by pump.
    control->update();
  }
}
