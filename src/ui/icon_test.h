#pragma once

// The Qt Test class of icon_test.cpp, in a header of its own so that moc's
// output is compiled apart from the tests.
#include <QObject>

class IconTest : public QObject {
  Q_OBJECT

 private slots:
  // Every drawn pixel lies on the tile: nothing spills past its edge or its
  // rounded corners, at the sizes a desktop shows.
  void nothingOutsideTheTile_data();
  void nothingOutsideTheTile();
};
