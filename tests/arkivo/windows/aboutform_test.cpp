#include "arkivo/windows/aboutform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "shared/grundprc.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/input.h"

namespace {

class AboutTest : public ::testing::Test {
 protected:
  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(box, name);
  }
  QFrame* okPanel() const { return control<QFrame>("Panel1"); }
  bool underlined() const { return control<QLabel>("Label2")->font().underline(); }

  // Shows the box modally as the main window does and runs `whileShown` once it is the
  // active window; true when the box closed by itself (it is closed afterwards if not).
  bool ClosesWhileShown(const std::function<void()>& whileShown) {
    bool closed = true;
    QTimer::singleShot(0, &box, [&] {
      for (int i = 0; i < 100 && !box.isActiveWindow(); ++i) QApplication::processEvents();
      EXPECT_TRUE(box.isActiveWindow());
      whileShown();
      QApplication::processEvents();
      closed = !box.isVisible();
      if (!closed) box.done(QDialog::Rejected);
    });
    box.exec();
    return closed;
  }

  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  Tabout box;
};

TEST_F(AboutTest, LooksAsDesigned) {
  EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(box.size(), QSize(199, 149));
  EXPECT_EQ(box.palette().color(QPalette::Window), QColor(170, 197, 255));
  EXPECT_EQ(control<QLabel>("Label4")->text(), QStringLiteral("Version 2.0 (22.02.2003)"));
  EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("Arkivo"));
  EXPECT_EQ(control<QLabel>("Label2")->text(), QStringLiteral("Handbuch"));
  EXPECT_EQ(control<QLabel>("Label2")->cursor().shape(), Qt::PointingHandCursor);
  const QColor navy(0, 0, 128);
  for (const char* navyText : {"Label1", "Label2"}) {
    const QLabel* label = control<QLabel>(navyText);
    EXPECT_EQ(TextColour(label), navy) << navyText;
  }
  EXPECT_EQ(okPanel()->lineWidth(), 3);
  // The focus holder lies outside the visible area.
  EXPECT_FALSE(box.rect().intersects(control<QWidget>("Panel2")->geometry()));
  box.show();
  EXPECT_EQ(ClippedTexts(box), std::vector<std::string>{});
  box.hide();
}

// The box always opens at its designed place, wherever it was moved to.
TEST_F(AboutTest, StandsAtItsDesignedPlace) {
  EXPECT_EQ(box.SavedLeft, 366);
  EXPECT_EQ(box.SavedTop, 256);
  for (QPoint elsewhere : {QPoint(0, 0), QPoint(700, 500)}) {
    box.move(elsewhere);
    ClosesWhileShown([&] {
      EXPECT_EQ(box.pos(), QPoint(366, 256));
      EXPECT_EQ(box.focusWidget(), control<QWidget>("Panel2"));
    });
  }
}

TEST_F(AboutTest, AltOCloses) {
  EXPECT_TRUE(ClosesWhileShown(
      [&] { EXPECT_TRUE(PressShortcut(box.focusWidget(), Qt::Key_O, Qt::AltModifier)); }));
  // Other keys leave it open: Tab does not reach the OK panel, Enter has no default.
  EXPECT_FALSE(ClosesWhileShown([&] {
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_O}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(box.focusWidget(), &press);
    }
  }));
}

TEST_F(AboutTest, OkPanelLooksPressedAndClosesOnRelease) {
  for (const char* pressed : {"Panel1", "Label5"}) {
    SCOPED_TRACE(pressed);
    QWidget* target = control<QWidget>(pressed);
    // A press alone keeps the box open, with the panel pressed in.
    EXPECT_FALSE(ClosesWhileShown([&] {
      SendMouse(target, QEvent::MouseButtonPress, QPoint(3, 3));
      EXPECT_EQ(okPanel()->lineWidth(), 1);
    }));
    // The release closes it, also far off the panel, and the panel stands out again.
    EXPECT_TRUE(ClosesWhileShown([&] {
      SendMouse(target, QEvent::MouseButtonPress, QPoint(3, 3));
      SendMouse(target, QEvent::MouseButtonRelease, QPoint(-150, 400));
    }));
    EXPECT_EQ(okPanel()->lineWidth(), 3);
  }
}

TEST_F(AboutTest, LinkUnderlinesUnderTheMouseAndOpensTheHandbook) {
  EXPECT_FALSE(underlined());
  SendMouse(control<QWidget>("Label2"), QEvent::MouseMove, QPoint(2, 2));
  EXPECT_TRUE(underlined());
  for (const char* free : {"Panel3", "Panel1"}) {
    SendMouse(control<QWidget>("Label2"), QEvent::MouseMove, QPoint(2, 2));
    SendMouse(control<QWidget>(free), QEvent::MouseMove, QPoint(1, 1));
    EXPECT_FALSE(underlined()) << free;
  }
  SendMouse(control<QWidget>("Label2"), QEvent::MouseMove, QPoint(2, 2));
  SendMouse(&box, QEvent::MouseMove, QPoint(5, 140));
  EXPECT_FALSE(underlined());

  // A click opens the handbook page with its own program; the box stays open.
  QWidget* link = control<QWidget>("Label2");
  SendMouse(link, QEvent::MouseButtonPress, QPoint(2, 2));
  SendMouse(link, QEvent::MouseButtonRelease, QPoint(2, 2));
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0], (RecordedStart{HandbookFileName(), "", "", 5}));
  EXPECT_TRUE(launcher.starts[0].file.ends_with("/handbuch.html"));
  // A press on the link that ends elsewhere is no click.
  SendMouse(link, QEvent::MouseButtonPress, QPoint(2, 2));
  SendMouse(link, QEvent::MouseButtonRelease, QPoint(-40, 2));
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
