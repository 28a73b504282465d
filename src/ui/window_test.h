#pragma once

// The Qt Test class of window_test.cpp, in a header of its own so that moc's
// output is compiled apart from the tests.
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/file_system.h"
#include "ui/Unit1.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// What a run said: text, caption and icon of one box.
struct Message {
  QString text;
  QString caption;
  kolvento::MessageIcon icon;
  bool operator==(const Message&) const = default;
};

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void initialState();
  void controlGeometry_data();
  void controlGeometry();
  void labelKeepsItsGapBeforeTheCount();
  void tabOrder();
  void returnOnFocusedStartRuns_data();
  void returnOnFocusedStartRuns();
  void runWritesTheFileOfItsMode_data();
  void runWritesTheFileOfItsMode();
  void typedTextIsTheCountOfTheRun_data();
  void typedTextIsTheCountOfTheRun();
  void inputDuringRunIsDiscarded();
  void inputQueuedAtTheLastCallIsDiscarded();
  void controlsAreNotGreyedDuringRun();
  void createFailureLeavesWindowUsable();
  void writeFailureShowsErrorBox();
  void realMessageBoxes_data();
  void realMessageBoxes();
  void countContextMenuIsPolish();
  void windowWordsAreTheCatalogs();
  void quitDuringRunTakesEffectAfterTheBox_data();
  void quitDuringRunTakesEffectAfterTheBox();
  void signalToQuit_data();
  void signalToQuit();

 private:
  void MakeForm(kolvento::FileSystem& file_system);
  // Keeps what a box said in messages_.
  void Record(const QString& text, const QString& caption, kolvento::MessageIcon icon);
  template <typename T>
  T* Find(const char* name);
  QPushButton* Button1();
  QLabel* Label1();
  QLineEdit* Edit1();
  QSpinBox* UpDown1();
  QCheckBox* CheckBox1();
  QProgressBar* ProgressBar1();

  void TypeCount(const QString& text);
  void ClickStart();

  std::unique_ptr<QTemporaryDir> work_;
  QString previous_dir_;
  std::unique_ptr<kolvento::TForm1> form_;
  QList<Message> messages_;
  QList<quint32> seeds_;  // from the captions of completion boxes, in order
};
