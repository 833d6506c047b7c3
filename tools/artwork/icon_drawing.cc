/*
 * The program's glyph icons and its logo are painted into square transparent images. DrawIcon and
 * DrawLogo each start from Canvas, a premultiplied transparent image, and scale the painter by
 * size / 24. All coordinates therefore lie on a 24-unit grid; size 48, for example, doubles every
 * number. DrawGlyph fills shapes in the ink colour by default, with no pen. Cases that draw lines
 * switch to a round-capped pen 2 units wide, and then clear or restore the brush themselves.
 */
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "artwork/drawing.h"

namespace tw {
namespace {

// Glyphs are drawn on a 24 x 24 grid.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF({a, b, c})); }

void DrawGlyph(QPainter& p, IconId id, const QColor& ink) {
  // In pixels, the pen is 2 × size / 24 wide once the painter is scaled.
  QPen line(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  switch (id) {
    case IconId::kMenu:
      // Three rounded bars, each 3 units high, are centred on y = 6, 12 and 18.
      for (int y : {6, 12, 18}) p.drawRoundedRect(QRectF(3, y - 1.5, 18, 3), 1.5, 1.5);
      break;
    case IconId::kPrevious:
      p.drawRect(QRectF(4, 5, 3, 14));
      Triangle(p, {20, 5}, {20, 19}, {8, 12});
      break;
    case IconId::kPlay:
      Triangle(p, {6, 4}, {6, 20}, {20, 12});
      break;
    case IconId::kPause:
      p.drawRect(QRectF(6, 5, 4, 14));
      p.drawRect(QRectF(14, 5, 4, 14));
      break;
    case IconId::kStop:
      p.drawRect(QRectF(5, 5, 14, 14));
      break;
    case IconId::kNext:
      Triangle(p, {4, 5}, {4, 19}, {16, 12});
      p.drawRect(QRectF(17, 5, 3, 14));
      break;
    case IconId::kDynamicsOn:
    case IconId::kDynamicsOff: {
      // Level bars; the "off" variant crosses them out.
      const double heights[] = {6, 12, 16, 10, 14};
      for (int i = 0; i < 5; ++i) {
        // Five bars 2.5 wide start at x = 3, 7 … 19 and stand on y = 20 at the heights listed.
        p.drawRect(QRectF(3 + i * 4, 20 - heights[i], 2.5, heights[i]));
      }
      if (id == IconId::kDynamicsOff) {
        p.setPen(line);
        p.drawLine(QPointF(3, 21), QPointF(21, 3));
      }
      break;
    }
    case IconId::kVolume: {
      QPainterPath speaker;
      speaker.addPolygon(QPolygonF({{3, 9}, {8, 9}, {13, 4}, {13, 20}, {8, 15}, {3, 15}}));
      p.drawPath(speaker);
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      // Qt arc angles are in sixteenths of a degree, so these arcs sweep from -60° to +60°: sound
      // waves opening to the right of the speaker.
      p.drawArc(QRectF(11, 7, 8, 10), -60 * 16, 120 * 16);
      p.drawArc(QRectF(10, 3, 12, 18), -60 * 16, 120 * 16);
      break;
    }
    case IconId::kFolder:
    // kFolder and kLoad share the same folder shape.
    case IconId::kLoad: {
      QPainterPath folder;
      folder.addPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {22, 8}, {22, 20}, {2, 20}}));
      p.drawPath(folder);
      break;
    }
    case IconId::kSave:
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::transparent));
      // Clear mode erases the destination under each shape whatever its colour. The two rectangles
      // become transparent windows in the filled square. SourceOver is restored at the end so
      // later drawing blends normally.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.setBrush(Qt::black);
      p.drawRect(QRectF(7, 5, 10, 5));
      p.drawRect(QRectF(7, 14, 10, 5));
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    case IconId::kExport:
      p.drawRect(QRectF(4, 16, 16, 4));
      // An upward arrow, a head plus a shaft, sits above a tray bar.
      Triangle(p, {6, 10}, {18, 10}, {12, 3});
      p.drawRect(QRectF(10, 9, 4, 6));
      break;
    case IconId::kRandom:
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(3, 7), QPointF(19, 17));
      p.drawLine(QPointF(3, 17), QPointF(19, 7));
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      // The arrowheads are filled triangles at the right ends of the two crossing lines.
      Triangle(p, {17, 4}, {22, 7}, {17, 10});
      Triangle(p, {17, 14}, {22, 17}, {17, 20});
      break;
    case IconId::kCustom:
      for (int y : {5, 11, 17}) {
        p.drawEllipse(QRectF(3, y, 3, 3));
        p.drawRect(QRectF(8, y + 0.5, 13, 2));
      }
      break;
    case IconId::kLibrary:
      p.drawEllipse(QRectF(3, 13, 8, 7));
      p.drawEllipse(QRectF(13, 11, 8, 7));
      p.drawRect(QRectF(9, 4, 2, 12));
      p.drawRect(QRectF(19, 2, 2, 12));
      // The beam is a slanted quadrilateral joining the tops of the two stems, from (9,4) to
      // (21,2).
      p.drawPolygon(QPolygonF({{9, 4}, {21, 2}, {21, 5}, {9, 7}}));
      break;
    case IconId::kDatabase:
      for (int y : {4, 10, 16}) p.drawEllipse(QRectF(4, y, 16, 5));
      // The rectangle runs from the middle of the top ellipse (y 4 + 2.5) to the middle of the
      // bottom one (y 16 + 2.5), filling the sides between them.
      p.drawRect(QRectF(4, 6.5, 16, 12));
      break;
    case IconId::kPreferences: {
      QPainterPath gear;
      gear.setFillRule(Qt::OddEvenFill);
      for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // Each tooth is 3.6 wide and reaches from radius 10 in to 5. Eight copies are rotated 45°
        // apart about (12, 12).
        tooth.addRect(QRectF(-1.8, -10, 3.6, 5));
        gear.addPath(QTransform().translate(12, 12).rotate(i * 45).map(tooth));
      }
      QPainterPath ring;
      ring.addEllipse(QPointF(12, 12), 6.5, 6.5);
      // The teeth are united with a ring of radius 6.5, and a hole of radius 2.5 is then
      // subtracted, leaving a see-through centre.
      gear = gear.united(ring);
      QPainterPath hole;
      hole.addEllipse(QPointF(12, 12), 2.5, 2.5);
      p.drawPath(gear.subtracted(hole));
      break;
    }
    case IconId::kHelp:
    case IconId::kAbout:
    case IconId::kInfo: {
      QPainterPath disc;
      disc.addEllipse(QPointF(12, 12), 10, 10);
      QPainterPath mark;
      if (id == IconId::kHelp) {
        QPainterPath hook;
        hook.moveTo(8.5, 9.5);
        hook.cubicTo(8.5, 5, 15.5, 5, 15.5, 9.5);
        hook.cubicTo(15.5, 12, 12, 12, 12, 14.5);
        QPainterPathStroker stroker;
        stroker.setWidth(2.4);
        stroker.setCapStyle(Qt::RoundCap);
        // The hook curve is turned into a fillable outline 2.4 wide with round caps, so it can be
        // subtracted from the disc like the dot.
        mark = stroker.createStroke(hook);
        mark.addEllipse(QPointF(12, 18), 1.4, 1.4);
      } else {
        mark.addEllipse(QPointF(12, 7), 1.6, 1.6);
        mark.addRoundedRect(QRectF(10.7, 10, 2.6, 9), 1, 1);
      }
      // The mark is cut out of the disc rather than drawn on it, so it shows the background.
      p.drawPath(disc.subtracted(mark));
      break;
    }
    case IconId::kExit:
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
  }
}

