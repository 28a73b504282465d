#pragma once

// The Qt Test class of caption_placement_test.cpp, in a header of its own so
// that moc's output is compiled apart from the tests.
#include <QObject>

class CaptionPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // A caption, in a given font, placed at a designed rectangle: condensed
  // before widened, never cut, taller about the same centre.
  void placed_data();
  void placed();
};
