// Captioned controls at their designed rectangles, in fonts that fit them and
// in fonts that need more room.
#include "ui/caption_placement.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QTest>
#include <memory>

#include "ui/caption_placement_test.h"

using kolvento::kMinCaptionStretch;
using kolvento::PlaceCaptioned;

// Each row names a control, a font and a caption, then the two steps PlaceCaptioned is expected to
// take. A row can expect widening only together with condensing, because the stretch is tried
// first and width is added only for what remains.
void CaptionPlacementTest::placed_data() {
  QTest::addColumn<bool>("check_box");
  QTest::addColumn<QString>("family");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("designed");
  QTest::addColumn<bool>("condensed");
  QTest::addColumn<bool>("widened");
  const QRect label(88, 12, 60, 13);
  const QRect check_box(240, 12, 97, 17);
  // PT Sans is the window's font; DejaVu Sans, a wider one, stands for a
  // desktop that lacks it.
  QTest::newRow("label that fits: as designed") << false << "PT Sans"
                                                << "Ile rozmów ?" << label << false << false;
  QTest::newRow("check box that fits: as designed") << true << "PT Sans"
                                                    << "Z nagraniami ?" << check_box << false << false;
  QTest::newRow("label a little too wide: condensed, the gap kept") << false << "DejaVu Sans"
                                                                    << "Ile rozmów ?" << label << true << false;
  QTest::newRow("check box a little too wide: condensed") << true << "DejaVu Sans"
                                                          << "Z nagraniami ?" << check_box << true << false;
  // The stretch goes down to kMinCaptionStretch (80) and the caption still needs more than 60 px,
  // so the rectangle takes the width that is needed at 80.
  QTest::newRow("far too wide: condensed to the limit, then widened")
      << false << "DejaVu Sans"
      << "Ile rozmów w tym pliku ?" << label << true << true;
}

void CaptionPlacementTest::placed() {
  QFETCH(bool, check_box);
  QFETCH(QString, family);
  QFETCH(QString, caption);
  QFETCH(QRect, designed);
  QFETCH(bool, condensed);
  QFETCH(bool, widened);
  QWidget window;
  window.resize(428, 73);
  QWidget* control = check_box ? static_cast<QWidget*>(new QCheckBox(caption, &window))
                               : static_cast<QWidget*>(new QLabel(caption, &window));
  QFont font(family);
  font.setPointSize(8);
  control->setFont(font);
  // QFontInfo reports the font really in use. A substituted family would have other text widths
  // and make the row's expectations meaningless.
  QCOMPARE(QFontInfo(control->font()).family(), family);  // the font is there to test with

  PlaceCaptioned(control, designed);

  const QRect placed = control->geometry();
  const int stretch = control->font().stretch();
  // An untouched font reports one of these two values. Condensing starts at 100 * designed /
  // needed, which is below 100 when the caption is too wide, so it leaves a stretch from 80 to 99.
  QCOMPARE(stretch != QFont::AnyStretch && stretch != QFont::Unstretched, condensed);
  if (widened) QCOMPARE(stretch, kMinCaptionStretch);
  QCOMPARE(placed.width() > designed.width(), widened);
  QVERIFY2(placed.width() >= control->sizeHint().width(), "the caption would be cut");
  QVERIFY2(placed.height() >= control->sizeHint().height(), "the caption would be cut");
  QCOMPARE(placed.left(), designed.left());
  QVERIFY(placed.height() >= designed.height());
  // An odd height difference cannot be split evenly: 16 px needed against 13 moves the top up by 3
  // / 2 = 1, leaving two pixels below.
  QVERIFY(qAbs(placed.center().y() - designed.center().y()) <= 1);
}

QTEST_MAIN(CaptionPlacementTest)
