/*
 * Shows modal Qt message boxes over the active window and holds the caller until they are
 * answered. PrepareBox sets icon, caption and plain text on both paths: ShowWithOk serves the
 * boxes with one button, while askQuestion adds two and turns the clicked one into a bool.
 */
#include "shared/widgets/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "shared/widgets/qtext.h"

namespace widgets {

namespace {

// A box showing the text as it is: every CR is a line break, markup is not read.
void PrepareBox(QMessageBox& box, QMessageBox::Icon icon, const QString& caption,
                const std::string& text) {
  QString shown = ToQString(text);
  // CR LF is replaced first: a lone CR rule applied before it would turn "a\r\nb" into two line
  // breaks.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setIcon(icon);
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(shown);
}

void ShowWithOk(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
  QMessageBox box(QApplication::activeWindow());
  PrepareBox(box, icon, caption, text);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace

QtBoxPresenter::QtBoxPresenter(QString title) : title_(std::move(title)) {}

void QtBoxPresenter::beep() { QApplication::beep(); }

void QtBoxPresenter::showInformation(const std::string& text) {
  ShowWithOk(QMessageBox::Information, QStringLiteral("Information"), text);
}

void QtBoxPresenter::showPlain(const std::string& text) {
  ShowWithOk(QMessageBox::NoIcon, title_, text);
}

bool QtBoxPresenter::askQuestion(const std::string& text, shared::Answer defaultAnswer) {
  QMessageBox box(QApplication::activeWindow());
  PrepareBox(box, QMessageBox::Question, QStringLiteral("Bestätigung"), text);
  QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
  box.setDefaultButton(defaultAnswer == shared::Answer::kNo ? no : yes);
  // Escape counts as the no button, whichever button is the default, so only the yes button gives
  // true.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace widgets
