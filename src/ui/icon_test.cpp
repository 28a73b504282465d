// The program's icon, drawn at the sizes menus and panels use. Each drawing is
// also saved (KOLVENTO_ICON_RENDERINGS, when set) for a person to judge how it
// reads at that size.
#include "ui/icon_test.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace {

const QString kIcon = QStringLiteral(":/kolvento/kolvento.svg");

// The icon drawn at size × size pixels on a transparent square; only the
// element `element` when it is given.
QImage Render(QSvgRenderer& renderer, int size, const QString& element = {}) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  if (element.isEmpty()) {
    renderer.render(&painter);
  } else {
    // render(painter, id, bounds) fits the element's own box into `bounds`:
    // give it the box the element has in the whole drawing.
    const QRectF view = renderer.viewBoxF();
    const qreal scale = size / view.width();
    const QRectF box = renderer.transformForElement(element).mapRect(renderer.boundsOnElement(element));
    renderer.render(
        &painter, element,
        QRectF((box.x() - view.x()) * scale, (box.y() - view.y()) * scale, box.width() * scale, box.height() * scale));
  }
  return image;
}

}  // namespace

void IconTest::nothingOutsideTheTile_data() {
  QTest::addColumn<int>("size");
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) QTest::addRow("%d px", size) << size;
}

void IconTest::nothingOutsideTheTile() {
  QFETCH(int, size);
  QSvgRenderer renderer(kIcon);
  QVERIFY(renderer.isValid());
  QVERIFY2(renderer.elementExists(QStringLiteral("tile")), "the icon names its tile id=\"tile\"");
  QCOMPARE(renderer.viewBoxF().width(), renderer.viewBoxF().height());

  const QImage icon = Render(renderer, size);
  const QImage tile = Render(renderer, size, QStringLiteral("tile"));

  const QByteArray renderings = qgetenv("KOLVENTO_ICON_RENDERINGS");
  if (!renderings.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(renderings));
    icon.save(QStringLiteral("%1/kolvento-%2.png").arg(QString::fromLocal8Bit(renderings)).arg(size));
  }

  int tilePixels = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool onTile = qAlpha(tile.pixel(x, y)) > 0;
      tilePixels += onTile ? 1 : 0;
      if (!onTile && qAlpha(icon.pixel(x, y)) > 0) {
        QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) at %3 px is drawn outside the tile").arg(x).arg(y).arg(size)));
      }
    }
  }
  // The tile fills most of the square: a tile drawn at the wrong place or
  // scale would make the check above too easy.
  QVERIFY2(tilePixels > size * size * 3 / 4, qPrintable(QStringLiteral("tile covers %1 pixels").arg(tilePixels)));
}

QTEST_MAIN(IconTest)
