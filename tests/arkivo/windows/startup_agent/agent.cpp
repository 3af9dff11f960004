// A Qt generic plugin that the program tests load into a running arkivo
// (QT_QPA_GENERIC_PLUGINS=arkivoagent). Every few milliseconds it
// - writes each message box to the log file named by ARKIVO_AGENT_LOG as
//   "box<TAB>caption<TAB>text" (line breaks as "\n") and presses its default button;
// - writes each top-level window when it is first seen as
//   "shown<TAB>caption<TAB>left<TAB>top<TAB>width<TAB>height" (the frame's geometry);
// - closes every visible window once the file named by ARKIVO_AGENT_CLOSE exists
//   (and deletes that file), as the user's click on the close box would.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

namespace {

class Agent : public QObject {
 public:
  Agent()
      : log_(qEnvironmentVariable("ARKIVO_AGENT_LOG")),
        closeRequest_(qEnvironmentVariable("ARKIVO_AGENT_CLOSE")) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    startTimer(10);
  }

 protected:
  void timerEvent(QTimerEvent*) override {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Write({QStringLiteral("box"), box->windowTitle(), box->text()});
      if (QAbstractButton* button = box->defaultButton())
        button->click();
      else
        box->accept();
      return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || qobject_cast<QMessageBox*>(window) || seen_.contains(window))
        continue;
      seen_.insert(window);
      const QRect frame = window->frameGeometry();
      Write({QStringLiteral("shown"), window->windowTitle(), QString::number(frame.x()),
             QString::number(frame.y()), QString::number(frame.width()),
             QString::number(frame.height())});
    }
    if (!closeRequest_.isEmpty() && QFile::exists(closeRequest_)) {
      QFile::remove(closeRequest_);
      // Queued: a box that the close shows must find this timer free to answer it.
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) QTimer::singleShot(0, window, &QWidget::close);
    }
  }

 private:
  void Write(QStringList fields) {
    for (QString& field : fields) field.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    log_.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
  }

  QFile log_;
  QString closeRequest_;
  QSet<QWidget*> seen_;
};

}  // namespace

class AgentPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "agent.json")

 public:
  QObject* create(const QString&, const QString&) override { return new Agent; }
};

#include "agent.moc"
