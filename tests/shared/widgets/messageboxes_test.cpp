/*
 * Opens real modal message boxes through QtBoxPresenter and checks their looks and the answers
 * they give. A presenter call blocks until its box is closed, so WhileBoxIsShown queues a callback
 * beforehand; that runs in the box's own event loop, copies what the box shows into a SeenBox and
 * then ends the box by a key, a click or a close. The tests compare the copy once the call has
 * returned.
 */
#include "shared/widgets/messageboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace widgets;

namespace {

// Holds copies and no pointers into the box, so it can be read after the box is closed. If no box
// was found, the fields keep these defaults.
struct SeenBox {
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
};

// QMessageBox gives a null pointer when it has no default or escape button; that is recorded as an
// empty text.
QString TextOf(const QAbstractButton* button) { return button ? button->text() : QString(); }

// Runs `show`, which opens a modal box; once the box is up, records it and lets
// `close` end it.
SeenBox WhileBoxIsShown(const std::function<void()>& show,
                        const std::function<void(QMessageBox&)>& close) {
  SeenBox seen;
  // Must be queued before show() is called: show() returns only after the box has closed, so in
  // the other order nothing would be there to close it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no message box is shown";
      return;
    }
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.text = box->text();
    seen.format = box->textFormat();
    for (const QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.defaultButton = TextOf(box->defaultButton());
    seen.escapeButton = TextOf(box->escapeButton());
    // Comes last, because the properties above have to be read while the box is still up.
    close(*box);
  });
  show();
  return seen;
}

// The event goes straight to the box, not to the button with the focus, and is handled before
// sendEvent returns; that is why it may live on the stack.
void PressKey(QMessageBox& box, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&box, &press);
}

// Texts are compared with their mnemonic sign, so "&Ja" is found and "Ja" is not. When nothing
// matches, the failure is recorded and nullptr returned, which the callers here dereference
// without a check.
QAbstractButton* Button(QMessageBox& box, const char* text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == QString::fromUtf8(text)) return button;
  }
  ADD_FAILURE() << "no button " << text;
  return nullptr;
}

void ClickOk(QMessageBox& box) { Button(box, "OK")->click(); }

}  // namespace

TEST(QtBoxPresenter, InformationBoxShowsEveryLineBreak) {
  QtBoxPresenter presenter(QStringLiteral("Arkivo"));
  const SeenBox seen = WhileBoxIsShown(
      [&] { presenter.showInformation("\r\rDas Verzeichnis\r/home/a\rist bereits vorhanden."); },
      ClickOk);
  EXPECT_EQ(seen.title, QStringLiteral("Information"));
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  // Each "\r" becomes one "\n", the two leading ones included, so neither blank lines nor the
  // breaks around the path are lost.
  EXPECT_EQ(seen.text, QStringLiteral("\n\nDas Verzeichnis\n/home/a\nist bereits vorhanden."));
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(seen.defaultButton, QStringLiteral("OK"));
}

TEST(QtBoxPresenter, PlainBoxHasTheTitleAsCaptionAndNoIcon) {
  QtBoxPresenter presenter(QStringLiteral("Fegro"));
  const SeenBox seen = WhileBoxIsShown([&] { presenter.showPlain("<b>fett</b> & Co."); }, ClickOk);
  EXPECT_EQ(seen.title, QStringLiteral("Fegro"));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.format, Qt::PlainText);  // markup in a file name is shown as it is
  EXPECT_EQ(seen.text, QStringLiteral("<b>fett</b> & Co."));
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

// "&Ja" is the default button unless the caller names "&Nein"; Escape is "&Nein" either
// way, and Enter gives the default answer.
TEST(QtBoxPresenter, QuestionBoxHasTheNamedDefaultAndNeinForEscape) {
  QtBoxPresenter presenter(QStringLiteral("Arkivo"));
  struct Case {
    shared::Answer defaultAnswer;
    QString defaultButton;
    bool enter;
  } cases[] = {{shared::Answer::kYes, QStringLiteral("&Ja"), true},
               {shared::Answer::kNo, QStringLiteral("&Nein"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultButton.toStdString());
    // Starts as the opposite of what Escape must give, so an answer that is never assigned is
    // noticed.
    bool answer = true;
    const SeenBox seen =
        WhileBoxIsShown([&] { answer = presenter.askQuestion("Weiter?", c.defaultAnswer); },
                        [](QMessageBox& box) { PressKey(box, Qt::Key_Escape); });
    EXPECT_FALSE(answer);
    EXPECT_EQ(seen.title, QStringLiteral("Bestätigung"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.text, QStringLiteral("Weiter?"));
    // Size and contents are checked apart because the order of the buttons is left open; Qt can
    // arrange them differently by platform.
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("&Ja")));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("&Nein")));
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.escapeButton, QStringLiteral("&Nein"));

    // Set to the opposite again: for kYes the expected answer is true, so it starts as false and
    // Enter has to turn it.
    answer = !c.enter;
    WhileBoxIsShown([&] { answer = presenter.askQuestion("Weiter?", c.defaultAnswer); },
                    [](QMessageBox& box) { PressKey(box, Qt::Key_Return); });
    EXPECT_EQ(answer, c.enter);
  }
}

TEST(QtBoxPresenter, QuestionIsTrueOnlyForJa) {
  QtBoxPresenter presenter(QStringLiteral("Arkivo"));
  struct Case {
    const char* how;
    std::function<void(QMessageBox&)> close;
    bool answer;
  };
  // The default is "&Ja" in all these cases, so closing the window shows that leaving without a
  // choice counts as no and does not fall back to the default.
  const Case cases[] = {
      {"Enter", [](QMessageBox& box) { PressKey(box, Qt::Key_Return); }, true},
      {"Ja clicked", [](QMessageBox& box) { Button(box, "&Ja")->click(); }, true},
      {"Nein clicked", [](QMessageBox& box) { Button(box, "&Nein")->click(); }, false},
      {"window closed", [](QMessageBox& box) { box.close(); }, false},
  };
  for (const Case& c : cases) {
    bool answer = !c.answer;
    WhileBoxIsShown([&] { answer = presenter.askQuestion("Löschen?", shared::Answer::kYes); },
                    c.close);
    EXPECT_EQ(answer, c.answer) << c.how;
  }
}