// Premultiplied ARGB, the format of Qt's raster pixmaps, which the program turns these into.
QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QImage DrawIcon(IconId id, bool dark_background, int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // For example, size 32 scales by 32 / 24 ≈ 1.33.
  p.scale(size / 24.0, size / 24.0);
  DrawGlyph(p, id, dark_background ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x30, 0x30, 0x30));
  p.end();
  return image;
}

QImage DrawLogo(int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  // The disc in the blue of the level meter, darkening towards its lower edge.
  QLinearGradient disc(0, 1, 0, 23);
  disc.setColorAt(0, QColor(46, 162, 214));
  disc.setColorAt(1, QColor(16, 92, 134));
  p.setPen(QPen(QColor(10, 60, 90), 0.8));
  p.setBrush(disc);
  // The disc is 21.2 wide at 1.4, leaving an even 1.4-unit margin for its 0.8-wide outline.
  p.drawEllipse(QRectF(1.4, 1.4, 21.2, 21.2));
  // One song fading out while the next fades in: two S-curves crossing in the middle.
  QPen curve(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
  p.setPen(curve);
  p.setBrush(Qt::NoBrush);
  QPainterPath out(QPointF(5, 8));
  // Because y points down, this curve falls from (5,8) to (19,16) while the next rises over the
  // same span. The two cross at (12,12).
  out.cubicTo(QPointF(11, 8), QPointF(13, 16), QPointF(19, 16));
  QPainterPath in(QPointF(5, 16));
  in.cubicTo(QPointF(11, 16), QPointF(13, 8), QPointF(19, 8));
  p.drawPath(out);
  curve.setColor(QColor(255, 214, 102));
  p.setPen(curve);
  // The yellow curve is drawn second, so it lies over the white one where they cross.
  p.drawPath(in);
  p.end();
  return image;
}

}  // namespace tw
